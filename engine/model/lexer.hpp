// The emitter's templates to tokens. A template is the engine's own Rust
// source, lexed on every expansion, and written in a part of the language:
// identifiers (raw ones too), punctuation, groups, lifetimes, and string,
// character and number literals without prefixes. Whole files are
// talvex-expand's to lex (expand/file_lexer/file_lexer.hpp).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/talvex_version.h"
#include "model/tokens.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE {

// Lexes a template: every token gets the call-site span, and punctuation is
// Joint only inside Rust's multi-character operators. A string literal with
// no escapes but `\n`, `\t`, `\r`, `\0`, `\\`, `\"` and `\'` becomes its
// value; other literals keep their source text. A malformed template is a
// programming error and throws MacroPanic.
TokenStream lex_template(std::string_view source);

// Shared with the lexer of whole files: whether `c` is lexed as punctuation
// (any of kPunctuationChars but the quote, which starts a lifetime or a
// character literal), and the length of the operator at `run[i]` (the
// longest that starts there, or 1).
bool lexes_as_punctuation(char c);
std::size_t operator_length(std::string_view run, std::size_t i);
// rustc's message for text[at], which starts no token: a printable ASCII
// character as it is, any other as its `\u{...}` escape.
std::string unknown_token_start(std::string_view text, std::size_t at);

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE
