// How rustc writes the text of a doc comment as the string literal of its
// `#[doc = "..."]` attribute.
#pragma once

#include <string>
#include <string_view>

namespace talvex {

// Escapes valid UTF-8 text character by character, as Rust's
// `char::escape_debug` does: `\t`, `\r`, `\n`, `\0`, `\\`, `\'` and `\"`,
// and `\u{...}` for every character that extends a grapheme or that Rust
// does not print; any other character stays as it is.
std::string escape_debug(std::string_view text);

}  // namespace talvex
