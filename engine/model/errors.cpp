/*
 * Builds the engine's failure texts and throws them. A ParseError is rendered by debug(), joined
 * to its leading text by concat, and leaves through fail as a MacroPanic.
 */
#include "model/errors.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE {

ParseError::ParseError(std::string_view message, Span at) : span(at) { messages.push_back(std::string(message)); }

std::string concat(std::initializer_list<std::string_view> pieces) {
  // Summing the sizes first lets one reserve cover all the appends.
  std::size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  std::string out;
  out.reserve(size);
  for (const std::string_view piece : pieces) out.append(piece);
  return out;
}

// The exception owns a copy of the text, as the view may point into a temporary that unwinding
// destroys.
void fail(std::string_view message) { throw MacroPanic(std::string(message)); }

void fail(std::string_view leading, const ParseError& error) { fail(concat({leading, ": ", error.debug()})); }

// Rust's debug escaping of a string is the escaping of a string literal.
std::string debug_quoted(std::string_view text) { return string_literal_source(text); }

// Exactly one message prints without brackets; a default-constructed error has none and gives
// Error([]).
std::string ParseError::debug() const {
  if (messages.size() == 1) return concat({"Error(", debug_quoted(messages.front()), ")"});
  std::string out = "Error([";
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (i > 0) out += ", ";
    out += debug_quoted(messages[i]);
  }
  out += "])";
  return out;
}

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE
