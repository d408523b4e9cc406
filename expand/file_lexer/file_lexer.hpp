// Rust source text to tokens, by the language's lexical rules: for
// talvex-expand, which reads whole files, and for the engine's tests and
// fuzzers. The engine itself lexes only its own templates (model/lexer.hpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/lexer.hpp"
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
  Operators,  // Joint only inside Rust's multi-character operators, as in templates
};

// Reads `source` as rustc reads a source file: every CR LF as LF, a CR
// alone refused where rustc refuses it (in literals and doc comments).
LexedSource lex(std::string_view source, SpacingRule spacing = SpacingRule::Adjacency);

}  // namespace talvex
