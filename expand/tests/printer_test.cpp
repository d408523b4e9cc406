// The built-in layout of Rust source, and the token listing.
#include "printer.hpp"

#include <random>

#include "host/registry.hpp"
#include "support.hpp"

namespace talvex::tools::testing {
namespace {

// Every token with what must survive printing: kind, source text, and the
// spacing of a punctuation.
std::vector<std::string> signature(const TokenStream& tokens) {
  // Positions are left out, so two streams match even when their tokens sit on different lines.
  // The kind leads each entry, so an identifier and a literal with the same text still differ.
  std::vector<std::string> out;
  for (const Token& t : tokens.tokens()) {
    std::string entry;
    switch (t.kind) {
      case TokenKind::Ident: entry = "ident " + std::string(tokens.text(t)); break;
      case TokenKind::Punct:
        // Spacing is part of the entry because the text alone can't tell `::` from `: :`. The
        // first gives "punct : joint" then "punct : alone", the second "punct : alone" twice.
        entry = "punct " + std::string(tokens.text(t)) + (t.spacing == Spacing::Joint ? " joint" : " alone");
        break;
      case TokenKind::Literal: entry = "literal " + literal_source(tokens.text(t), t.literal_form); break;
      case TokenKind::Open: entry = "open " + std::string(delimiter_text(t.delimiter, true)); break;
      case TokenKind::Close: entry = "close " + std::string(delimiter_text(t.delimiter, false)); break;
    }
    out.push_back(std::move(entry));
  }
  return out;
}

// The round trip behind most tests here: print, lex the result, and compare token signatures
// rather than text, so the printer is free to choose its own line breaks and spaces. A failed
// ASSERT returns from this helper only, so a caller's loop still goes on to its next source.
void expect_relexes_the_same(const TokenStream& tokens) {
  const std::string printed = print_source(tokens);
  const LexedSource again = lex(printed);
  ASSERT_FALSE(again.error) << again.error->message << "\n" << printed;
  EXPECT_EQ(signature(again.tokens), signature(tokens)) << printed;
}

TEST(PrintSource, KeepsEveryTokenOfSourceText) {
  // Many of these differ from a neighbour by one space or dot, such as `a::b` and `a: :b`, or `t.0
  // .0`, where a wrong gap gives other tokens. Each `///` or `//!` needs its \n, or the comment
  // would swallow the rest of the source.
  for (const std::string_view source : {
           "fn f<'a, T: 'a>(x: &'a T) -> &'a [T] where T: ::std::fmt::Debug { x }",
           "impl<T> A for B<T> { fn g(&self) -> Vec<Vec<u8>> { Vec::<u8>::new(); <T as X>::y() } }",
           "fn h() { let a = b'x'; let r = r#\"raw\"#; let c = 'c'; let l = 'label: loop { break 'label; }; }",
           "fn i() { a::b; a: :b; x.0.1; 1. ..2.; 1..=5; t.0 .0; -1; !x; &&y; a | b; |x| x; || 0; move |a, b| a; }",
           "macro_rules! m { ($($x:expr),* $(,)?) => { $( f($x); )* }; (@inner $t:tt) => {} }",
           "#![allow(x)] /// doc\n//! inner\n#[a] #[b::c(d = \"e\")] pub(crate) struct S<const N: usize = { 3 }> { "
           "#[x] a: [u8; N], }",
           "fn j() { if a < b && c > d { x } else if e >= f { y } else { z }; match v { A | B => {}, _ => () } }",
           "fn k() -> impl Fn(u8) -> u8 + 'static { r#match; 0x1Fu8 as i32 / 2 }",
           "type A = B<{ /** doc */ 1 }>; fn l(/// doc\n a: u8) { /// doc\n let x = 1; }",
           "fn m() { a::## [doc = \"x\"] b; c => #[doc = \"y\"] d; x.0 . y; 1 . . f; 1 .. 2; 1.0.max(2.0); }",
       }) {
    expect_relexes_the_same(lexed(source).tokens);
  }
}

// Random runs of tokens, with spaces between them or not, in balanced groups:
// they found the cases above that no one thought of.
TEST(PrintSource, KeepsEveryTokenOfArbitraryText) {
  // An atom may hold several tokens. "}" stands for closing the innermost open group, whatever its
  // delimiter, so there is no ")" or "]" atom. Bracketed atoms such as `#[doc = "x"]` are balanced
  // in themselves and need no tracking.
  constexpr std::string_view kAtoms[] = {"struct",
                                         "enum",
                                         "pub",
                                         "fn",
                                         "S",
                                         "a",
                                         "u8",
                                         "<",
                                         ">",
                                         "::",
                                         ":",
                                         ";",
                                         ",",
                                         "=",
                                         "&",
                                         "'a",
                                         "|",
                                         "||",
                                         "!",
                                         "#",
                                         "$",
                                         "->",
                                         "=>",
                                         "..",
                                         "/",
                                         "*",
                                         "-",
                                         "1",
                                         "1.",
                                         "0.5",
                                         "\"s\"",
                                         "b'x'",
                                         "r#x",
                                         "m!",
                                         "where",
                                         "{",
                                         "(",
                                         "[",
                                         "}",
                                         "//! d\n",
                                         "/// d\n",
                                         "/// it's \"e\xCC\x81\" \\\n",
                                         ".",
                                         "#[doc = \"x\"]",
                                         "#![doc = \"y\"]",
                                         "@",
                                         "?",
                                         "x.0",
                                         "1u8",
                                         "'static",
                                         "else",
                                         "move"};
  // The fixed seed gives the same sources on every run, so a failure can be repeated. Draws are
  // reduced with % because the standard fixes mt19937's sequence but not what its distributions
  // return. Adding an atom or a draw changes the sources that follow.
  std::mt19937 random(20240611);
  for (int run = 0; run < 500; ++run) {
    std::string source;
    std::string closing;  // of the groups still open, innermost last
    // Drawn once per run: either each atom is followed by a space or none is. Without spaces
    // neighbours may fuse, as "-" and ">" into `->`, which is fine because the comparison starts
    // from the lexed tokens, not from the atoms.
    const std::string_view gap = random() % 2 == 0 ? " " : "";
    const std::size_t length = 1 + random() % 60;
    for (std::size_t n = 0; n < length; ++n) {
      const std::string_view atom = kAtoms[random() % std::size(kAtoms)];
      if (atom == "}") {
        // With no group open the atom is dropped, though it still counts towards length.
        if (closing.empty()) continue;
        // After "(" and "[", closing is ")]", so a "}" atom writes "]" and leaves ")" for later.
        source += closing.back();
        closing.pop_back();
      } else {
        source += atom;
        if (atom == "{" || atom == "(" || atom == "[") closing += atom == "{" ? '}' : atom == "(" ? ')' : ']';
      }
      source += gap;
    }
    // Innermost first, hence the reverse order: a closing of "})" is appended as ")}".
    source.append(closing.rbegin(), closing.rend());
    const LexedSource lexed_source = lex(source);
    if (lexed_source.error) continue;  // a `'` can start a character literal that never ends
    // The helper's messages show only the printed text; this adds the source it came from.
    SCOPED_TRACE(source);
    expect_relexes_the_same(lexed_source.tokens);
  }
}

TEST(PrintSource, KeepsEveryTokenOfEveryMacroOutput) {
  const struct {
    std::string_view macro;
    std::string_view item;
  } uses[] = {
      {"EnumDisplay", "enum Dir { North, South }"},
      {"EnumFromStr", "enum Dir { North, South }"},
      {"EnumAll", "enum Dir { North, South }"},
      {"CustomValueEnum", "enum Mode { Fast, #[value_enum(skip)] Slow }"},
      {"MatchEachVariantMacro", "enum Example { VariantA(u16), VariantB(u32) }"},
      {"ConfigDisplay", "struct C<'a, T> { #[cfg_display(debug_fmt, indent_nested)] a: Option<T>, b: &'a str }"},
      {"PartialClone", "enum Slot { Idle, Pair(u8, #[partial_clone(default)] Vec<u16>), Record { a: u8 } }"},
      {"FakeEncode", "struct S<'a, T: Clone> where T: Default { a: &'a T }"},
      {"FakeDecode", "struct S<'a, T: Clone> where T: Default { a: &'a T }"},
      {"deserialize_default_on_error", "#[derive(Default)] pub struct Settings { #[cfg(unix)] pub scale: f32 }"},
  };
  for (const auto& use : uses) {
    const LexedSource input = lexed(use.item);
    // The lookup result is dereferenced directly, so each name in the table must be one the
    // registry knows.
    const Expansion expansion = run_macro(*find_macro(use.macro), input.tokens);
    // Unlike the ASSERT in the helper, this one ends the whole test, so the macros after a
    // panicking one are not tried.
    ASSERT_FALSE(expansion.panic) << use.macro << ": " << *expansion.panic;
    expect_relexes_the_same(expansion.output);
  }
}

// Compared as exact text, since the round trip can't hold here: the joint `/` is printed with a
// space after it and would lex again as alone.
TEST(PrintSource, KeepsApartWhatWouldRunTogether) {
  // Streams a macro could build that no source lexes to.
  TokenStream s;
  s.push_punct(':');
  s.push_punct(':');  // `: :`, not `::`
  // Joint asks for no gap, but `//` would turn the rest of the line into a comment, so the space
  // wins.
  s.push_punct('/', Spacing::Joint);
  s.push_punct('/');  // not a comment
  s.push_ident("r");
  s.push_punct('#');  // not a raw identifier
  s.push_ident("x");
  s.push_ident("b");
  s.push_literal("'x'");  // not a byte literal
  s.push_literal("1");
  s.push_ident("u8");  // not a suffix
  // One space before the dot is enough, giving `1 .5`: Rust has no float literal that starts with
  // a dot, so `.5` stays two tokens.
  s.push_literal("1");
  s.push_punct('.');
  s.push_literal("5");  // not a float
  s.push_punct('-');
  s.push_punct('>');  // not an arrow
  EXPECT_EQ(print_source(s), ": : / / r # x b 'x' 1 u8 1 .5 - >\n");
}

TEST(PrintSource, LaysOutBracesStatementsAndLists) {
  const LexedSource source = lexed(
      "#[derive(X)] enum E { A, B } impl E { fn f<A, B>(&self) -> u8 where A: B, { let c = |x, y| x; "
      "match self { Self::A => { 1 }, _ => 2, } } fn g() {} }");
  // Commas break lines directly inside the enum and match braces, but not in `<A, B>`, the
  // closure's parameters or the where clause. A blank line separates the two top-level items, not
  // the two functions, and an empty body stays `{}`. No comma is added after `B`, as that would be
  // a new token.
  EXPECT_EQ(print_source(source.tokens),
            "#[derive(X)]\n"
            "enum E {\n"
            "    A,\n"
            "    B\n"
            "}\n"
            "\n"
            "impl E {\n"
            "    fn f<A, B>(&self) -> u8 where A: B, {\n"
            "        let c = |x, y| x;\n"
            "        match self {\n"
            "            Self::A => {\n"
            "                1\n"
            "            },\n"
            "            _ => 2,\n"
            "        }\n"
            "    }\n"
            "    fn g() {}\n"
            "}\n");
}

TEST(PrintTokenList, ShowsKindTextSpacingAndOrigin) {
  // `'x` has no closing quote, so it is a lifetime and lists as two rows, a joint `'` and the
  // identifier.
  const LexedSource source = lexed("a::b\n  ('x, \"s\\n\")");
  TokenStream tokens = source.tokens;
  tokens.push_ident("made");  // call-site span
  // Lines and columns count from 1, and `-` fills the spacing column for anything but punctuation.
  // The close row repeats 2:3, the place of its opening parenthesis, although `)` itself stands at
  // column 13. The literal keeps its escape as written, so its row stays on one line.
  EXPECT_EQ(print_token_list(tokens, source.locations),
            "ident\ta\t-\t1:1\n"
            "punct\t:\tjoint\t1:2\n"
            "punct\t:\talone\t1:3\n"
            "ident\tb\t-\t1:4\n"
            "open\t(\t-\t2:3\n"
            "punct\t'\tjoint\t2:4\n"
            "ident\tx\t-\t2:5\n"
            "punct\t,\talone\t2:6\n"
            "literal\t\"s\\n\"\t-\t2:8\n"
            "close\t)\t-\t2:3\n"
            "ident\tmade\t-\tcall-site\n");
}

}  // namespace
}  // namespace talvex::tools::testing
