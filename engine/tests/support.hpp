// Helpers shared by the engine's tests: lexing fixtures and running macros.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "file_lexer/file_lexer.hpp"
#include "host/registry.hpp"
#include "model/tokens.hpp"

namespace talvex::testing {

// Lexes Rust source that the test knows to be well formed.
inline TokenStream tokens_of(std::string_view source) {
  LexedSource lexed = lex(source);
  EXPECT_FALSE(lexed.error) << "fixture does not lex: " << lexed.error->message;
  return std::move(lexed.tokens);
}

// Output of a macro as text, or "panic: message".
inline std::string expand(std::string_view macro, std::string_view source) {
  const MacroEntry* entry = find_macro(macro);
  EXPECT_NE(entry, nullptr) << macro;
  const TokenStream input = tokens_of(source);
  const Expansion result = run_macro(*entry, input);
  if (result.panic) return "panic: " + *result.panic;
  return to_string(result.output);
}

// Only the failure message, empty when the macro succeeded.
inline std::string panic_of(std::string_view macro, std::string_view source) {
  const std::string out = expand(macro, source);
  return out.starts_with("panic: ") ? out.substr(7) : std::string();
}

// Renders source the way to_string renders tokens, so expectations can be
// written as ordinary Rust.
inline std::string canonical(std::string_view source) { return to_string(tokens_of(source)); }

}  // namespace talvex::testing
