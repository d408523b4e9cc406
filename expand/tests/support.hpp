// Helpers for the tests of talvex-expand.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "file_lexer/file_lexer.hpp"
#include "model/tokens.hpp"

namespace talvex::tools::testing {

inline LexedSource lexed(std::string_view source) {
  LexedSource result = lex(source);
  EXPECT_FALSE(result.error) << "fixture does not lex: " << result.error->message;
  return result;
}

inline std::string_view delimiter_text(Delimiter d, bool open) {
  switch (d) {
    case Delimiter::Parenthesis: return open ? "(" : ")";
    case Delimiter::Brace: return open ? "{" : "}";
    case Delimiter::Bracket: return open ? "[" : "]";
    case Delimiter::None: break;
  }
  return open ? "<none" : "none>";
}

// The tokens as text with one space between any two, whatever their
// spacing: expectations are then written as plain Rust.
inline std::string flat(const TokenStream& tokens) {
  std::string out;
  for (const Token& t : tokens.tokens()) {
    if (!out.empty()) out += ' ';
    switch (t.kind) {
      case TokenKind::Ident:
      case TokenKind::Punct: out += tokens.text(t); break;
      case TokenKind::Literal: out += literal_source(tokens.text(t), t.literal_form); break;
      case TokenKind::Open: out += delimiter_text(t.delimiter, true); break;
      case TokenKind::Close: out += delimiter_text(t.delimiter, false); break;
    }
  }
  return out;
}

inline std::string flat(std::string_view source) { return flat(lexed(source).tokens); }

}  // namespace talvex::tools::testing
