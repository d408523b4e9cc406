#include "model/errors.hpp"

namespace talvex {

std::string debug_quoted(std::string_view text) { return "\"" + escape_string_contents(text) + "\""; }

std::string ParseError::debug() const {
  if (messages.size() == 1) return "Error(" + debug_quoted(messages.front()) + ")";
  std::string out = "Error([";
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (i > 0) out += ", ";
    out += debug_quoted(messages[i]);
  }
  return out + "])";
}

}  // namespace talvex
