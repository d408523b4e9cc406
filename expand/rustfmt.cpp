// Formatting by the program around the tool: the cargo package's Rust main
// runs rustfmt, the same way on every platform.
#include "rustfmt.hpp"

#include <string>

#include "talvex_expand_main.h"

namespace talvex::tools {

Formatted format_with_rustfmt(std::string_view source) {
  std::string text;
  const auto append = [](void* sink, const char* piece, std::size_t size) {
    static_cast<std::string*>(sink)->append(piece, size);
  };
  switch (talvex_expand_host_rustfmt(source.data(), source.size(), &text, append)) {
    case 0: return Formatted{Formatted::Status::Done, std::move(text)};
    case 1: return Formatted{Formatted::Status::Missing, {}};
    default: return Formatted{Formatted::Status::Failed, {}};
  }
}

}  // namespace talvex::tools
