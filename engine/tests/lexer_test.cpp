/*
 * Runs the lexer over small inputs held in tables and checks the tokens, errors and positions that
 * come back. On success the token stream is flattened by `describe` into one line of text, so a
 * table row is just source beside expected text; on failure the message, line and column are
 * compared and the stream must be empty. The first tests cover whole-file lexing with `lex`, along
 * with `is_valid_ident`. The later ones cover `lex_template`, which throws a `MacroPanic` instead
 * of returning an error, and compare it with `lex` under the operator spacing rule.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "file_lexer/file_lexer.hpp"
#include "model/errors.hpp"
#include "support.hpp"

namespace talvex::testing {
namespace {

// Indexed by the numeric value of a token's delimiter, so these entries and those of `kClose` must
// stand in the order of that enum. Reordering either side would make `describe` print the wrong
// bracket.
constexpr std::string_view kOpen[] = {"(", "{", "[", "\xE2\x9F\xA6"};
constexpr std::string_view kClose[] = {")", "}", "]", "\xE2\x9F\xA7"};

// One word per token: identifiers as written, punctuation with `~` when it
// is Joint, literals as `L(text)`, groups as their delimiters.
std::string describe(const TokenStream& s) {
  std::string out;
  for (const Token& t : s.tokens()) {
    // A space goes before each token but the first, so joined punctuation is visible only through
    // its `~`: `::` comes out as `:~ :`.
    if (!out.empty()) out += ' ';
    switch (t.kind) {
      case TokenKind::Ident: out += s.text(t); break;
      case TokenKind::Punct:
        out += s.text(t);
        if (t.spacing == Spacing::Joint) out += '~';
        break;
      // A literal in String form holds its value, not its spelling, so the form is passed along to
      // get quotes and escapes back before the text is compared.
      case TokenKind::Literal: out += "L(" + literal_source(s.text(t), t.literal_form) + ")"; break;
      case TokenKind::Open: out += kOpen[static_cast<int>(t.delimiter)]; break;
      case TokenKind::Close: out += kClose[static_cast<int>(t.delimiter)]; break;
    }
  }
  return out;
}

// A failure becomes text too, so a row that unexpectedly fails to lex shows the lexer's message in
// the mismatch instead of an empty token list.
std::string lexed(std::string_view source) {
  const LexedSource result = lex(source);
  if (result.error) return "error: " + result.error->message;
  return describe(result.tokens);
}

struct Case {
  std::string_view source;
  std::string_view tokens;
};

void expect_tokens(const std::vector<Case>& cases) {
  // The source is streamed into the failure message because all rows share this one expectation,
  // and its line number would not tell which row broke.
  for (const Case& c : cases) EXPECT_EQ(lexed(c.source), c.tokens) << c.source;
}

struct ErrorCase {
  std::string_view source;
  std::string_view message;
  std::uint32_t line;
  std::uint32_t column;
};

void expect_errors(const std::vector<ErrorCase>& cases) {
  for (const ErrorCase& c : cases) {
    const LexedSource result = lex(c.source);
    // This must be an ASSERT, since the next lines dereference the error. It returns from this
    // helper only: the remaining rows are skipped, but the calling test goes on.
    ASSERT_TRUE(result.error) << c.source;
    EXPECT_EQ(result.error->message, c.message) << c.source;
    EXPECT_EQ(result.error->at.line, c.line) << c.source;
    EXPECT_EQ(result.error->at.column, c.column) << c.source;
    // A failed lex hands back no half-built groups.
    EXPECT_TRUE(result.tokens.empty()) << c.source;
  }
}

// The `r#` prefix stays part of the identifier's text. It counts only when nothing separates its
// parts: `r #a` is three tokens, and `r` or `br` without a `#` or quote is an ordinary identifier.
TEST(Lexer, RawIdentifiers) {
  expect_tokens({
      {"r#match r#type r#Foo r#\xC3\xA9", "r#match r#type r#Foo r#\xC3\xA9"},
      {"r", "r"},
      {"r #a", "r # a"},
      {"br bx", "br bx"},
  });
  // These names are refused even with the prefix. `substr(2)` drops `r#`, so for `r#self` the
  // expected message names `self`.
  for (const std::string_view source : {"r#_", "r#self", "r#super", "r#crate", "r#Self"}) {
    const LexedSource result = lex(source);
    ASSERT_TRUE(result.error) << source;
    EXPECT_EQ(result.error->message, concat("`", source.substr(2), "` cannot be a raw identifier"));
  }
}

// Some literals are split after a hex escape because C++ lets an escape take in all hex digits
// that follow: in one piece, `\xB1and` would swallow the `a`. The last row shows that a letter
// straight after a number becomes its suffix, so `1é` is a single literal.
TEST(Lexer, UnicodeIdentifiersEndAtNonIdentifierCharacters) {
  expect_tokens({
      {"\xC3\xA9t\xC3\xA9 \xC3\xB1"
       "and\xC3\xBA \xC2\xB5s \xC2\xAA",
       "\xC3\xA9t\xC3\xA9 \xC3\xB1"
       "and\xC3\xBA \xC2\xB5s \xC2\xAA"},
      {"a\xC2\xB7"
       "b \xE5\x90\x8D\xE5\x89\x8D",
       "a\xC2\xB7"
       "b \xE5\x90\x8D\xE5\x89\x8D"},
      {"'\xC3\xA9t\xC3\xA9", "'~ \xC3\xA9t\xC3\xA9"},
      // Unicode whitespace separates tokens like a space does.
      {"a\xE2\x80\xA8"
       "b\xC2\x85"
       "c\xE2\x80\x8E"
       "d",
       "a b c d"},
      {"1\xC3\xA9", "L(1\xC3\xA9)"},
  });
}

// Encodes one code point as UTF-8. There is no range check, so callers must stay at or below
// 0x10FFFF. For 0x20AC there are two continuation bytes: the lead is 0xE0 | 0x2 = 0xE2, then come
// 0x82 and 0xAC.
std::string utf8(std::uint32_t cp) {
  if (cp < 0x80) return std::string(1, static_cast<char>(cp));
  std::string out;
  const int continuation_bytes = cp < 0x800 ? 1 : cp < 0x10000 ? 2 : 3;
  // Indexed by the number of continuation bytes. Entry 0 only fills the slot, as one-byte
  // characters have already returned.
  constexpr unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0};
  out += static_cast<char>(kLead[continuation_bytes] | (cp >> (6 * continuation_bytes)));
  // Takes six bits at a time from the top down, because UTF-8 stores the most significant bits
  // first.
  for (int k = continuation_bytes - 1; k >= 0; --k) out += static_cast<char>(0x80 | ((cp >> (6 * k)) & 0x3F));
  return out;
}

// Unicode's pattern syntax and pattern white space, which it promises never
// to let into an identifier, end one wherever they stand, and so do the other
// characters no identifier holds: spaces, format characters, currency signs,
// emoji, private use, specials, tags, fullwidth and vertical punctuation. The
// letters and connectors beside them are identifier characters, as rustc has
// them (`･`, U+FF65, since Unicode 15.1).
TEST(Identifiers, WhichCharactersAnIdentifierHolds) {
  // Both ends are included. The gaps between the ranges below matter: U+203F, U+2040 and U+2054
  // fall between them because they are connectors, which `only_later` expects to be accepted
  // inside an identifier.
  struct Range {
    std::uint32_t first, last;
  };
  // Pattern_Syntax and Pattern_White_Space outside ASCII.
  const Range pattern[] = {
      {0x0085, 0x0085}, {0x00A1, 0x00A7}, {0x00A9, 0x00A9}, {0x00AB, 0x00AC}, {0x00AE, 0x00AE}, {0x00B0, 0x00B1},
      {0x00B6, 0x00B6}, {0x00BB, 0x00BB}, {0x00BF, 0x00BF}, {0x00D7, 0x00D7}, {0x00F7, 0x00F7}, {0x200E, 0x2029},
      {0x2030, 0x203E}, {0x2041, 0x2053}, {0x2055, 0x205E}, {0x2190, 0x245F}, {0x2500, 0x2775}, {0x2794, 0x2BFF},
      {0x2E00, 0x2E7F}, {0x3001, 0x3003}, {0x3008, 0x3020}, {0x3030, 0x3030}, {0xFD3E, 0xFD3F}, {0xFE45, 0xFE46},
  };
  // Single samples from outside the pattern ranges. U+3004 sits right before U+3005 to U+3007,
  // which are identifier characters, so a range drawn one too wide on either side shows up.
  const std::uint32_t others[] = {0x00A0,  0x00AD,  0x2000, 0x200B, 0x3000, 0xFEFF, 0x20AC,  0x20B9,  0x3004,
                                  0x1F600, 0x1F980, 0xE000, 0xF8FF, 0xFFFD, 0xFFFF, 0xE0001, 0xF0000, 0x10FFFF,
                                  0xFF01,  0xFF0C,  0xFF1A, 0xFF1F, 0xFF3B, 0xFF5B, 0xFF61,  0xFF64,  0xFE10,
                                  0xFE30,  0xFE31,  0xFE50, 0xFE6B, 0x00B8, 0x00B9};
  // Tries the character both after a letter and at the front, since the two positions follow
  // different rules. The trailing `b` is valid by itself, so a rejection can only come from the
  // character under test.
  auto never_in_ident = [](std::uint32_t cp) {
    EXPECT_FALSE(is_valid_ident(concat({"a", utf8(cp), "b"}))) << std::hex << cp;
    EXPECT_FALSE(is_valid_ident(concat({utf8(cp), "b"}))) << std::hex << cp;
  };
  for (const Range& r : pattern) {
    // `<=` because `last` belongs to the range; with `<`, one-character ranges such as U+00D7
    // would not be tested at all.
    for (std::uint32_t cp = r.first; cp <= r.last; ++cp) never_in_ident(cp);
  }
  for (const std::uint32_t cp : others) never_in_ident(cp);

  // Letters that may begin an identifier as well as continue one, so both positions are checked.
  const std::uint32_t first_or_later[] = {0x00AA, 0x00B5, 0x00BA, 0x00C0, 0x00D8, 0x00F8, 0x3005,
                                          0x3006, 0x3007, 0x3031, 0xFF21, 0xFF41, 0xFF66};
  // Characters that may continue an identifier, such as connectors and combining marks.
  const std::uint32_t only_later[] = {0x00B7, 0x203F, 0x2040, 0x2054, 0xFE33, 0xFE34,
                                      0xFE4D, 0xFF3F, 0xFF65, 0x30FB, 0x0301, 0xFE20};
  for (const std::uint32_t cp : first_or_later) {
    EXPECT_TRUE(is_valid_ident(concat({utf8(cp), "b"}))) << std::hex << cp;
    EXPECT_TRUE(is_valid_ident(concat({"a", utf8(cp), "b"}))) << std::hex << cp;
  }
  for (const std::uint32_t cp : only_later) EXPECT_TRUE(is_valid_ident(concat({"a", utf8(cp), "b"}))) << std::hex << cp;
  // Only eight of the twelve characters above are also tried at the front. U+2040, U+FE34, U+FF65
  // and U+30FB are tested in the later position alone.
  for (const std::uint32_t cp : {0x00B7, 0x0301, 0x203F, 0x2054, 0xFE20, 0xFE33, 0xFE4D, 0xFF3F}) {
    EXPECT_FALSE(is_valid_ident(concat({utf8(cp), "b"}))) << std::hex << cp;
  }
}

// A lifetime is two tokens, a quote that is always Joint and then the name, while a closing quote
// makes the whole a single literal: `'a` against `'a'`. In the last row `r#` has no name after it,
// so the lifetime is just `'r` and the `#` is lexed separately.
TEST(Lexer, LifetimesAndCharacterLiterals) {
  expect_tokens({
      {"'a", "'~ a"},
      {"'static", "'~ static"},
      {"'_", "'~ _"},
      {"&'a mut T", "& '~ a mut T"},
      {"<'a, 'b: 'a>", "< '~ a , '~ b : '~ a >"},
      {"'a'", "L('a')"},
      {"'\\''", "L('\\'')"},
      {"'\\\\'", "L('\\\\')"},
      {"'\"'", "L('\"')"},
      {"'\\u{1F600}'", "L('\\u{1F600}')"},
      {"'\xC3\xA9'", "L('\xC3\xA9')"},
      {"'\xF0\x9F\x98\x80'", "L('\xF0\x9F\x98\x80')"},
      {"'\\n' 'x'", "L('\\n') L('x')"},
      {"b'x' b'\\'' b'\\x7f'", "L(b'x') L(b'\\'') L(b'\\x7f')"},
      {"'a' 'b", "L('a') '~ b"},
      {"'r#a 'r#match", "'~ r#a '~ r#match"},
      {"'r#; 'r #a", "'~ r #~ ; '~ r # a"},
  });
}

// A raw string ends only at a quote followed by as many `#` as opened it, so `br##"a "# b"##` runs
// past the inner `"#`. A backslash in a raw string escapes nothing, which is why `r"raw \"` is
// complete. A suffix such as `sfx` stays in the same literal.
TEST(Lexer, EveryStringForm) {
  expect_tokens({
      {R"("plain")", R"(L("plain"))"},
      {R"("a \"q\" \\")", R"(L("a \"q\" \\"))"},
      {"\"two\nlines\"", "L(\"two\nlines\")"},
      {R"(b"bytes")", R"(L(b"bytes"))"},
      {R"(c"cstr")", R"(L(c"cstr"))"},
      {R"(r"raw \")", R"(L(r"raw \"))"},
      {R"x(r#"has "quotes""#)x", R"x(L(r#"has "quotes""#))x"},
      {R"x(br##"a "# b"##)x", R"x(L(br##"a "# b"##))x"},
      {R"(cr"c raw")", R"(L(cr"c raw"))"},
      {R"(cr#"x"#)", R"(L(cr#"x"#))"},
      {R"("with suffix"sfx)", R"(L("with suffix"sfx))"},
      {R"("a"+"b")", R"(L("a") + L("b"))"},
  });
}

// A checkout with Windows line ends: rustc reads every CR LF as LF, inside
// literals and comments too, and refuses a CR alone where it would reach a
// literal's value or a doc comment's text.
TEST(Lexer, CrLfReadsAsLf) {
  expect_tokens({
      {"\"a\r\nb\"\r\nr#\"c\r\nd\"#\r\n", "L(\"a\nb\") L(r#\"c\nd\"#)"},
      {"b\"a\r\n\" br\"a\r\n\" c\"a\r\n\" cr\"a\r\n\"", "L(b\"a\n\") L(br\"a\n\") L(c\"a\n\") L(cr\"a\n\")"},
      {"\"a\\\r\n  b\"", "L(\"a\\\n  b\")"},
      // Between tokens and in plain comments a CR alone is whitespace.
      {"a\rb // c\rd\r\n/* e\rf */ g", "a b g"},
  });
  // Each position is that of the CR itself, not of the literal or comment around it. In the second
  // row two CRs precede the LF: the first is bare and is reported at 2:4, while the second would
  // pair with the LF. A backslash before a bare CR is a bad escape, although before CR LF it
  // continues the line.
  const std::vector<ErrorCase> bare_cr = {
      {"\"a\rb\"", "bare CR not allowed in string, use `\\r` instead", 1, 3},
      {"x\r\n b\"\r\r\n\"", "bare CR not allowed in string, use `\\r` instead", 2, 4},
      {"c\"\r\"", "bare CR not allowed in string, use `\\r` instead", 1, 3},
      {"\"a\\\rb\"", "unknown character escape: `\\r`", 1, 4},
      {"r#\"a\rb\"#", "bare CR not allowed in raw string", 1, 5},
      {"br\"\r\"", "bare CR not allowed in raw string", 1, 4},
      {"'\r'", "character constant must be escaped: `\\r`", 1, 2},
      {"b'\r'", "character constant must be escaped: `\\r`", 1, 3},
      {"/// a\rb\r\n", "bare CR not allowed in doc-comment", 1, 6},
      {"//! \r", "bare CR not allowed in doc-comment", 1, 5},
      {"/** a\r\n\rb */", "bare CR not allowed in block doc-comment", 2, 1},
  };
  expect_errors(bare_cr);
}

// A dot joins the number only if what follows cannot make it a range, a method or a field. So `1.`
// and `1. + 2` hold floats, while `1..2`, `1.foo()` and `1.e5` leave the `1` alone. After `x.` the
// text `0.1` is still one float literal, which a reader of nested tuple fields has to split.
TEST(Lexer, NumericLiterals) {
  expect_tokens({
      {"1e10", "L(1e10)"},
      {"1E+5 2e-3", "L(1E+5) L(2e-3)"},
      {"1.5e-3f64", "L(1.5e-3f64)"},
      {"0x1f_u8", "L(0x1f_u8)"},
      {"0xFF 0o17 0b1010_0101i8", "L(0xFF) L(0o17) L(0b1010_0101i8)"},
      {"1_000usize", "L(1_000usize)"},
      {"1.0 2.5f32", "L(1.0) L(2.5f32)"},
      {"1..2", "L(1) .~ . L(2)"},
      {"1..=2", "L(1) .~ .~ = L(2)"},
      {"1.foo()", "L(1) . foo ( )"},
      {"1.", "L(1.)"},
      {"1. + 2", "L(1.) + L(2)"},
      {"1.e5", "L(1) . e5"},
      {"x.0.1", "x . L(0.1)"},
      {"t.0", "t . L(0)"},
  });
}

TEST(Lexer, CommentsAreSkipped) {
  expect_tokens({
      {"a // line\nb", "a b"},
      {"a /* b /* nested */ still */ c", "a c"},
      {"//// four slashes\nx", "x"},
      {"/***/ x", "x"},
      {"/**/ x", "x"},
      {"/*** three stars */ x", "x"},
      {"a,// tight\nb", "a , b"},
      {"a+/* tight */+b", "a + + b"},
      {"x=/**/y", "x = y"},
  });
}

// An outer doc comment becomes six tokens, an inner one seven, with a `!` after the `#`. That `#`
// is not Joint, unlike the one in a written `#![a]`. The text keeps its surrounding spaces, and CR
// LF is already LF when the text is escaped. The `b` after U+200D is written `\x62` so that the
// escape before it does not absorb it.
TEST(Lexer, DocCommentsBecomeDocAttributes) {
  expect_tokens({
      {"/// outer", R"(# [ doc = L(" outer") ])"},
      {"//! inner", R"(# ! [ doc = L(" inner") ])"},
      {"/** block */", R"(# [ doc = L(" block ") ])"},
      {"/*! inner block */", R"(# ! [ doc = L(" inner block ") ])"},
      {"///", R"(# [ doc = L("") ])"},
      {"/// a \"q\" \\ b", R"(# [ doc = L(" a \"q\" \\ b") ])"},
      {"/// crlf\r\nx", R"(# [ doc = L(" crlf") ] x)"},
      {"/** a /* b */ c */", R"(# [ doc = L(" a /* b */ c ") ])"},
      {"/** two\n lines */", R"(# [ doc = L(" two\n lines ") ])"},
      // Escaped as rustc escapes doc text: each character as
      // `char::escape_debug` writes it.
      {"/// it's\ta \x07 \x7f", R"(# [ doc = L(" it\'s\ta \u{7} \u{7f}") ])"},
      {"/// e\xCC\x81 \xC3\xA9 \xF0\x9F\x98\x80 a\xE2\x80\x8D\x62 \xC2\xA0",
       "# [ doc = L(\" e\\u{301} \xC3\xA9 \xF0\x9F\x98\x80 a\\u{200d}b \\u{a0}\") ]"},
      {"/** crlf\r\n */", R"(# [ doc = L(" crlf\n ") ])"},
  });
}

// Punctuation is Joint when more punctuation follows at once, whether or not the two form a Rust
// operator: `?;` joins here. A delimiter does not count, so the `#` in `#[a]` stays alone, and
// neither does white space, including U+2028.
TEST(Lexer, SpacingFollowsAdjacency) {
  expect_tokens({
      {"a::b", "a :~ : b"},
      {"a : : b", "a : : b"},
      {"-> => &&x", "-~ > =~ > &~ & x"},
      {"a<<=b", "a <~ <~ = b"},
      {"#[a]", "# [ a ]"},
      {"#![a]", "#~ ! [ a ]"},
      {"x?;", "x ?~ ;"},
      {"a\xE2\x80\xA8"
       "b",
       "a b"},
  });
}

TEST(Lexer, GroupsNestAndCloseInOrder) {
  const LexedSource result = lex("a ( b [ c { } ] ) d");
  ASSERT_FALSE(result.error);
  const TokenStream& s = result.tokens;
  // Counting from 0, the tokens are `a` 0, `(` 1, `b` 2, `[` 3, `c` 4, `{` 5, `}` 6, `]` 7, `)` 8,
  // `d` 9. The group opened at 3 closes at 7, so the index after it is 8.
  EXPECT_EQ(describe(s), "a ( b [ c { } ] ) d");
  EXPECT_EQ(next_index(s, 1), 9u);  // past the `)`
  EXPECT_EQ(next_index(s, 3), 8u);
}

TEST(Lexer, ErrorsCarryTheirLocation) {
  const std::vector<ErrorCase> cases = {
      {"\"abc", "unterminated double quote string", 1, 1},
      {"a\n  \"x\ny", "unterminated double quote string", 2, 3},
      {"b\"x", "unterminated double quote string", 1, 1},
      {"r#\"x\"", "unterminated raw string", 1, 1},
      {"x\n r##\"a\"#\n", "unterminated raw string", 2, 2},
      {"r##x", "found invalid character; only `#` is allowed in raw string delimitation", 1, 1},
      {"/* a", "unterminated block comment", 1, 1},
      {"x\n /* /* */", "unterminated block comment", 2, 2},
      {"\xC3\xA9 /*", "unterminated block comment", 1, 3},
      {"'", "unterminated character literal", 1, 1},
      {"a '\\", "unterminated character literal", 1, 3},
      {"b'x", "unterminated character literal", 1, 1},
      {"'\n'", "unterminated character literal", 1, 1},
      {"\\", "unknown start of token: \\", 1, 1},
      {"a `b`", "unknown start of token: `", 1, 3},
      {"a\n\x01", "unknown start of token: \\u{1}", 2, 1},
      {std::string_view("a\0", 2), "unknown start of token: \\u{0}", 1, 2},
      {"a \xE2\x86\x92 b", "unknown start of token: \\u{2192}", 1, 3},
      {"smile\xF0\x9F\x98\x80", "unknown start of token: \\u{1f600}", 1, 6},
      {"a\xC2\xA0"
       "b",
       "unknown start of token: \\u{a0}", 1, 2},
      {"ok \xFF", "invalid UTF-8", 1, 4},
      {"\xC3", "invalid UTF-8", 1, 1},
      {"''", "empty character literal", 1, 1},
      {"(a]", "mismatched closing delimiter: `]`", 1, 3},
      {"a)", "unexpected closing delimiter: `)`", 1, 2},
      {"{ }}", "unexpected closing delimiter: `}`", 1, 4},
      {"(\n  [", "unclosed delimiter", 2, 3},
      {"(\nx\n", "unclosed delimiter", 1, 1},
      {"r#_", "`_` cannot be a raw identifier", 1, 1},
      {"<'r#crate>", "`crate` cannot be a raw lifetime", 1, 2},
      {"'r#_", "`_` cannot be a raw lifetime", 1, 1},
  };
  expect_errors(cases);
}

TEST(Lexer, TokenLocationsAreWhereTheTokensStart) {
  const LexedSource result = lex("a \"two\nlines\" b\n  /** doc\n */ c\n\xC3\xA9 d");
  ASSERT_FALSE(result.error);
  const TokenStream& s = result.tokens;
  auto at = [&](std::size_t i) {
    // The token holds only a span; turning it into a line and column takes the `LexedSource` it
    // came from.
    const SourceLocation l = result.location(s[i].span);
    return std::to_string(l.line) + ":" + std::to_string(l.column);
  };
  // An ASSERT, because the checks below use fixed token indexes. The doc comment takes up tokens 3
  // to 8, which is why `c` is token 9.
  ASSERT_EQ(describe(s), R"(a L("two)"
                         "\n"
                         R"(lines") b # [ doc = L(" doc\n ") ] c )"
                         "\xC3\xA9 d");
  EXPECT_EQ(at(0), "1:1");
  EXPECT_EQ(at(1), "1:3");   // the string that runs onto line 2
  EXPECT_EQ(at(2), "2:8");   // b
  EXPECT_EQ(at(3), "3:3");   // the doc comment that runs onto line 4
  EXPECT_EQ(at(9), "4:5");   // c
  EXPECT_EQ(at(10), "5:1");  // é
  EXPECT_EQ(at(11), "5:3");  // d, counted in characters
}

// With 100000 open groups, a lexer or printer that called itself once per group could exhaust the
// stack. The first parenthesis closes at the last token, so `next_index` from 0 must give the
// stream's size.
TEST(Lexer, DeepNestingNeedsNoRecursion) {
  const std::size_t depth = 100000;
  const std::string source = std::string(depth, '(') + "x" + std::string(depth, ')');
  const LexedSource result = lex(source);
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.tokens.size(), 2 * depth + 1);
  EXPECT_EQ(next_index(result.tokens, 0), result.tokens.size());
  EXPECT_FALSE(to_string(result.tokens).empty());
}

TEST(Lexer, RandomBytesLexOrFail) {
  constexpr std::string_view kPieces[] = {
      "'",  "\"", "r#", "b", "c", "r", "#", "/", "*",  "!", "\\",   "(",    ")",    "[",
      "]",  "{",  "}",  "1", ".", "e", "x", "_", "\n", " ", "\xC3", "\xA9", "\xFF", "\xE2\x80\xA8",
      "u{", ":",  "<",  ">", "=", "-", "0x"};
  // A fixed seed, so every run tries the same 5000 sources and a failure can be repeated.
  std::uint64_t state = 0x853C49E6748FEA9Bu;
  auto next = [&](std::size_t n) {
    // A linear congruential step that relies on unsigned arithmetic wrapping at 64 bits. The
    // result is drawn from the top 31 bits, since the low bits of such a generator repeat after
    // short periods. `n` must not be zero.
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::size_t>((state >> 33) % n);
  };
  for (int round = 0; round < 5000; ++round) {
    std::string source;
    // Gives 0 to 29 pieces, so the empty source occurs too. Pieces are lexer fragments and partial
    // UTF-8 sequences rather than single random bytes, which brings up openings, prefixes and
    // broken characters often.
    const std::size_t length = next(30);
    for (std::size_t k = 0; k < length; ++k) source += kPieces[next(std::size(kPieces))];
    const LexedSource result = lex(source);
    if (result.error) {
      EXPECT_TRUE(result.tokens.empty());
      EXPECT_GE(result.error->at.line, 1u);
      continue;
    }
    // What lexes is a well-formed stream with a location for every token.
    const TokenStream& s = result.tokens;
    for (std::size_t i = 0; i < s.size(); ++i) {
      // No group may lead past the end of the stream. The location and the printed text are
      // computed only to exercise those calls on odd input; their values are dropped.
      ASSERT_LE(next_index(s, i), s.size()) << source;
      (void)result.location(s[i].span);
    }
    (void)to_string(s);
  }
}

// ---- templates -----------------------------------------------------------

TEST(LexTemplate, OperatorsJoinOnlyWithinRustOperators) {
  // Here punctuation is Joint only if it and the next character belong to one operator. `>>` still
  // joins in `Vec<Vec<u8>>`, but `?;` and `,*` do not, and in `!=;` the `=` stays apart from the
  // `;`.
  const std::vector<Case> cases = {
      {"a::b", "a :~ : b"},
      {"Vec<Vec<u8>>", "Vec < Vec < u8 >~ >"},
      {"x?;", "x ? ;"},
      {"-> => >> || && ..=", "-~ > =~ > >~ > |~ | &~ & .~ .~ ="},
      {"<'_>", "< '~ _ >"},
      {"&'static str", "& '~ static str"},
      {"f::<T>()", "f :~ : < T > ( )"},
      {"#x #(#y),*", "# x # ( # y ) , *"},
      {"!=;", "!~ = ;"},
      {"_ = a", "_ = a"},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(lex_template(c.source)), c.tokens) << c.source;
}

TEST(LexTemplate, TokensGetTheCallSiteSpan) {
  const TokenStream t = lex_template("impl X { fn f(&self) -> u8 { 1 } }");
  // Template tokens carry no position in the template text, so errors about them can only point at
  // the macro call.
  for (const Token& token : t.tokens()) EXPECT_TRUE(token.span.is_call_site());
}

TEST(LexTemplate, PlainStringLiteralsBecomeValues) {
  const TokenStream t = lex_template(R"("{}" "a\"b\\c\n\t\r\0\'" "\x41" 1 'c' '\n' 1.5f32 0x1F)");
  ASSERT_EQ(t.size(), 8u);
  EXPECT_EQ(t[0].literal_form, LiteralForm::String);
  EXPECT_EQ(t.text(0), "{}");
  EXPECT_EQ(t[1].literal_form, LiteralForm::String);
  // The length 10 is given because the value has a NUL as its ninth character, where a view built
  // from the bare literal would end.
  EXPECT_EQ(t.text(1), std::string_view("a\"b\\c\n\t\r\0'", 10));
  // Everything else stays source text, for the host to parse.
  for (std::size_t i = 2; i < t.size(); ++i) EXPECT_EQ(t[i].literal_form, LiteralForm::Source) << i;
  // `\x41` is not among the escapes decoded here, so the whole literal keeps its quotes and
  // backslash as source text.
  EXPECT_EQ(t.text(2), "\"\\x41\"");
  // Printing escapes the value afresh, so the spelling can change: `\'` went in and a plain `'`
  // comes out, as a string does not need that escape.
  EXPECT_EQ(to_string(t), R"("{}" "a\"b\\c\n\t\r\0'" "\x41" 1 'c' '\n' 1.5f32 0x1F)");
}

// What a template may hold, it reads as the lexer of whole files does.
TEST(LexTemplate, ReadsTemplatesAsTheSourceLexerDoes) {
  const std::string_view sources[] = {
      "impl #name { fn f(&self) -> ::std::fmt::Result { ::std::write!(f, \"{}\", self.x) } }",
      "#( #a => ::std::option::Option::Some(#b) , )* _ => None",
      "fn f<'de, D: X<'de>>(d: D) where D: 'static {}",
      "\"a\\\"b\\n\\t\\0\\\\ c\" \"é\" \"\\u{e9}\" x",
      "a::<T>() ..= ... <<= >>= != -> =>; $x:expr",
      "r#match r#type _ r_ br_x self.0 x.1.2 1..2 1.foo() 2.5 1usize r#a",
      "a / b /",
      "'c' '\\'' '\\\\' '\\u{e9}' 'é' '_' 'a: loop {}",
      "",
  };
  for (const std::string_view source : sources) {
    // The operator rule is asked for because the default one would mark `?;` or `,*` as Joint and
    // the two streams would differ. Comparing through `describe` checks text, spacing and
    // delimiters, but not spans or literal forms.
    const LexedSource lexed = lex(source, SpacingRule::Operators);
    ASSERT_FALSE(lexed.error) << source;
    EXPECT_EQ(describe(lex_template(source)), describe(lexed.tokens)) << source;
  }
}

TEST(LexTemplate, WhatTemplatesDoNotHoldIsAPanic) {
  // The `tokens` field holds the expected panic message here. The position is part of the text,
  // because template tokens have no location of their own. A bare `é` is refused as an identifier,
  // though it is accepted inside string and character literals.
  const std::vector<Case> cases = {
      {"a\n (b", "malformed template at 2:2: unclosed delimiter"},
      {"( ]", "malformed template at 1:3: mismatched closing delimiter: `]`"},
      {"a )", "malformed template at 1:3: unexpected closing delimiter: `)`"},
      {"x \"open", "malformed template at 1:3: unterminated double quote string"},
      {"x '\\n", "malformed template at 1:3: unterminated character literal"},
      {"r#self", "malformed template at 1:1: `self` cannot be a raw identifier"},
      {"b\"x\" r\"y\"", "malformed template at 1:1: literal prefixes are not read in templates"},
      {"a // note", "malformed template at 1:3: comments are not read in templates"},
      {"a /* note */", "malformed template at 1:3: comments are not read in templates"},
      {"é", "malformed template at 1:1: unknown start of token: \\u{e9}"},
      {"\\", "malformed template at 1:1: unknown start of token: \\"},
      {"\x80", "malformed template at 1:1: invalid UTF-8"},
  };
  for (const Case& c : cases) {
    // Left empty if nothing is thrown. No expected message is empty, so a template that is wrongly
    // accepted fails the comparison below.
    std::string message;
    try {
      lex_template(c.source);
    } catch (const MacroPanic& panic) {
      message = panic.message();
    }
    EXPECT_EQ(message, c.tokens) << c.source;
  }
}

}  // namespace
}  // namespace talvex::testing
