// Rust source text to tokens, by the language's lexical rules. Serves the
// engine's tests and tools, and the emitter's templates.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/tokens.hpp"

namespace talvex {

struct SourceLocation {
  std::uint32_t line = 1;    // 1-based
  std::uint32_t column = 1;  // 1-based, in characters
};

struct LexError {
  std::string message;
  SourceLocation at;
};

struct LexedSource {
  TokenStream tokens;
  // The span handle of every token is its index here.
  std::vector<SourceLocation> locations;
  // When set, `tokens` and `locations` are empty: no half-built stream.
  std::optional<LexError> error;

  SourceLocation location(Span span) const { return locations.at(span.handle); }
};

enum class SpacingRule : std::uint8_t {
  Adjacency,  // Joint when the next punctuation follows without a space (source)
  Operators,  // Joint only inside Rust's multi-character operators (templates)
};

LexedSource lex(std::string_view source, SpacingRule spacing = SpacingRule::Adjacency);

// Lexes a template: every token gets the call-site span and operator
// spacing. A malformed template is a programming error and throws MacroPanic.
TokenStream lex_template(std::string_view source);
// The same with the full lexer alone, which lex_template leaves what its
// quick reading of the usual templates does not cover; for tests that
// compare the two.
TokenStream lex_template_fully(std::string_view source);

}  // namespace talvex
