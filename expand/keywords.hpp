// Rust's keywords, as the tools need them to read token streams.
#pragma once

#include <string_view>

#include "model/keywords.hpp"

namespace talvex::tools {

// A keyword that plays a part in the syntax and names nothing: not a path
// segment (`self`, `Self`, `super`, `crate`) nor a value (`true`, `false`),
// so a keyword before `!` is no macro's name. The tools count `union` in,
// which starts an item where it stands before a name.
inline bool is_syntax_keyword(std::string_view t) {
  return (talvex::is_keyword(t) && !is_path_keyword(t) && t != "true" && t != "false") || t == "union";
}

}  // namespace talvex::tools
