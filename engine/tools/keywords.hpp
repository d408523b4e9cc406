// Rust's keywords, as the tools need them to read token streams.
#pragma once

#include <string_view>

#include "model/keywords.hpp"

namespace talvex::tools {

// A keyword that cannot be a path segment or a value: `self`, `Self`,
// `super`, `crate`, `true` and `false` are not among them; the tools count
// `union` in.
inline bool is_keyword(std::string_view t) {
  return (talvex::is_keyword(t) && !is_path_keyword(t) && t != "true" && t != "false") || t == "union";
}

}  // namespace talvex::tools
