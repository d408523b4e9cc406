// The item grammar agrees with rustc's: every item of the tables in
// grammar/items.txt and grammar/deep.txt parses or fails as rustc's parser
// has it (grammar/rustc_agrees.py checks the tables against rustc itself).
#include <cctype>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "model/item.hpp"
#include "support.hpp"

namespace talvex::testing {
namespace {

struct Case {
  bool valid = false;
  std::string item;
  int line = 0;
};

// A deep table's item as written: each «...» is what it holds, repeated
// `depth` times.
std::string expand_template(std::string_view written, std::size_t depth) {
  constexpr std::string_view kOpen = "«", kClose = "»";
  std::string item;
  std::size_t at = 0;
  while (true) {
    const std::size_t open = written.find(kOpen, at);
    item += written.substr(at, open - at);
    if (open == std::string_view::npos) return item;
    const std::size_t from = open + kOpen.size();
    const std::size_t close = written.find(kClose, from);
    EXPECT_NE(close, std::string_view::npos) << "unclosed « in " << written;
    if (close == std::string_view::npos) return item;
    for (std::size_t i = 0; i < depth; ++i) item += written.substr(from, close - from);
    at = close + kClose.size();
  }
}

// Lines of `ok ITEM` or `err ITEM`; in a deep table, `ok DEPTH ITEM`.
std::vector<Case> table(const char* path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << "cannot read " << path;
  std::vector<Case> cases;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line.starts_with("//")) continue;
    const bool valid = line.starts_with("ok ");
    EXPECT_TRUE(valid || line.starts_with("err ")) << path << ":" << number << ": " << line;
    std::size_t item = line.find_first_not_of(' ', line.find(' '));
    std::size_t depth = 0;
    if (std::isdigit(static_cast<unsigned char>(line[item]))) {
      const std::size_t end = line.find(' ', item);
      depth = std::stoul(line.substr(item, end - item));
      item = line.find_first_not_of(' ', end);
      cases.push_back({valid, expand_template(std::string_view(line).substr(item), depth), number});
    } else {
      cases.push_back({valid, line.substr(item), number});
    }
  }
  return cases;
}

std::string error_of(const TokenStream& tokens) {
  const ParseResult<ItemInput> parsed = parse_item(tokens);
  const auto* error = std::get_if<ParseError>(&parsed);
  return error != nullptr ? error->debug() : std::string();
}

void expect_verdicts(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const TokenStream tokens = tokens_of(c.item);
    const std::string error = error_of(tokens);
    const std::string_view shown = std::string_view(c.item).substr(0, 200);
    if (c.valid) {
      EXPECT_EQ(error, "") << "line " << c.line << ": " << shown;
    } else {
      EXPECT_NE(error, "") << "line " << c.line << ": " << shown;
    }
  }
}

TEST(Grammar, EveryItemOfTheTableHasRustcsVerdict) {
  const std::vector<Case> cases = table(TALVEX_GRAMMAR_CASES);
  EXPECT_GT(cases.size(), 100u);
  expect_verdicts(cases);
}

// Nesting as deep as rustc parses: every depth of the deep table is past the
// parser's depth limit, so each item is read in a loop or in parts deferred
// past it.
TEST(Grammar, EveryDeepItemHasRustcsVerdict) {
  const std::vector<Case> cases = table(TALVEX_DEEP_GRAMMAR_CASES);
  EXPECT_GT(cases.size(), 50u);
  expect_verdicts(cases);
}

// A token run that is not one expression fails at its first token that
// cannot continue the expression, wherever the expression stands.
TEST(Grammar, AnExpressionFailsAtItsFirstOffendingToken) {
  struct Expect {
    std::string_view item;
    std::string_view offending;  // the first occurrence of this text
  };
  const Expect cases[] = {
      {"enum E { A = a b }", "b"},      {"enum E { A = 1 2, B }", "2"},   {"enum E { A = struct }", "struct"},
      {"enum E { A = { a, b } }", ","}, {"#[doc = 1 2] struct S;", "2"},  {"#[x = 1, 2] struct S;", ","},
      {"struct S([u8; a b]);", "b"},    {"struct S(Foo<{ a b }>);", "b"}, {"enum E { A = |a, b| a c }", "c"},
      {"enum E { A = 1 -> 2 }", "->"},
  };
  for (const Expect& c : cases) {
    const LexedSource lexed = lex(c.item);
    const ParseResult<ItemInput> parsed = parse_item(lexed.tokens);
    const auto* error = std::get_if<ParseError>(&parsed);
    ASSERT_NE(error, nullptr) << c.item;
    ASSERT_FALSE(error->span.is_call_site()) << c.item;
    const std::size_t at = std::string_view(c.item).find(c.offending);
    EXPECT_EQ(lexed.location(error->span).column, at + 1) << c.item << ": " << error->debug();
  }
}

// Each generator reports such an input with its usual parse-failure message.
TEST(Grammar, GeneratorsReportAnExpressionThatDoesNotParse) {
  const std::string detail = error_of(tokens_of("enum E { A = a b }"));
  EXPECT_EQ(panic_of("EnumDisplay", "enum E { A = a b }"), "unable to parse input: " + detail);
  EXPECT_EQ(panic_of("EnumAll", "enum E { A = a b }"), "Unable to parse input: " + detail);
  EXPECT_EQ(panic_of("deserialize_default_on_error", "#[doc = 1 2] struct S { a: u8 }"),
            "macro can only be applied to struct definitions");
  EXPECT_EQ(panic_of("FakeEncode", "enum E { A = |a, b| a }"), "");
}

}  // namespace
}  // namespace talvex::testing
