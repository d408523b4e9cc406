// Token streams as text for people: Rust source laid out for reading, and a
// listing of the tokens themselves.
#pragma once

#include <span>
#include <string>

#include "file_lexer/file_lexer.hpp"
#include "model/tokens.hpp"

namespace talvex::tools {

// Rust source with line breaks and indentation at `{`, `}` and `;` (and after
// the commas of brace-delimited lists and after outer attributes). Lexing the
// text again gives the same tokens with the same spacing: a Joint punctuation
// is glued to the next token, an Alone one is kept apart from a following
// punctuation, and no two words or literals run together.
std::string print_source(const TokenStream& tokens);

// One line per token: kind, text, spacing (for punctuation, `-` otherwise)
// and where the span comes from (`line:column` in `locations`, or
// `call-site`), separated by tabs. Groups appear as their `open` and `close`
// entries.
std::string print_token_list(const TokenStream& tokens, std::span<const SourceLocation> locations);

}  // namespace talvex::tools
