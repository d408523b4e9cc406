// Rust's keywords, as the tools need them to read token streams.
#pragma once

#include <string_view>

namespace talvex::tools {

// A keyword that cannot be a path segment or a value: `self`, `Self`,
// `super`, `crate`, `true` and `false` are not among them.
inline bool is_keyword(std::string_view t) {
  for (const std::string_view k :
       {"as",     "async",  "await", "break", "const", "continue", "dyn", "else",  "enum",  "extern", "fn",  "for",
        "if",     "impl",   "in",    "let",   "loop",  "match",    "mod", "move",  "mut",   "pub",    "ref", "return",
        "static", "struct", "trait", "type",  "union", "unsafe",   "use", "where", "while", "yield"}) {
    if (t == k) return true;
  }
  return false;
}

}  // namespace talvex::tools
