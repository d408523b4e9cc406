// parse_item_end: where an item ends inside a larger stream.
#include <gtest/gtest.h>

#include <string_view>
#include <variant>

#include "file_lexer/file_lexer.hpp"
#include "model/item.hpp"

namespace talvex {
namespace {

// Checks which token index parse_item_end returns for an item followed by other tokens. Sources go
// through lexed; rest_after then parses from a start index and turns the outcome into text, either
// the tokens left over or the first error message, so whole tables of cases compare as strings.
// Tests that need their own bounds call the parser directly.
TokenStream lexed(std::string_view source) {
  LexedSource result = lex(source);
  EXPECT_FALSE(result.error) << source;
  return std::move(result.tokens);
}

// The text after the item that starts at token `begin`, or "error: MESSAGE".
std::string rest_after(std::string_view source, std::size_t begin = 0) {
  // Must stay a named variable: the range built below holds a pointer to it.
  const TokenStream tokens = lexed(source);
  const ParseResult<std::size_t> end = parse_item_end(tokens, begin, tokens.size());
  if (const auto* error = std::get_if<ParseError>(&end)) return "error: " + error->messages.front();
  const std::size_t index = std::get<std::size_t>(end);
  return to_string(TokenRange{&tokens, static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(tokens.size())});
}

TEST(ParseItemEnd, StopsAfterEachFormOfItem) {
  // A `;` after a closing brace is not part of the item, whereas a tuple struct runs through its
  // where clause up to the `;`.
  const struct {
    std::string_view source;
    std::string_view rest;
  } cases[] = {
      {"#[derive(X)] pub enum E { A, B = 2 } fn f() {}", "fn f ( ) { }"},
      {"struct S; impl S {}", "impl S { }"},
      {"struct S(u8, T) where T: Copy; const X: u8 = 1;", "const X : u8 = 1 ;"},
      {"pub(crate) struct S<'a, T: Fn(u8) -> u8> where T: 'a { f: &'a T } ;", ";"},
      {"union U { a: u8 } union", "union"},
      {"enum E {}", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(rest_after(c.source), to_string(lexed(c.rest))) << c.source;
}

TEST(ParseItemEnd, StartsAndEndsInsideAGroup) {
  // `mod m { struct A; struct B; }`: the second struct starts at token 7 and
  // the group's Close bounds it.
  const TokenStream tokens = lexed("mod m { struct A; struct B; }");
  // Counting from 0, `{` is token 2 and the `struct` of B is token 6. The stream has 10 tokens, so
  // the bound is 9, the index of `}`, and the item's own `;` at 8 makes 9 the result.
  const ParseResult<std::size_t> end = parse_item_end(tokens, 6, tokens.size() - 1);
  ASSERT_TRUE(std::holds_alternative<std::size_t>(end));
  EXPECT_EQ(std::get<std::size_t>(end), tokens.size() - 1);
}

TEST(ParseItemEnd, ReportsWhatIsNotAnItem) {
  EXPECT_EQ(rest_after("fn f() {}"), "error: expected one of: `struct`, `enum`, `union`");
  EXPECT_EQ(rest_after("struct S { a u8 }"), "error: expected `:`");
  EXPECT_EQ(rest_after("struct S"), "error: unexpected end of input, expected `where`, `{`, `(` or `;`");
  const TokenStream tokens = lexed("struct S;");
  // A start beyond the end, and an end beyond the three tokens, must both give a ParseError.
  EXPECT_TRUE(std::holds_alternative<ParseError>(parse_item_end(tokens, 2, 1)));
  EXPECT_TRUE(std::holds_alternative<ParseError>(parse_item_end(tokens, 0, tokens.size() + 1)));
}

}  // namespace
}  // namespace talvex
