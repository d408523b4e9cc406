/*
 * Checks how a template string and its bound values become tokens: what each kind of value turns
 * into, which spans and spacing the tokens get, how repetitions run and which mistakes panic. Most
 * tests use quote, which takes template and values in one call; one also expands a Template object
 * several times into the same stream. Results are compared as text where that is enough, and token
 * by token for literal forms, spacing and spans, which the text does not fully show.
 */
#include "model/quote.hpp"

#include <functional>
#include <string>
#include <vector>

#include "model/errors.hpp"
#include "model/item.hpp"
#include "support.hpp"

namespace talvex::testing {
namespace {

// Returns the message of the MacroPanic that f throws, or an empty string when f returns normally.
// The messages expected in this file are not empty, so a missing panic fails the comparison. Other
// exceptions pass through to the test framework.
std::string panic_message(const std::function<void()>& f) {
  try {
    f();
  } catch (const MacroPanic& panic) {
    return panic.message();
  }
  return "";
}

// ---- interpolation ---------------------------------------------------------

TEST(Quote, TextBecomesOneEscapedStringLiteral) {
  // The empty string must still give one literal token, not none. The last case is a letter of two
  // bytes in UTF-8.
  const std::string cases[] = {"plain", "a \"quoted\" word", "back\\slash", "two\nlines", "", "\xC3\xA9"};
  for (const std::string& value : cases) {
    const TokenStream out = quote("#s", {{"s", value}});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, TokenKind::Literal);
    EXPECT_EQ(out[0].literal_form, LiteralForm::String);
    // The token holds the plain value, without quotes or escapes. They are added only when the
    // token is printed, as the comparison after the loop shows.
    EXPECT_EQ(out.text(0), value);
    EXPECT_TRUE(out[0].span.is_call_site());
  }
  EXPECT_EQ(to_string(quote("#s", {{"s", std::string("a \"b\" \\ c\nd")}})), R"("a \"b\" \\ c\nd")");
  const std::string_view view = "view";
  EXPECT_EQ(to_string(quote("#s", {{"s", view}})), R"("view")");
}

// How the value is bound decides the result: the text of a raw identifier, given as a string,
// becomes a literal of all seven bytes, while the Ident itself becomes an identifier. name() is
// the spelling without `r#`, text the one with it.
TEST(Quote, RawIdentifierTextKeepsItsPrefix) {
  const Ident raw = format_ident("r#match");
  EXPECT_TRUE(raw.is_raw());
  EXPECT_EQ(raw.name(), "match");
  const TokenStream out = quote("#s", {{"s", raw.text}});
  EXPECT_EQ(out.text(0), "r#match");
  EXPECT_EQ(out.text(0).size(), 7u);
  EXPECT_EQ(to_string(quote("#i", {{"i", raw}})), "r#match");
}

TEST(Quote, CountsAndTupleIndices) {
  EXPECT_EQ(to_string(quote("[#n, #z]", {{"n", std::size_t{3}}, {"z", std::size_t{0}}})),
            canonical("[3usize, 0usize]"));
  // A size_t prints with its suffix, as in 3usize, but a TupleIndex must print bare, because Rust
  // takes no suffix after the dot.
  const TokenStream out = quote("self.#i", {{"i", TupleIndex{0}}});
  EXPECT_EQ(to_string(out), "self . 0");
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[2].literal_form, LiteralForm::UsizeUnsuffixed);
  EXPECT_TRUE(out[2].span.is_call_site());
  EXPECT_EQ(to_string(quote("#i", {{"i", TupleIndex{12}}})), "12");
  // The largest 64-bit value, 2^64 - 1, must not be cut or turn negative. The token's text is
  // digits only; the usize suffix lives in literal_form and appears on printing.
  const TokenStream count = quote("#n", {{"n", std::size_t{18446744073709551615u}}});
  EXPECT_EQ(count.text(0), "18446744073709551615");
  EXPECT_EQ(count[0].literal_form, LiteralForm::UsizeSuffixed);
}

TEST(Quote, InterpolatedTokensKeepTheirSpans) {
  const TokenStream input = tokens_of("#[doc = \"x\"] struct S<T>(Vec<T>);");
  const ParseResult<ItemInput> parsed = parse_item(input);
  const ItemInput& item = std::get<ItemInput>(parsed);
  const TypeDecl& ty = item.data.fields.fields.at(0).ty;
  const TokenStream out = quote("#attr impl #name { fn f(x: #ty) -> #ty {} }",
                                {{"attr", item.attrs.at(0)}, {"name", item.name}, {"ty", ty}});
  EXPECT_EQ(to_string(out), canonical("#[doc = \"x\"] impl S { fn f(x: Vec<T>) -> Vec<T> {} }"));
  // Input tokens keep their spans, template tokens get the call site.
  std::vector<bool> from_input;
  // True marks a token that came from the input, false one that the template supplied. The
  // expected list has an entry for each token, so `->` takes two.
  for (const Token& t : out.tokens()) from_input.push_back(!t.span.is_call_site());
  const std::vector<bool> expected = {
      true,  true,  true,  true,  true,  true,                    // #[doc = "x"]
      false, true,  false,                                        // impl S {
      false, false, false, false, false, true, true, true, true,  // fn f ( x : Vec < T >
      false, false, false,                                        // ) ->
      true,  true,  true,  true,                                  // Vec < T >
      false, false, false,                                        // { } }
  };
  EXPECT_EQ(from_input, expected) << to_string(out);
  // Six attribute tokens and `impl` come first, so index 7 is the name S. It must have the very
  // span of the input token, not just some span other than the call site.
  EXPECT_EQ(out[7].span, item.name.span);
}

TEST(Quote, TokenStreamsAndRangesGoInUnchanged) {
  const TokenStream arm = quote("Self::A => 1,");
  const TokenStream input = tokens_of("a :: b");
  // The end of a range is exclusive and `::` is two tokens, so 0 to 4 covers the whole of `a ::
  // b`.
  EXPECT_EQ(to_string(quote("match x { #arm #range }", {{"arm", arm}, {"range", TokenRange{&input, 0, 4}}})),
            canonical("match x { Self::A => 1, a :: b }"));
  EXPECT_EQ(to_string(quote("[#empty]", {{"empty", TokenStream()}})), canonical("[]"));
}

// A range carries its texts along whether it starts at a delimiter, a text
// or inside a group, into a stream that already holds texts of its own.
TEST(Quote, RangesFromAnywhereKeepTheirTexts) {
  // Token indices: x 0, ( 1, y 2, "z" 3, ) 4, w 5, ( 6, ) 7, v 8.
  const TokenStream input = tokens_of("x ( y \"z\" ) w () v");
  struct Case {
    std::uint32_t begin, end;
    const char* expected;
  };
  // The range 4 to 8 starts with a closing delimiter whose opening one lies outside it, and append
  // must still carry it over.
  for (const Case& c : {Case{1, 5, "pre ( y \"z\" )"}, Case{2, 4, "pre y \"z\""}, Case{4, 8, "pre ) w ()"},
                        Case{6, 8, "pre ()"}, Case{5, 9, "pre w () v"}}) {
    TokenStream out = tokens_of("pre");
    out.append(TokenRange{&input, c.begin, c.end});
    EXPECT_EQ(to_string(out), c.expected) << c.begin << ".." << c.end;
    // A token pushed after the range must find its own text, which shows that the appended texts
    // left the stream's storage consistent.
    out.push_ident("post");
    EXPECT_EQ(out.text(out.size() - 1), "post");
  }
}

// The raw prefix has rules of its own: `_` and `Self` are fine plain, but `r#_`, `r#self` and
// `r#crate` are refused. Letters outside ASCII pass, while an arrow, an emoji or a byte that is
// not UTF-8 does not.
TEST(Quote, FormatIdentChecksItsText) {
  for (const std::string_view valid : {"x", "_", "_x1", "r#match", "r#type", "\xC3\xA9t\xC3\xA9", "Self"}) {
    const Ident ident = format_ident(valid);
    EXPECT_EQ(ident.text, valid);
    EXPECT_TRUE(ident.span.is_call_site());
  }
  for (const std::string_view invalid : {"", "1x", "a b", "a-b", "r#", "r#_", "r#self", "r#crate", "a::b", "'a",
                                         "\xE2\x86\x92", "x\xF0\x9F\x98\x80", "\xFF"}) {
    EXPECT_EQ(panic_message([&] { format_ident(invalid); }), concat(debug_quoted(invalid), " is not a valid Ident"))
        << invalid;
  }
}

// ---- spacing -----------------------------------------------------------------

TEST(Quote, TemplatePunctuationGetsOperatorSpacing) {
  // Each character of an operator is its own token, Joint when the operator goes on and Alone at
  // its end. The loop marks Joint with `~`, so `::` reads `:~ :`. The quote of `'_` is Joint too,
  // which ties it to the name after it.
  const TokenStream out = quote("a::b -> c => d >> e , ; : . ! & = < > # ? | _ '_");
  std::string got;
  for (const Token& t : out.tokens()) {
    if (!got.empty()) got += ' ';
    got += out.text(t);
    if (t.kind == TokenKind::Punct && t.spacing == Spacing::Joint) got += '~';
  }
  EXPECT_EQ(got, "a :~ : b -~ > c =~ > d >~ > e , ; : . ! & = < > # ? | _ '~ _");
  for (const Token& t : out.tokens()) EXPECT_TRUE(t.span.is_call_site());
  // The stream ends in `_`, `'`, `_`, so this is the free-standing underscore, an Ident and not
  // punctuation.
  EXPECT_EQ(out[out.size() - 3].kind, TokenKind::Ident);  // `_`
}

// ---- repetitions ---------------------------------------------------------------

TEST(Quote, Repetitions) {
  // The lists n and s advance together, one element of each per round. ty is a single value and is
  // repeated in every round, and the empty list gives no rounds, so not even a separator is left.
  const std::vector<Ident> names = {format_ident("x"), format_ident("y")};
  const std::vector<std::string> texts = {"X", "Y"};
  const std::vector<Ident> none;
  const Ident ty = format_ident("T");
  struct Case {
    std::string_view tpl;
    std::string_view out;
  };
  const Case cases[] = {
      {"#( #n , )*", "x , y ,"},
      {"#( #n ),*", "x , y"},
      {"#( #n )*", "x y"},
      {"[ #( #n => #s, )* ]", "[x => \"X\" , y => \"Y\" ,]"},
      {"#( #n: #ty ),*", "x : T , y : T"},
      {"a #( { #n } )* b", "a {x} {y} b"},
      {"#( #e , )* end", "end"},
      {"#( #e ),* end", "end"},
  };
  for (const Case& c : cases) {
    // Every case gets all four bindings though it names only some, so an unused binding must not
    // be an error.
    EXPECT_EQ(to_string(quote(c.tpl, {{"n", names}, {"s", texts}, {"ty", ty}, {"e", none}})), canonical(c.out))
        << c.tpl;
  }
  // A template lexed once serves every element.
  const Template arm("Self::#v => #s,");
  TokenStream arms;
  // Each call appends to arms, so the first round adds the x arm and the second the y arm.
  for (std::size_t i = 0; i < names.size(); ++i) arm.expand_into(arms, {{"v", names[i]}, {"s", texts[i]}});
  EXPECT_EQ(to_string(arms), canonical("Self::x => \"X\", Self::y => \"Y\","));
}

// A repetition takes its count from its lists, so it needs at least one and all must have the same
// length. The last template names an unbound x as well, but the unclosed delimiter is what gets
// reported.
TEST(Quote, TemplateMistakesArePanics) {
  const std::vector<Ident> two = {format_ident("a"), format_ident("b")};
  const std::vector<Ident> one = {format_ident("c")};
  const Ident single = format_ident("s");
  struct Case {
    std::string_view tpl;
    std::string_view message;
  };
  const Case cases[] = {
      {"#missing", "template names `#missing` but no value is bound to it"},
      {"#two", "template list `#two` used outside a repetition"},
      {"#( #two #one )*", "template repetition over lists of different lengths"},
      {"#( #single )*", "template repetition names no list"},
      {"#( #two )", "template repetition must end with `*`"},
      {"#( #two ),", "template repetition must end with `*`"},
      {"#( #( #two )* )*", "template repetitions do not nest"},
      {"( #x", "malformed template at 1:1: unclosed delimiter"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(panic_message([&] {
                quote(c.tpl, {{"two", two}, {"one", one}, {"single", single}});
              }),
              c.message)
        << c.tpl;
  }
}

}  // namespace
}  // namespace talvex::testing
