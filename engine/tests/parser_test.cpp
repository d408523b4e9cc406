/*
 * Exercises the item parser from source text to model: source is lexed to a token stream, parsed
 * to a variant of model or error, and the model's token ranges are turned back to text and
 * compared with the expected spelling. The groups go from whole structs, enums and unions to
 * attributes, visibility, generics, types and discriminants, then to malformed, very deep and
 * mutated input, the separate struct entry point and the printed form of errors. Since the model
 * refers to its tokens, a test keeps the stream alive as long as it reads the result.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "model/errors.hpp"
#include "model/generics.hpp"
#include "model/item.hpp"
#include "model/keywords.hpp"
#include "support.hpp"

namespace talvex::testing {
namespace {

// The model points into its token stream, so both live here, in place.
struct Parsed {
  // Lexes first, then parses the member stream rather than a temporary, so that the ranges in the
  // result refer to tokens that live as long as the object.
  explicit Parsed(std::string_view source) : tokens(tokens_of(source)), result(parse_item(tokens)) {}
  // A copied result would still refer to the token stream of the object it was copied from, so
  // copying is ruled out.
  Parsed(const Parsed&) = delete;
  Parsed& operator=(const Parsed&) = delete;

  bool ok() const { return std::holds_alternative<ItemInput>(result); }
  // Throws std::bad_variant_access when the parse failed, which is why the tests assert ok()
  // before they call it.
  const ItemInput& item() const { return std::get<ItemInput>(result); }
  // Gives the first message only, and an empty string when the parse succeeded. Comparing with ""
  // therefore tells success from failure, and at(0) throws if an error carries no message at all.
  std::string error() const {
    const auto* e = std::get_if<ParseError>(&result);
    return e == nullptr ? std::string() : e->messages.at(0);
  }

  // Has to stay declared before result: members are initialised in declaration order, and the
  // parse that fills result reads this stream.
  const TokenStream tokens;
  const ParseResult<ItemInput> result;
};

// The temporary lives until the end of the return statement and the message comes back as its own
// string, so nothing refers to the tokens once they are gone.
std::string error_of(std::string_view source) { return Parsed(source).error(); }

std::string text(TokenRange range) { return to_string(range); }

// ---- whole items -----------------------------------------------------------

// Every keyword is one, first and last of each letter included, and nothing
// that differs from one by a letter, its length or its case.
TEST(Keywords, EveryKeywordAndNothingNearOne) {
  // The keyword itself is streamed into each expectation, since the line number of a failure
  // inside the loop would not tell which entry failed.
  for (const std::string_view keyword :
       {"Self",   "abstract", "as",   "async",   "await",  "become", "box",   "break", "const",    "continue", "crate",
        "do",     "dyn",      "else", "enum",    "extern", "false",  "final", "fn",    "for",      "if",       "impl",
        "in",     "let",      "loop", "macro",   "match",  "mod",    "move",  "mut",   "override", "priv",     "pub",
        "ref",    "return",   "self", "static",  "struct", "super",  "trait", "true",  "try",      "type",     "typeof",
        "unsafe", "unsized",  "use",  "virtual", "where",  "while",  "yield"}) {
    EXPECT_TRUE(is_keyword(keyword)) << keyword;
  }
  // The near misses each test a different slip: "asy" and "crat" are cut short, "Selfs" and
  // "yields" run on, "yielt" has the right length but a wrong last letter, "SELF" and "Abstract"
  // differ in case, and "zz" sorts after the last keyword. The empty string must be answered too,
  // without reading a first letter.
  for (const std::string_view name : {"", "a", "S", "self_", "Selfs", "SELF", "Abstract", "asy", "yields", "yielt",
                                      "zz", "unsafety", "continue_", "crat", "x", "Variant0", "__"}) {
    EXPECT_FALSE(is_keyword(name)) << name;
  }
}

// All of these have no fields, so only the kind tells them apart: `;` gives Unit, `{}` gives Named
// and `()` gives Unnamed. A where clause must not blur that, although it comes before the `;` of a
// unit struct and after the parentheses of a tuple struct.
TEST(ItemParser, EmptyBodiesKeepTheirKind) {
  struct Case {
    std::string_view source;
    FieldsKind kind;
  };
  for (const Case& c : {Case{"struct S;", FieldsKind::Unit}, Case{"struct S {}", FieldsKind::Named},
                        Case{"struct S();", FieldsKind::Unnamed}, Case{"struct S<T> where T: Copy;", FieldsKind::Unit},
                        Case{"struct S<T>() where T: Copy;", FieldsKind::Unnamed}}) {
    const Parsed p(c.source);
    // Asserts rather than expects, because item() throws on a failed parse. The message shows the
    // source and the parser's own error.
    ASSERT_TRUE(p.ok()) << c.source << ": " << p.error();
    EXPECT_EQ(p.item().data.kind, ItemKind::Struct);
    EXPECT_EQ(p.item().data.fields.kind, c.kind) << c.source;
    EXPECT_TRUE(p.item().data.fields.empty()) << c.source;
  }
  const Parsed empty_enum("enum E {}");
  ASSERT_TRUE(empty_enum.ok());
  EXPECT_EQ(empty_enum.item().data.kind, ItemKind::Enum);
  EXPECT_TRUE(empty_enum.item().data.variants.empty());
}

TEST(ItemParser, ReadsNamesFieldsAndVariants) {
  // The `>>` in `Vec<Vec<u8>>` has to close two argument lists, and the comma after the last field
  // must not produce a third field.
  const Parsed s("#[derive(X)] pub struct Point<T> { pub x: T, r#type: Vec<Vec<u8>>, }");
  ASSERT_TRUE(s.ok()) << s.error();
  const ItemInput& item = s.item();
  EXPECT_EQ(item.name.text, "Point");
  EXPECT_EQ(text(item.vis), "pub");
  // Stops the test on a wrong count, since the indexing below is unchecked.
  ASSERT_EQ(item.data.fields.fields.size(), 2u);
  const FieldDecl& x = item.data.fields.fields[0];
  EXPECT_EQ(x.name->text, "x");
  EXPECT_EQ(text(x.vis), "pub");
  EXPECT_EQ(text(x.ty.tokens), "T");
  const FieldDecl& ty = item.data.fields.fields[1];
  // A raw identifier keeps its `r#` prefix in the text, and is_raw() reports it as well.
  EXPECT_EQ(ty.name->text, "r#type");
  EXPECT_TRUE(ty.name->is_raw());
  EXPECT_TRUE(ty.vis.empty());
  EXPECT_EQ(text(ty.ty.tokens), canonical("Vec<Vec<u8>>"));
  // Names keep the span of their input token.
  EXPECT_EQ(item.name.span, s.tokens[9].span);

  // One variant for each shape: unit, tuple, braced, with a discriminant, and with an attribute in
  // front.
  const Parsed e("enum E { A, B(u8, pub String), C { x: u8 }, D = 4, #[default] F }");
  ASSERT_TRUE(e.ok()) << e.error();
  const std::vector<VariantDecl>& v = e.item().data.variants;
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(v[0].fields.kind, FieldsKind::Unit);
  EXPECT_EQ(v[1].fields.kind, FieldsKind::Unnamed);
  ASSERT_EQ(v[1].fields.fields.size(), 2u);
  // Tuple fields have no name, so the optional is empty here, while the visibility next to it is
  // still recorded for each field.
  EXPECT_FALSE(v[1].fields.fields[0].name);
  EXPECT_EQ(text(v[1].fields.fields[1].vis), "pub");
  EXPECT_EQ(v[2].fields.kind, FieldsKind::Named);
  // The range holds the expression alone, without the `=` before it.
  EXPECT_EQ(text(*v[3].discriminant), "4");
  EXPECT_FALSE(v[2].discriminant);
  ASSERT_EQ(v[4].attrs.size(), 1u);
  EXPECT_TRUE(v[4].attrs[0].is("default"));
}

TEST(ItemParser, Unions) {
  // A bound in the parameter list and a where clause are both present, and a union's fields are
  // stored like those of a braced struct.
  const Parsed u("union U<T: Copy> where T: Clone { a: u8, b: T }");
  ASSERT_TRUE(u.ok()) << u.error();
  EXPECT_EQ(u.item().data.kind, ItemKind::Union);
  EXPECT_EQ(u.item().data.fields.kind, FieldsKind::Named);
  EXPECT_EQ(u.item().data.fields.fields.size(), 2u);
  EXPECT_TRUE(u.item().generics.where_clause);
  // `union` is a keyword only in front of the item's name.
  EXPECT_EQ(error_of("union { a: u8 }"), "expected one of: `struct`, `enum`, `union`");
  EXPECT_EQ(error_of("union"), "expected one of: `struct`, `enum`, `union`");
  // Once a name follows, `union` is settled as the keyword, so the complaint is about the missing
  // body and no longer about the kind of item.
  EXPECT_EQ(error_of("union U;"), "expected `{`");
  EXPECT_TRUE(Parsed("struct union;").ok());
  EXPECT_TRUE(Parsed("struct S { union: u8 }").ok());
}

// A complete item must use up the whole stream. The semicolon after `struct S {}` is surplus
// because a braced struct takes none, and in `struct S(u8); ;` the second one is.
TEST(ItemParser, TokensAfterTheItemAreAnError) {
  for (const std::string_view source :
       {"struct S; x", "struct S {} ;", "enum E { A } enum F {}", "struct S(u8); ;", "union U { a: u8 } 1"}) {
    EXPECT_EQ(error_of(source), "unexpected token") << source;
  }
}

// ---- attributes and visibility ----------------------------------------------

TEST(ItemParser, AttributesInEveryForm) {
  const Parsed p(
      "/// doc\n#[a] #[b::c(1, 2)] #[d[x]] #[e{y}] #[f = \"v\"] #[::g] #[h::i = 1 + 2] #[unsafe(no_mangle)] "
      "struct S;");
  ASSERT_TRUE(p.ok()) << p.error();
  const std::vector<AttributeDecl>& a = p.item().attrs;
  // Must stop the test when it fails: the loop below runs to the size of a and uses the same index
  // in expected, which has nine rows.
  ASSERT_EQ(a.size(), 9u);
  // The arguments are what stands inside the delimiters or after the `=`, without either. The
  // segments count only the path's identifiers, so `b::c` has 2 and `::g` has 1, its leading
  // colons being recorded apart.
  struct Expect {
    std::string_view tokens;
    AttrArgs args;
    std::string_view arguments;
    std::size_t segments;
  };
  // The doc comment is the first attribute: `/// doc` arrives as a name and value pair, and the
  // space after the slashes stays in the string. `unsafe(no_mangle)` is read as an ordinary list
  // whose path is `unsafe`.
  const Expect expected[] = {
      {"#[doc = \" doc\"]", AttrArgs::NameValue, "\" doc\"", 1},
      {"#[a]", AttrArgs::Path, "", 1},
      {"#[b::c(1, 2)]", AttrArgs::List, "1, 2", 2},
      {"#[d[x]]", AttrArgs::List, "x", 1},
      {"#[e{y}]", AttrArgs::List, "y", 1},
      {"#[f = \"v\"]", AttrArgs::NameValue, "\"v\"", 1},
      {"#[::g]", AttrArgs::Path, "", 1},
      {"#[h::i = 1 + 2]", AttrArgs::NameValue, "1 + 2", 2},
      {"#[unsafe(no_mangle)]", AttrArgs::List, "no_mangle", 1},
  };
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(text(a[i].tokens), canonical(expected[i].tokens)) << i;
    EXPECT_EQ(a[i].args, expected[i].args) << i;
    EXPECT_EQ(text(a[i].arguments), canonical(expected[i].arguments)) << i;
    EXPECT_EQ(a[i].path.size(), expected[i].segments) << i;
    EXPECT_EQ(a[i].style, AttrStyle::Outer) << i;
  }
  // Path, List and NameValue do not say which brackets were used, so the delimiter of a list is
  // checked separately.
  EXPECT_EQ(a[2].list_delimiter, Delimiter::Parenthesis);
  EXPECT_EQ(a[3].list_delimiter, Delimiter::Bracket);
  EXPECT_EQ(a[4].list_delimiter, Delimiter::Brace);
  // The single-identifier test.
  EXPECT_TRUE(a[0].is("doc"));
  EXPECT_TRUE(a[1].is("a"));
  // is() needs the path to be exactly one identifier. Neither segment of `b::c` matches, and `::g`
  // does not match "g" because of its leading colons.
  EXPECT_FALSE(a[2].is("b"));
  EXPECT_FALSE(a[2].is("c"));
  EXPECT_FALSE(a[6].is("g"));
  EXPECT_TRUE(a[6].leading_colon);

  // These only have to fail; the wording is left open. They cover an empty attribute, a missing
  // value, an unfinished path, a literal in place of a path, and tokens left over after the path
  // or its arguments.
  for (const std::string_view source : {"#[] struct S;", "#[a b] struct S;", "#[a =] struct S;", "#[a::] struct S;",
                                        "#[1] struct S;", "#[a(b) c] struct S;"}) {
    EXPECT_NE(error_of(source), "") << source;
  }
}

TEST(ItemParser, VisibilityForms) {
  struct Case {
    std::string_view source;
    std::string_view vis;
    std::string_view ty;
  };
  // After `pub`, a parenthesis may open a restriction or the field's own type, and its contents
  // decide. `(crate)` alone is a restriction, so in `pub (crate) (u8, u16)` the second group is
  // the type. In `pub (crate::A, u8)` the `crate` goes on as a path, so the group is a tuple and
  // the visibility is a bare `pub`.
  const Case cases[] = {
      {"struct S(u8);", "", "u8"},
      {"struct S(pub u8);", "pub", "u8"},
      {"struct S(pub(crate) u8);", "pub (crate)", "u8"},
      {"struct S(pub(self) u8);", "pub (self)", "u8"},
      {"struct S(pub(super) u8);", "pub (super)", "u8"},
      {"struct S(pub(in a::b) u8);", "pub (in a :: b)", "u8"},
      {"struct S(pub(in crate::a) u8);", "pub (in crate :: a)", "u8"},
      {"struct S(pub(in ::a) u8);", "pub (in :: a)", "u8"},
      // Not a restriction: the parentheses hold the field's tuple type.
      {"struct S(pub (crate::A, u8));", "pub", "(crate :: A , u8)"},
      {"struct S(pub (u8));", "pub", "(u8)"},
      {"struct S(pub (crate) (u8, u16));", "pub (crate)", "(u8 , u16)"},
  };
  for (const Case& c : cases) {
    const Parsed p(c.source);
    ASSERT_TRUE(p.ok()) << c.source << ": " << p.error();
    const FieldDecl& f = p.item().data.fields.fields.at(0);
    EXPECT_EQ(text(f.vis), canonical(c.vis)) << c.source;
    EXPECT_EQ(text(f.ty.tokens), canonical(c.ty)) << c.source;
  }
  // The same restriction in front of an item, where no field type can be confused with it.
  const Parsed item("pub(crate) struct S;");
  ASSERT_TRUE(item.ok());
  EXPECT_EQ(text(item.item().vis), canonical("pub(crate)"));
  // `in` must be followed by a path, and by a complete one: both nothing and a trailing `::` are
  // refused.
  EXPECT_NE(error_of("struct S(pub(in) u8);"), "");
  EXPECT_NE(error_of("struct S(pub(in a::) u8);"), "");
}

// Source in which `$[...]` stands for an invisible group, the way a
// macro_rules expansion hands over `$vis`, `$ty` or `#[$meta]`.
TokenStream with_invisible_groups(std::string_view source) {
  // Marked and ordinary groups are rebuilt in one pass over the lexed tokens. For `$[u8]` the
  // output is an opening token with no delimiter, `u8`, and the matching close; the `$` and the
  // brackets are gone.
  const TokenStream lexed = tokens_of(source);
  TokenStream out;
  // A stack of what open_group returned for the groups still open. The innermost is on top, which
  // is the one that the next closing token ends.
  std::vector<std::size_t> opens;
  for (std::size_t i = 0; i < lexed.size(); ++i) {
    const Token& t = lexed[i];
    // The bound on i + 1 is tested before the next token is read, so a `$` at the very end is
    // simply copied. A `$` in front of anything but `[` is copied as well.
    const bool marked = is_punct(lexed, i, '$') && i + 1 < lexed.size() && lexed[i + 1].kind == TokenKind::Open &&
                        lexed[i + 1].delimiter == Delimiter::Bracket;
    if (marked) {
      opens.push_back(out.open_group(Delimiter::None));
      // Skips the `[` that belongs to the marker. Its `]` needs no special case: it is handled as
      // any closing token and ends the invisible group, which is then on top of the stack.
      ++i;
      continue;
    }
    if (t.kind == TokenKind::Open) {
      opens.push_back(out.open_group(t.delimiter));
    } else if (t.kind == TokenKind::Close) {
      // Closes by the remembered opening and not by the delimiter of t, so a marker's `]` becomes
      // an invisible close. The source must be balanced, as back() and pop_back() need an entry.
      out.close_group(opens.back());
      opens.pop_back();
    } else {
      // Appends a range of exactly one token, from i up to but not including i + 1.
      out.append(TokenRange{&lexed, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i + 1)});
    }
  }
  return out;
}

// Groups without delimiters may wrap a visibility, a type, a bound or the inside of an attribute,
// may be empty, and may be nested. The parser has to look through them, while a field type wrapped
// in one is still reported with the form Group.
TEST(ItemParser, LooksIntoInvisibleGroupsFromMacroRules) {
  struct Case {
    std::string_view source;
    std::string_view vis;
    TypeForm first_field;
  };
  const Case cases[] = {
      {"$[] struct S { $[pub] a: u8, $[] b: $[u8] }", "", TypeForm::Path},
      {"$[pub(crate)] struct S { $[pub(super)] a: $[Vec<u8>] }", "pub(crate)", TypeForm::Group},
      {"#[$[derive(X)]] #[$[doc = \"d\"]] $[pub] struct S($[pub] $[(u8, u16)]);", "pub", TypeForm::Group},
      {"$[$[pub]] enum E { A }", "pub", TypeForm::Path},
      {"struct S<T: $[Clone] + $[Send]>(T) where T: $[Copy];", "", TypeForm::Path},
  };
  for (const Case& c : cases) {
    // Parsed would lex the source itself and so cannot be used. The stream is a named local
    // because the result refers to it.
    const TokenStream tokens = with_invisible_groups(c.source);
    const ParseResult<ItemInput> result = parse_item(tokens);
    // The streamed part is evaluated only if the assertion fails, so std::get finds an error
    // there.
    ASSERT_TRUE(std::holds_alternative<ItemInput>(result)) << c.source << ": " << std::get<ParseError>(result).debug();
    const ItemInput& item = std::get<ItemInput>(result);
    // The visibility is the whole group, as written.
    std::string vis;
    // Spells the range without the invisible groups, adding back only parentheses: `$[pub(crate)]`
    // gives "pub(crate)", and both `$[$[pub]]` and a plain `pub` give "pub". An empty `$[]` gives
    // an empty string.
    for (std::uint32_t i = item.vis.begin; i < item.vis.end; ++i) {
      if (tokens[i].kind != TokenKind::Open && tokens[i].kind != TokenKind::Close) vis += tokens.text(i);
      if (tokens[i].kind == TokenKind::Open && tokens[i].delimiter == Delimiter::Parenthesis) vis += '(';
      if (tokens[i].kind == TokenKind::Close && tokens[i].delimiter == Delimiter::Parenthesis) vis += ')';
    }
    EXPECT_EQ(vis, c.vis) << c.source;
    // An enum keeps its fields in its variants, so at(0) would throw here. The form given in the
    // enum's row is not read.
    if (item.data.kind != ItemKind::Enum) {
      EXPECT_EQ(item.data.fields.fields.at(0).ty.form, c.first_field) << c.source;
    }
  }
  const TokenStream tokens = with_invisible_groups("#[$[derive(X)]] #[$[doc = \"d\"]] struct S;");
  const ParseResult<ItemInput> result = parse_item(tokens);
  ASSERT_TRUE(std::holds_alternative<ItemInput>(result));
  const std::vector<AttributeDecl>& attrs = std::get<ItemInput>(result).attrs;
  EXPECT_TRUE(attrs.at(0).is("derive"));
  EXPECT_EQ(attrs.at(0).args, AttrArgs::List);
  // The arguments are found inside the invisible group exactly as they would be in a plain
  // `#[derive(X)]`.
  EXPECT_EQ(to_string(attrs.at(0).arguments), "X");
  EXPECT_TRUE(attrs.at(1).is("doc"));
  EXPECT_EQ(attrs.at(1).args, AttrArgs::NameValue);
  // An invisible group that holds a type is no visibility.
  const TokenStream ty = with_invisible_groups("struct S($[u8]);");
  EXPECT_TRUE(std::holds_alternative<ItemInput>(parse_item(ty)));
}

// ---- generics and where clauses ----------------------------------------------

TEST(ItemParser, GenericParameterForms) {
  struct Case {
    std::string_view params;
    std::vector<GenericParamKind> kinds;
  };
  using K = GenericParamKind;
  // Among the edges are the empty list, trailing commas and trailing `+`, a colon with no bounds,
  // and a lifetime declared after a type. In `<T: Iterator<Item = Vec<u8>>>` the three closing
  // signs end the `Vec`, the `Iterator` and the parameter list in turn.
  const Case cases[] = {
      {"<>", {}},
      {"<T,>", {K::Type}},
      {"<'a: 'b + 'c, 'b, 'c: 'static +>", {K::Lifetime, K::Lifetime, K::Lifetime}},
      {"<T: ?Sized>", {K::Type}},
      {"<T: ?Sized + Clone + 'a, 'a>", {K::Type, K::Lifetime}},
      {"<F: for<'a> Fn(&'a u8) -> u8>", {K::Type}},
      {"<F: FnMut() + Send>", {K::Type}},
      {"<T = u8, U: Clone = Vec<T>>", {K::Type, K::Type}},
      {"<T: Iterator<Item = Vec<u8>>>", {K::Type}},
      {"<T: Tr<N = 3>, U: Tr<Assoc<'a> = &'a u8>>", {K::Type, K::Type}},
      {"<T: (Clone) + Send, U: ~const Tr, V: [const] Tr>", {K::Type, K::Type, K::Type}},
      {"<T: 'static + Clone +>", {K::Type}},
      {"<T:>", {K::Type}},
      {"<const N: usize>", {K::Const}},
      {"<const N: usize = 3>", {K::Const}},
      {"<const N: i32 = -1>", {K::Const}},
      {"<const N: usize = { 3 + 1 }>", {K::Const}},
      {"<const N: usize = M>", {K::Const}},
      {"<const B: bool = true>", {K::Const}},
      {"<#[cfg(x)] T, #[a] #[b] 'a, #[c] const N: u8>", {K::Type, K::Lifetime, K::Const}},
  };
  for (const Case& c : cases) {
    const std::string source = concat("struct S", c.params, ";");
    const Parsed p(source);
    ASSERT_TRUE(p.ok()) << source << ": " << p.error();
    // Comparing whole vectors checks the number and the order of the parameters along with their
    // kinds.
    std::vector<GenericParamKind> kinds;
    for (const GenericParam& param : p.item().generics.params) kinds.push_back(param.kind);
    EXPECT_EQ(kinds, c.kinds) << source;
  }
  // The parts of a parameter are kept apart and without the punctuation that introduces them: the
  // bounds leave out `:`, the default leaves out `=`. The comma is held by the parameter before
  // it, so the last one, which has none, gives an empty range.
  const Parsed p("struct S<#[a] T: Clone + 'x = u8, const N: usize = { 1 }>(T);");
  ASSERT_TRUE(p.ok()) << p.error();
  const GenericParam& t = p.item().generics.params[0];
  EXPECT_EQ(text(t.attrs), canonical("#[a]"));
  EXPECT_EQ(to_string(t.name), "T");
  EXPECT_EQ(to_string(t.bounds), canonical("Clone + 'x"));
  EXPECT_EQ(text(t.default_value), "u8");
  EXPECT_EQ(to_string(t.comma), ",");
  const GenericParam& n = p.item().generics.params[1];
  EXPECT_EQ(text(n.const_type), "usize");
  EXPECT_EQ(text(n.default_value), canonical("{ 1 }"));
  EXPECT_TRUE(n.comma.empty());
}

TEST(ItemParser, WhereClauses) {
  const Parsed p(
      "struct S<'a, T>(&'a T) where T: Default + 'a, for<'b> &'b T: IntoIterator<Item = &'b u8>, 'a: 'static, "
      "Vec<T>: Clone, <T as Tr>::X: Copy, T:,;");
  ASSERT_TRUE(p.ok()) << p.error();
  // The clause is optional, so it may be dereferenced only because this source has one.
  const WhereClause& w = *p.item().generics.where_clause;
  // The commas inside `<...>` do not split predicates, and the final `T:,` is a predicate with no
  // bounds, which makes six. Its comma belongs to it, so all six have one.
  ASSERT_EQ(w.predicates.size(), 6u);
  EXPECT_EQ(text(w.predicates[1].tokens), canonical("for<'b> &'b T: IntoIterator<Item = &'b u8>"));
  EXPECT_EQ(text(w.predicates[5].tokens), canonical("T:"));
  for (const WherePredicate& predicate : w.predicates) EXPECT_EQ(to_string(predicate.comma), ",");

  EXPECT_TRUE(Parsed("enum E<T> where T: Copy { A(T) }").ok());
  EXPECT_TRUE(Parsed("struct S<T> where T: Copy { t: T }").ok());
  // A where clause may be empty. In the next case the return type `u8` has to end at the `{`,
  // which opens the struct's body.
  EXPECT_TRUE(Parsed("struct S<T> where { t: T }").ok());
  EXPECT_TRUE(Parsed("struct S<F> where F: Fn() -> u8 { f: F }").ok());
  // A tuple struct takes its where clause after the fields.
  EXPECT_NE(error_of("struct S<T> where T: Copy, (T);"), "");
}

// ---- types -------------------------------------------------------------------

TEST(ItemParser, EveryTypeForm) {
  struct Case {
    std::string_view type;
    TypeForm form;
    std::string_view first_ident;  // of a path; empty for other forms
  };
  using F = TypeForm;
  // For a qualified path the first identifier comes from the trait and not from the type in front:
  // `<T as Tr>::X` gives `Tr`, and `<T>::X`, which names no trait, gives `X`. A comma decides
  // between `(T)`, a parenthesised type, and `(T,)`, a tuple of one. A macro call such as
  // `a::m![x]` starts like a path but has its own form, and `for<'a> Fn(&'a u8)` is a trait object
  // even without `dyn`.
  const Case cases[] = {
      {"Option<u32>", F::Path, "Option"},
      {"::Option<u32>", F::Path, "Option"},
      {"std::option::Option<u32>", F::Path, "std"},
      {"crate::A", F::Path, "crate"},
      {"Self", F::Path, "Self"},
      {"r#match::X", F::Path, "r#match"},
      {"Vec<Vec<u8>>", F::Path, "Vec"},
      {"HashMap<u8, Vec<Vec<u8>>>", F::Path, "HashMap"},
      {"Iterator<Item = u8>", F::Path, "Iterator"},
      {"Tr<Assoc<'a> = &'a u8, Other: Clone>", F::Path, "Tr"},
      {"A<{ N }, 3, -1, 'a, T, true>", F::Path, "A"},
      {"Box<dyn Fn(u8) -> u8 + Send>", F::Path, "Box"},
      {"a::b::<u8>::C", F::Path, "a"},
      {"Vec::<u8>", F::Path, "Vec"},
      {"<T as Tr>::X", F::Path, "Tr"},
      {"<T>::X", F::Path, "X"},
      {"<Vec<T> as IntoIterator>::Item", F::Path, "IntoIterator"},
      {"<<T as A>::B as C<u8>>::D", F::Path, "C"},
      {"(Option<u32>)", F::Paren, ""},
      {"(T)", F::Paren, ""},
      {"()", F::Tuple, ""},
      {"(T,)", F::Tuple, ""},
      {"(A, B, C)", F::Tuple, ""},
      {"&T", F::Reference, ""},
      {"&'a mut T", F::Reference, ""},
      {"&&T", F::Reference, ""},
      {"&mut &'a [u8]", F::Reference, ""},
      {"*const u8", F::Pointer, ""},
      {"*mut *const u8", F::Pointer, ""},
      {"[u8; 4]", F::Array, ""},
      {"[u8; N * 2]", F::Array, ""},
      {"[[u8; 2]; { N + 1 }]", F::Array, ""},
      {"[u8]", F::Slice, ""},
      {"fn()", F::FnPointer, ""},
      {"fn(u8, &str) -> Vec<u8>", F::FnPointer, ""},
      {"unsafe extern \"C\" fn(x: u8, ...)", F::FnPointer, ""},
      {"extern fn(_: u8) -> !", F::FnPointer, ""},
      {"for<'a> fn(&'a u8) -> &'a u8", F::FnPointer, ""},
      {"dyn A + Send + 'a", F::TraitObject, ""},
      {"dyn for<'a> Fn(&'a u8)", F::TraitObject, ""},
      {"for<'a> Fn(&'a u8)", F::TraitObject, ""},
      {"dyn ::std::any::Any", F::TraitObject, ""},
      {"impl Iterator<Item = u8> + Clone", F::ImplTrait, ""},
      {"impl Fn() -> u8", F::ImplTrait, ""},
      {"m!(a, b)", F::Macro, ""},
      {"a::m![x]", F::Macro, ""},
      {"m! {}", F::Macro, ""},
      {"!", F::Never, ""},
      {"_", F::Infer, ""},
  };
  for (const Case& c : cases) {
    // Each type is tried as the only field of a tuple struct, so it has to end exactly at the
    // closing parenthesis.
    const std::string source = concat("struct S(", c.type, ");");
    const Parsed p(source);
    ASSERT_TRUE(p.ok()) << source << ": " << p.error();
    const TypeDecl& ty = p.item().data.fields.fields.at(0).ty;
    EXPECT_EQ(text(ty.tokens), canonical(c.type)) << c.type;
    EXPECT_EQ(ty.form, c.form) << c.type;
    EXPECT_EQ(ty.is_path(), c.form == F::Path) << c.type;
    const std::optional<Ident> first = ty.path_first_ident();
    // Forms other than a path have no first identifier, and the empty string stands for that.
    EXPECT_EQ(first ? first->text : "", c.first_ident) << c.type;
  }
}

TEST(ItemParser, MalformedTypesAreErrors) {
  // Only failure is asked for here. Besides types that are cut short, the list has some that look
  // whole: `&dyn A + B` needs parentheses around its bounds, `*u8` lacks `const` or `mut`, and
  // `<T>` must be followed by a path.
  for (const std::string_view type :
       {"&dyn A + B", "*u8",          "fn",          "Vec<u8", "[u8; ]",      "[u8; 4; 5]", "<T as>::X",
        "<T>",        "(u8 u16)",     "&",           "impl",   "impl + Send", "struct",     "A<,>",
        "fn(u8 u8)",  "extern \"C\"", "<T as Tr>::", "a::",    "Fn() ->",     "Vec::<u8>::"}) {
    const std::string source = concat("struct S(", type, ");");
    EXPECT_NE(error_of(source), "") << source;
  }
}

TEST(ItemParser, DiscriminantsEndAtTheirComma) {
  struct Case {
    std::string_view source;
    std::vector<std::string_view> discriminants;  // "-" for none
  };
  // A comma ends the discriminant only where it is not part of the expression, which cannot be
  // told by counting angle brackets. In `A = 1 < 2, B = 3 > 2` the signs are comparisons and there
  // are two variants, whereas in `f::<u8, u16>()` they enclose arguments and the comma belongs to
  // them. The commas between closure parameters must be kept inside as well.
  const Case cases[] = {
      {"enum E { A = f::<u8, u16>(), B }", {"f::<u8, u16>()", "-"}},
      {"enum E { A = 1 as isize, B }", {"1 as isize", "-"}},
      {"enum E { A = (1 < 2) as isize, B }", {"(1 < 2) as isize", "-"}},
      {"enum E { A = 1 < 2, B = 3 > 2 }", {"1 < 2", "3 > 2"}},
      {"enum E { A = 1 << 2, B = 8 >> 1, C }", {"1 << 2", "8 >> 1", "-"}},
      {"enum E { A = 1 << 2 << 3, B }", {"1 << 2 << 3", "-"}},
      {"enum E { A = 1 < <T as Tr>::X, B }", {"1 < <T as Tr>::X", "-"}},
      {"enum E { A = -1, B = !0 }", {"-1", "!0"}},
      {"enum E { A = <T as Tr>::X, B }", {"<T as Tr>::X", "-"}},
      {"enum E { A = X::<{ 1 }>::Y as u8 as isize, B }", {"X::<{ 1 }>::Y as u8 as isize", "-"}},
      {"enum E { A = f::<Vec<u8>>(1, 2), B = g::<fn(u8) -> u8, u8>() }",
       {"f::<Vec<u8>>(1, 2)", "g::<fn(u8) -> u8, u8>()"}},
      {"enum E { A = { let a = (1, 2); a.0 }, B }", {"{ let a = (1, 2); a.0 }", "-"}},
      {"enum E { A = |a, b| a, B = |a,| a, C = move |(a, b): (u8, u8)| -> u8 { a } }",
       {"|a, b| a", "|a,| a", "move |(a, b): (u8, u8)| -> u8 { a }"}},
      {"enum E { A = match x { 1 | 2 => 3, _ => { 4 } } }", {"match x { 1 | 2 => 3, _ => { 4 } }"}},
      {"enum E { A = if a < b { 1 } else { 2 }, B }", {"if a < b { 1 } else { 2 }", "-"}},
  };
  for (const Case& c : cases) {
    const Parsed p(c.source);
    ASSERT_TRUE(p.ok()) << c.source << ": " << p.error();
    std::vector<std::string> got;
    std::vector<std::string> expected;
    // Writes one entry for each variant, so a comma taken wrongly shows up as a different number
    // of entries and not just as different text.
    for (const VariantDecl& v : p.item().data.variants) got.push_back(v.discriminant ? text(*v.discriminant) : "-");
    // The marker "-" is passed on as it is, while real expressions are put in the printer's
    // spelling first.
    for (const std::string_view d : c.discriminants) expected.push_back(d == "-" ? "-" : canonical(d));
    EXPECT_EQ(got, expected) << c.source;
  }
  EXPECT_EQ(error_of("enum E { A = , B }"), "expected an expression");
  // The end of a group's contents counts as the end of the input, although a `}` follows in the
  // source. With a comma in that place, as in the case before, the message has no such prefix.
  EXPECT_EQ(error_of("enum E { A = }"), "unexpected end of input, expected an expression");
  EXPECT_EQ(error_of("enum E { A = 1; B }"), "expected `,`");
}

// ---- malformed input -----------------------------------------------------------

TEST(ItemParser, MalformedItemsAreErrorsNotCrashes) {
  struct Case {
    std::string_view source;
    std::string_view message;
  };
  // Messages begin with "unexpected end of input" when no token is left in the group being read,
  // as in `struct S { a }`, and otherwise name only what was expected. In `struct S where T: Copy,
  // (u8);` the parentheses are read as the type of a further predicate, so what is missing is a
  // `:`.
  const Case cases[] = {
      {"", "unexpected end of input, expected one of: `struct`, `enum`, `union`"},
      {"fn f() {}", "expected one of: `struct`, `enum`, `union`"},
      {"struct", "unexpected end of input, expected identifier"},
      {"struct 1;", "expected identifier"},
      {"struct S", "unexpected end of input, expected `where`, `{`, `(` or `;`"},
      {"struct S(u8)", "unexpected end of input, expected `;`"},
      {"struct S<", "unexpected end of input, expected generic parameter"},
      {"struct S<T", "unexpected end of input, expected `,` or `>`"},
      {"struct S<T U>;", "expected `,` or `>`"},
      {"struct S<'a + 'b>;", "expected `,` or `>`"},
      {"struct S<1>;", "expected generic parameter"},
      {"struct S { a }", "unexpected end of input, expected `:`"},
      {"struct S { a: }", "unexpected end of input, expected type"},
      {"struct S { a: u8 b: u8 }", "expected `,`"},
      {"struct S { 1: u8 }", "expected identifier"},
      {"struct S where T: Copy [u8];", "expected `{` or `;`"},
      {"struct S where T: Copy, (u8);", "expected `:`"},
      {"enum E", "unexpected end of input, expected `{`"},
      {"enum E { A(,) }", "expected type"},
      {"enum E { A B }", "expected `,`"},
      {"enum E;", "expected `{`"},
      {"#[a]", "unexpected end of input, expected one of: `struct`, `enum`, `union`"},
      {"#", "expected one of: `struct`, `enum`, `union`"},
      {"pub(in) struct S;", "unexpected end of input, expected identifier"},
      {"struct S<const N>;", "expected `:`"},
      // Within expressions, blocks and patterns.
      {"enum E { A = { let x = 1 x } }", "expected `;`"},
      {"enum E { A = { impl X { a b } 1 } }", "expected `!`"},
      {"enum E { A = { fn f {} 1 } }", "expected `(`"},
      {"enum E { A = { fn f(a b) {} 1 } }", "expected `:`"},
      {"enum E { A = match x { + => 1 } }", "expected pattern"},
      {"enum E { A = match x { (a |) => 1 } }", "unexpected end of input, expected pattern"},
      {"enum E { A = { let A | B = x; 1 } }", "`let` bindings require top-level or-patterns in parentheses"},
      {"enum E { A = { impl X { 1 } 2 } }", "expected item"},
      {"struct S(*u8);", "expected `mut` or `const` keyword in raw pointer type"},
      {"enum E { A = if let x = y && z {} }", "let chains are only allowed in Rust 2024 or later"},
      {"enum E { A = if let x = y || z {} }", "`||` operators are not supported in let chain conditions"},
      {"enum E { A = x.1u8 }", "unexpected token: `1u8`"},
      {"enum E { A = { macro_rules! m; 1 } }", "expected one of `(`, `[` or `{`"},
      {"enum E { A = match x { a != b => 1 } }", "expected `=>`"},
      {"struct S<'fn>;", "lifetimes cannot use keyword names"},
      {"enum E { A = { impl !X {} 1 } }", "inherent impls cannot be negative"},
  };
  // Compares the full wording, so changing a message in the parser means changing it here. An
  // empty result would mean that the source had parsed.
  for (const Case& c : cases) EXPECT_EQ(error_of(c.source), c.message) << c.source;
}

TEST(ItemParser, ErrorsPointAtTheOffendingToken) {
  // The tokens are `struct`, `S`, `{`, `a`, `:`, `u8` and `b`, numbered from 0. The parser wants a
  // comma after the type, so it is the second field's name, number 6, that it points at.
  const Parsed p("struct S { a: u8 b: u8 }");
  const auto& error = std::get<ParseError>(p.result);
  EXPECT_EQ(error.span, p.tokens[6].span);  // `b`
  // At the end of the input there is no token: the call site.
  EXPECT_TRUE(std::get<ParseError>(Parsed("struct").result).span.is_call_site());
}

TEST(ItemParser, DeepNestingParsesWithoutAStackOverflow) {
  // Deep enough that a parser using a stack frame for each level would be expected to run out of
  // stack.
  constexpr std::size_t kDepth = 100000;
  auto repeat = [](std::string_view piece, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += piece;
    return out;
  };
  // One source for each way of nesting: brackets of each kind, prefixes such as `&` and `fn() ->`
  // that nest to the right without closing, qualified paths that nest on the left, bounds,
  // expressions, and raw tokens in macros and attributes.
  const std::string cases[] = {
      concat("struct S(", repeat("(", kDepth), "u8", repeat(")", kDepth), ");"),
      concat("struct S(", repeat("[", kDepth), "u8", repeat("]", kDepth), ");"),
      concat("struct S(", repeat("&", kDepth), "u8);"),
      concat("struct S(", repeat("*const ", kDepth), "u8);"),
      concat("struct S(", repeat("Vec<", kDepth), "u8", repeat(">", kDepth), ");"),
      concat("struct S(", repeat("fn() -> ", kDepth), "u8);"),
      concat("struct S(", repeat("<", kDepth), "T", repeat(">::X", kDepth), ");"),
      concat("struct S<T: ", repeat("for<'a> Fn(", kDepth), repeat(")", kDepth), ">;"),
      concat("struct S<T: ", repeat("Tr<A: ", kDepth), "Clone", repeat(">", kDepth), ">;"),
      concat("struct S(", repeat("dyn Fn(", kDepth), repeat(")", kDepth), ");"),
      concat("enum E { A = ", repeat("(", kDepth), "1", repeat(")", kDepth), " }"),
      concat("enum E { A = ", repeat("{", kDepth), "1", repeat("}", kDepth), " }"),
      concat("enum E { A = m!", repeat("(", kDepth), repeat(")", kDepth), " }"),
      concat("#[a", repeat("(", kDepth), repeat(")", kDepth), "] struct S;"),
  };
  // The temporary is also destroyed here, so taking the deep model apart is exercised along with
  // building it. Only the first 40 characters are printed, as the sources run to hundreds of
  // thousands.
  for (const std::string& source : cases) EXPECT_TRUE(Parsed(source).ok()) << source.substr(0, 40);
  // What the parser recurses into stops at its depth limit.
  EXPECT_EQ(error_of(concat("struct S<T: ", repeat("(", kDepth), "Clone", repeat(")", kDepth), ">;")),
            "nesting too deep: more than 128 levels");
}

// Contents read after the item are checked as those read at once are, with
// the same messages, and a field's type keeps all its tokens however deep.
TEST(ItemParser, DeepContentsAreCheckedAndKeptWhole) {
  // Wraps the given text a hundred times in `Option<(...,)>`. A level adds both an angle bracket
  // and a one-element tuple, so the innermost type lies two hundred levels down.
  auto deep_type = [](std::string inner) {
    for (int i = 0; i < 100; ++i) inner = concat("Option<(", inner, ",)>");
    return inner;
  };
  const std::string parens(100, '('), closing(100, ')');
  const std::string type = deep_type("u8");
  // Puts deep contents in a field and in a discriminant of the same variant, with a plain variant
  // after them to show that reading goes on correctly past both.
  const Parsed p(concat("enum E { A(", type, ") = ", parens, "1", closing, ", B }"));
  ASSERT_TRUE(p.ok()) << p.error();
  const FieldDecl& field = p.item().data.variants.at(0).fields.fields.at(0);
  EXPECT_EQ(to_string(field.ty.tokens), to_string(tokens_of(type)));
  // The form is that of the outermost layer, here the path `Option`, whatever lies inside it.
  EXPECT_TRUE(field.ty.is_path());
  EXPECT_EQ(p.item().data.variants.at(1).name.text, "B");
  EXPECT_EQ(error_of(concat("enum E { A = ", parens, "1 2", closing, " }")), "expected `,`");
  EXPECT_EQ(error_of(concat("struct S(", deep_type("u8 u8"), ");")), "expected `,`");
  // At every depth, whether read at once or later, a group before a `+` holds
  // one type, and an unclosed `<` fails as it does at the top.
  for (std::size_t depth = 1; depth <= 100; ++depth) {
    // Trying each depth from 1 to 100 covers both sides of the point where contents are put off,
    // without the test having to know where that is. At depth 1 the field is `((u8, u8) + Send)`.
    const std::string open(depth, '('), close(depth, ')');
    EXPECT_NE(error_of(concat("struct S(", open, "(u8, u8) + Send", close, ");")), "") << depth;
  }
  std::string unclosed;
  for (int i = 0; i < 40; ++i) unclosed += "Tr<";
  // The expected message is taken from the shallow source, so the test asks for equal treatment at
  // both depths and does not fix the wording.
  EXPECT_EQ(error_of(concat("struct S<T: ", unclosed, "u8>;")), error_of("struct S<T: Tr<u8>;"));
}

TEST(ItemParser, NestedGenericArgumentsParseInLinearTime) {
  // Sixty levels: a parser that tried each level twice would not finish.
  std::string type;
  // With two tries for each level, sixty levels would take 2^60 passes, about 10^18.
  for (int i = 0; i < 60; ++i) type += "A<";
  type += "u8";
  for (int i = 0; i < 60; ++i) type += ">";
  EXPECT_TRUE(Parsed(concat("struct S(", type, ");")).ok());
  // Repeats the check where the type is an argument of a trait bound, one level deeper than above.
  EXPECT_TRUE(Parsed(concat("struct S<T: Tr<", type, ">>;")).ok());
}

TEST(ItemParser, MutatedItemsNeverCrash) {
  // Valid items, cut at their spaces, with pieces dropped, doubled and
  // swapped: most results are malformed, the unmutated ones parse.
  constexpr std::string_view kItems[] = {
      "#[a(b)] pub ( crate ) struct S < 'a , T : Clone + 'a = u8 , const N : usize = 3 > where T : Default { pub x "
      ": & 'a [ T ; N ] , y : < T as Tr > :: X , }",
      "enum E < T > { A ( T , u8 ) , B { x : fn ( u8 ) -> ! } , C = f :: < u8 , u16 > ( ) , D = 1 << 2 , }",
      "union U < 'a > { a : & 'a ( dyn Fn ( & u8 ) -> u8 + Send ) , b : * const [ u8 ] , }",
      "struct T ( pub ( crate :: A , u8 ) , impl Iterator < Item = Vec < Vec < u8 >> > ) where u8 : Copy ;",
  };
  std::vector<std::vector<std::string>> items;
  for (const std::string_view item : kItems) {
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < item.size();) {
      // When no space is left, find gives npos and the minimum turns that into the end of the
      // text. For "A B" the pieces are [0, 1) and [2, 3); at then becomes 4, which ends the loop.
      const std::size_t space = std::min(item.find(' ', at), item.size());
      pieces.emplace_back(item.substr(at, space - at));
      at = space + 1;
    }
    items.push_back(std::move(pieces));
  }
  // A fixed starting value makes each run produce the same mutations, so a failure can be
  // repeated.
  std::uint64_t state = 0x2545F4914F6CDD1Du;
  // A linear congruential generator that wraps at 64 bits. The shift drops the low bits, which
  // repeat with short periods in such a generator, before the remainder brings the value into 0 to
  // n - 1. Calling it with n equal to 0 would divide by zero.
  auto next = [&](std::size_t n) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::size_t>((state >> 33) % n);
  };
  int parsed = 0;
  for (int round = 0; round < 4000; ++round) {
    // Works on a copy, so that the mutations of one round do not carry over into later ones.
    std::vector<std::string> pieces = items[next(items.size())];
    // Gives 0 to 4 mutations in turn, so one round in five, 800 out of 4000, parses an item
    // unchanged.
    const std::size_t mutations = round % 5;
    for (std::size_t k = 0; k < mutations; ++k) {
      const std::size_t a = next(pieces.size());
      const std::size_t b = next(pieces.size());
      // Drops piece a, puts a copy of piece b in front of it, or exchanges the two. Exchanging
      // equal pieces changes nothing, so a mutated round can still leave a valid item.
      switch (next(3)) {
        case 0: pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(a)); break;
        case 1: pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(a), pieces[b]); break;
        default: std::swap(pieces[a], pieces[b]); break;
      }
      // Guards the next pass, where next(pieces.size()) would be called with 0.
      if (pieces.empty()) break;
    }
    std::string source;
    for (const std::string& piece : pieces) source += piece + ' ';
    const LexedSource lexed = lex(source);
    // What the lexer refuses is no input for the parser, so the round ends here and is not
    // counted.
    if (lexed.error) continue;
    const ParseResult<ItemInput> item = parse_item(lexed.tokens);
    (void)parse_struct_item(lexed.tokens);
    // A parsed item is also sent through the generics printers, which must cope with whatever
    // unusual parameters the mutations left. Their output is not compared with anything.
    if (const auto* ok = std::get_if<ItemInput>(&item)) {
      ++parsed;
      (void)to_string(impl_generics(ok->generics));
      (void)to_string(type_generics(ok->generics));
      (void)to_string(where_clause(ok->generics));
    } else {
      EXPECT_FALSE(std::get<ParseError>(item).messages.at(0).empty()) << source;
    }
  }
  // The 800 unchanged rounds make up exactly this number, so passing takes at least one mutated
  // source that parses too. A parser that refused everything would fail here.
  EXPECT_GT(parsed, 800);
}

// ---- the attribute macro's entry ------------------------------------------------

TEST(StructItemParser, KeepsKeywordAndClosingSemicolon) {
  struct Case {
    std::string_view source;
    FieldsKind kind;
    std::string_view semicolon;
  };
  for (const Case& c :
       {Case{"struct S;", FieldsKind::Unit, ";"}, Case{"struct S(u8);", FieldsKind::Unnamed, ";"},
        Case{"struct S {}", FieldsKind::Named, ""}, Case{"struct S<T>(T) where T: X;", FieldsKind::Unnamed, ";"},
        Case{"#[a] pub struct S<T> where T: X;", FieldsKind::Unit, ";"}}) {
    // Named rather than passed as a temporary, because the ranges in the item are turned into text
    // further down.
    const TokenStream tokens = tokens_of(c.source);
    const ParseResult<StructItem> result = parse_struct_item(tokens);
    ASSERT_TRUE(std::holds_alternative<StructItem>(result)) << c.source;
    const StructItem& item = std::get<StructItem>(result);
    EXPECT_EQ(text(item.struct_keyword), "struct");
    EXPECT_EQ(item.name.text, "S");
    EXPECT_EQ(item.fields.kind, c.kind) << c.source;
    // A braced struct ends without a semicolon, and its range is then empty. The other forms keep
    // the token.
    EXPECT_EQ(text(item.semicolon), c.semicolon) << c.source;
  }
  // Enums and unions, which parse_item accepts, are errors at this entry. Trailing tokens and
  // empty input are refused by both.
  for (const std::string_view source : {"enum E {}", "union U { a: u8 }", "struct S; x", ""}) {
    const TokenStream tokens = tokens_of(source);
    EXPECT_TRUE(std::holds_alternative<ParseError>(parse_struct_item(tokens))) << source;
  }
}

// What lies deeper than the parser reads at once is read after the item: a
// mistake there fails it too.
TEST(StructItemParser, ReadsWhatItDefers) {
  // Forty parentheses inside those of the struct put the missing comma far down. The message has
  // to be the one given for the same mistake near the top.
  const TokenStream deep = tokens_of(concat({"struct S(", std::string(40, '('), "u8 u8", std::string(40, ')'), ");"}));
  const ParseResult<StructItem> result = parse_struct_item(deep);
  ASSERT_TRUE(std::holds_alternative<ParseError>(result));
  EXPECT_EQ(std::get<ParseError>(result).messages.at(0), "expected `,`");
}

// ---- the debug form of errors -----------------------------------------------------

TEST(ParseErrorDebug, QuotesWithRustEscapes) {
  struct Case {
    std::vector<std::string> messages;
    std::string_view debug;
  };
  const Case cases[] = {
      {{"unexpected token"}, R"(Error("unexpected token"))"},
      {{"a \"quoted\" \\ path\nnext"}, R"(Error("a \"quoted\" \\ path\nnext"))"},
      {{"tab\there\r\0"}, R"(Error("tab\there\r"))"},
      {{std::string("nul\0", 4)}, R"(Error("nul\0"))"},
      {{"bell\x07 del\x7f"}, R"(Error("bell\u{7} del\u{7f}"))"},
      {{"it's \xC3\xA9"}, "Error(\"it's \xC3\xA9\")"},
      {{"a", "b"}, R"(Error(["a", "b"]))"},
      {{"first \"x\"", "second\n"}, R"(Error(["first \"x\"", "second\n"]))"},
  };
  for (const Case& c : cases) {
    ParseError error;
    error.messages = c.messages;
    EXPECT_EQ(error.debug(), c.debug);
  }
  try {
    // fail() reports by throwing. The panic's message is the given text, a colon and a space, and
    // then the debug form of the error, quotes included.
    fail("Unable to parse input", ParseError("expected `,`", Span::call_site()));
  } catch (const MacroPanic& panic) {
    EXPECT_EQ(panic.message(), "Unable to parse input: Error(\"expected `,`\")");
  }
}

TEST(ParseErrorDebug, ParseItemOrFailPanicsWithTheDetail) {
  const TokenStream tokens = tokens_of("struct S; x");
  try {
    parse_item_or_fail(tokens, "unable to parse input");
    // Reached only if the call returns normally; without it the test would pass with nothing
    // checked, as the comparison is in the handler.
    FAIL() << "no panic";
  } catch (const MacroPanic& panic) {
    EXPECT_EQ(panic.message(), "unable to parse input: Error(\"unexpected token\")");
  }
}

}  // namespace
}  // namespace talvex::testing
