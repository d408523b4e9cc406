/*
 * Checks the code that the PartialClone derive emits, and the panics it raises, by running the
 * macro on small Rust items. Most tests hand a source string to expand, which gives back the
 * output as text, or "panic: " and the message; the expected side goes through the template lexer,
 * so that both texts have the same spacing. Two tests go below the text: one runs the macro
 * directly to look at spans and literal forms, the other parses an item and calls the attribute
 * reader on its fields.
 */
#include <string>
#include <variant>
#include <vector>

#include "file_lexer/file_lexer.hpp"
#include "model/item.hpp"
#include "partialclone/partialclone.hpp"
#include "support.hpp"

namespace talvex::testing {
namespace {

using partialclone::FieldCopyMode;

// Renders source with the spacing the emitter gives template tokens.
std::string generated(std::string_view source) { return to_string(lex_template(source)); }

// Puts a method body into the impl of a type without generics. With generics the parameters stand
// between `impl` and the trait path and again after the name, so those tests spell out the whole
// impl.
std::string impl_for(std::string_view name, std::string_view body) {
  return generated(concat("impl ::talvex_common::frontend::PartialClone for ", name,
                          " { fn partial_clone(&self) -> Self { ", body, " } }"));
}

// The three fields take the three modes in turn: no attribute clones, `default` never reads the
// old field, `partial` calls the trait on it. A defaulted field still counts in the numbering, so
// the third field is read as `self . 2`.
TEST(PartialClone, TupleStructCopiesByPosition) {
  EXPECT_EQ(
      expand("PartialClone",
             "struct UnnamedFields(Vec<u8>, #[partial_clone(default)] Vec<u16>, #[partial_clone(partial)] Nested);"),
      generated("impl ::talvex_common::frontend::PartialClone for UnnamedFields {"
                "  fn partial_clone ( & self ) -> Self {"
                "    Self ( ::std::clone::Clone::clone ( & self . 0 ) , ::std::default::Default::default ( ) ,"
                "      ::talvex_common::frontend::PartialClone::partial_clone ( & self . 2 ) , ) } }"));
}

// A raw field name must keep its `r#` both as the field being set and in the access to self,
// because a bare `type` is a keyword. The doc attribute on c comes first and must not hide the
// partial_clone attribute behind it.
TEST(PartialClone, NamedStructCopiesByName) {
  EXPECT_EQ(expand("PartialClone",
                   "pub struct P { pub a: u8, #[partial_clone(partial)] b: Q,"
                   "  #[doc = \" docs\"] #[partial_clone(default)] c: Vec<u8>, r#type: u8 }"),
            impl_for("P",
                     "Self { a: ::std::clone::Clone::clone(&self.a),"
                     "  b: ::talvex_common::frontend::PartialClone::partial_clone(&self.b),"
                     "  c: ::std::default::Default::default(),"
                     "  r#type: ::std::clone::Clone::clone(&self.r#type), }"));
}

// Matching on the `&self` reference makes each binding a reference already, so t0 goes to clone
// without a further `&`. Bindings are numbered by field position: the defaulted field becomes `_`
// and the String after it is still t2. In a record variant the defaulted field is named and
// dropped, as in `b : _`.
TEST(PartialClone, EnumArmsBindFieldsByReference) {
  EXPECT_EQ(expand("PartialClone",
                   "enum Slot { Idle, Pair(u8, #[partial_clone(default)] Vec<u16>, String),"
                   "  Record { a: u8, #[partial_clone(default)] b: Vec<u16> } }"),
            impl_for("Slot",
                     "match self { Self :: Idle => Self :: Idle ,"
                     "  Self :: Pair ( t0 , _ , t2 , ) => Self :: Pair ( ::std::clone::Clone::clone ( t0 ) ,"
                     "    ::std::default::Default::default ( ) , ::std::clone::Clone::clone ( t2 ) , ) ,"
                     "  Self :: Record { a , b : _ , } => Self :: Record { a : ::std::clone::Clone::clone ( a ) ,"
                     "    b : ::std::default::Default::default ( ) , } , }"));
  // The discriminants `= 1` and `= 2` belong to the declaration and must not reach the arms. The
  // empty braces of C stay in both pattern and constructor.
  EXPECT_EQ(expand("PartialClone", "enum E { A = 1, B(#[partial_clone(partial)] Q) = 2, C {} }"),
            impl_for("E",
                     "match self { Self::A => Self::A,"
                     "  Self::B(t0,) => Self::B(::talvex_common::frontend::PartialClone::partial_clone(t0),),"
                     "  Self::C {} => Self::C {}, }"));
}

// Each empty shape keeps its own delimiters in the constructor: braces, parentheses or none. Empty
// variants do the same, with no comma inside the empty pair.
TEST(PartialClone, EmptyShapes) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"struct Blank {}", "Self { }"},
      {"struct Blank();", "Self ( )"},
      {"struct Blank;", "Self"},
      // Matching the reference with no arm would not compile.
      {"enum Blank {}", "match *self { }"},
      {"enum Blank { A(), B {} }", "match self { Self::A() => Self::A(), Self::B {} => Self::B {}, }"},
  };
  // All the items are named Blank, so one impl header fits each row; the streamed source tells
  // which row failed.
  for (const auto& [source, body] : cases) EXPECT_EQ(expand("PartialClone", source), impl_for("Blank", body)) << source;
}

// The trait bound is added to what a type parameter already has: `T: Clone` becomes `T : Clone +
// ...`, while the bare U gets the trait alone. Lifetimes and const parameters take no trait bound,
// the where clause is carried over, and the type's argument list holds bare names such as N. The
// bound does not change how fields are copied: without an attribute they still use Clone.
TEST(PartialClone, EveryTypeParameterMustImplementTheTrait) {
  EXPECT_EQ(
      expand("PartialClone", "struct Holder<'a, T: Clone, U, const N: usize> where U: Debug { t: &'a T, u: [U; N] }"),
      generated("impl < 'a , T : Clone + ::talvex_common::frontend::PartialClone ,"
                "  U : ::talvex_common::frontend::PartialClone , const N : usize >"
                "  ::talvex_common::frontend::PartialClone for Holder < 'a , T , U , N > where U : Debug {"
                "  fn partial_clone(&self) -> Self {"
                "    Self { t: ::std::clone::Clone::clone(&self.t), u: ::std::clone::Clone::clone(&self.u), } } }"));
  // The default `= u8` has to go, since Rust does not allow defaults for the type parameters of an
  // impl.
  EXPECT_EQ(expand("PartialClone", "enum O<T = u8> { N }"),
            generated("impl<T: ::talvex_common::frontend::PartialClone> ::talvex_common::frontend::PartialClone"
                      "  for O<T> { fn partial_clone(&self) -> Self { match self { Self::N => Self::N, } } }"));
}

// Text cannot show spans, so this test reads the macro's output tokens. It checks that the names
// and indices the macro makes up itself carry the call-site span.
TEST(PartialClone, BindingsAndIndicesAreCallSiteTokens) {
  const Expansion arms =
      run_macro(*find_macro("PartialClone"), tokens_of("enum E { V(u8, #[partial_clone(default)] u8, u8) }"));
  // The message after the assertion is evaluated only when it fails, so the optional is
  // dereferenced only when it holds a panic.
  ASSERT_FALSE(arms.panic) << *arms.panic;
  std::vector<std::string> bindings;
  for (std::size_t i = 0; i < arms.output.size(); ++i) {
    const Token& t = arms.output[i];
    if (t.kind != TokenKind::Ident) continue;
    const std::string_view text = arms.output.text(i);
    // `_` arrives as an Ident like the named bindings, so one filter collects them all. t1 is in
    // the list so that a binding made for the defaulted field would show up as an extra entry.
    if (text == "_" || text == "t0" || text == "t1" || text == "t2") {
      EXPECT_TRUE(t.span.is_call_site()) << text;
      bindings.emplace_back(text);
    }
  }
  // The pattern comes first with t0, _, t2, then the constructor reads t0 and t2. The middle value
  // comes from Default and names no binding.
  EXPECT_EQ(bindings, (std::vector<std::string>{"t0", "_", "t2", "t0", "t2"}));

  const Expansion tuple = run_macro(*find_macro("PartialClone"), tokens_of("struct S(u8, u8);"));
  ASSERT_FALSE(tuple.panic) << *tuple.panic;
  std::vector<std::string> indices;
  for (const Token& t : tuple.output.tokens()) {
    if (t.kind != TokenKind::Literal) continue;
    // The index has to be a bare 0: Rust rejects a suffixed tuple index such as `self.0usize`.
    EXPECT_EQ(t.literal_form, LiteralForm::UsizeUnsuffixed);
    EXPECT_TRUE(t.span.is_call_site());
    indices.emplace_back(tuple.output.text(t));
  }
  EXPECT_EQ(indices, (std::vector<std::string>{"0", "1"}));
}

// Field by field: a has two attributes and the first wins; b allows a trailing comma, and its bare
// second attribute, an error if it stood alone, is not looked at; c may repeat the same word; d
// may use square brackets. On e no attribute has exactly the path `partial_clone`, so it falls
// back to Clone.
TEST(PartialClone, OnlyTheFirstPartialCloneAttributeOfAFieldCounts) {
  const TokenStream tokens = tokens_of(
      "struct S {"
      "  #[partial_clone(partial)] #[partial_clone(default)] a: u8,"
      "  #[partial_clone(default,)] #[partial_clone] b: u8,"
      "  #[partial_clone(partial, partial)] c: u8,"
      "  #[partial_clone[default]] d: u8,"
      "  #[doc = \"partial_clone(default)\"] #[other(default)] #[x::partial_clone(default)] #[::partial_clone(x)] e: "
      "u8,"
      "}");
  const ParseResult<ItemInput> parsed = parse_item(tokens);
  // Stops here on a parse error, because std::get on the other alternative would throw.
  ASSERT_TRUE(std::holds_alternative<ItemInput>(parsed));
  std::vector<FieldCopyMode> modes;
  for (const FieldDecl& field : std::get<ItemInput>(parsed).data.fields.fields) {
    modes.push_back(partialclone::parse_partial_clone_attr(field));
  }
  using enum FieldCopyMode;
  EXPECT_EQ(modes, (std::vector<FieldCopyMode>{Partial, Default, Partial, Default, Clone}));
}

// Both attributes would be a panic on a field, so a normal expansion shows that the macro reads
// them on fields alone.
TEST(PartialClone, AttributesOnTheItemAndVariantsAreIgnored) {
  EXPECT_EQ(expand("PartialClone", "#[partial_clone(bogus)] enum E { #[partial_clone] A(u8) }"),
            impl_for("E", "match self { Self::A(t0,) => Self::A(::std::clone::Clone::clone(t0),), }"));
}

// A parse error comes before the union check, and that before the field attributes: the second
// union has bad attributes on its fields and still reports the union. Words are matched exactly,
// so `Default` and `self::partial` are refused, and one bad word fails the list even after a good
// one.
TEST(PartialClone, FailuresInTheOrderTheyAreChecked) {
  const std::string bad = "partial_clone attribute missing nested attribute of 'partial' or 'default': ";
  const std::string both = "partial_clone has both 'partial' and 'default' attributes, expected exactly one";
  const std::string neither = "partial_clone attribute must have nested attribute of either 'partial' or 'default'";
  // A failure inside the attribute's argument list is wrapped as Error("...") behind the common
  // prefix. The messages for both words and for neither stand alone, without that prefix.
  const std::string invalid = bad + "Error(\"nested partial_clone attribute must be 'partial' or 'default'\")";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"struct S { a: u8 } extra", "Unable to parse input: Error(\"unexpected token\")"},
      {"union U { a: u8 }", "PartialClone does not support unions; U is a union"},
      {"union r#U { #[partial_clone] a: u8, #[partial_clone(a, b)] b: u16 }",
       "PartialClone does not support unions; r#U is a union"},
      {"struct S { #[partial_clone(shallow)] a: u8 }", invalid},
      {"struct S { #[partial_clone(partial, shallow)] a: u8 }", invalid},
      {"struct S { #[partial_clone(self::partial)] a: u8 }", invalid},
      {"struct S { #[partial_clone(Default)] a: u8 }", invalid},
      {"struct S { #[partial_clone] a: u8 }",
       bad + "Error(\"expected attribute arguments in parentheses: #[partial_clone(...)]\")"},
      {"struct S { #[partial_clone = \"partial\"] a: u8 }",
       bad + "Error(\"expected parentheses: #[partial_clone(...)]\")"},
      {"struct S { #[partial_clone(partial = true)] a: u8 }", bad + "Error(\"expected `,`\")"},
      {"struct S { #[partial_clone(default(x))] a: u8 }", bad + "Error(\"expected `,`\")"},
      {"struct S { #[partial_clone(3)] a: u8 }",
       bad + "Error(\"unexpected literal in nested attribute, expected ident\")"},
      {"struct S { #[partial_clone(,)] a: u8 }",
       bad + "Error(\"unexpected token in nested attribute, expected ident\")"},
      {"struct S { #[partial_clone(partial, default)] a: u8 }", both},
      {"struct S { #[partial_clone(default, partial, default)] a: u8 }", both},
      {"struct S { #[partial_clone()] a: u8 }", neither},
      // The first bad field in declaration order is the one reported.
      {"struct S(#[partial_clone()] u8, #[partial_clone(bogus)] u8);", neither},
      {"struct S(u8, #[partial_clone(partial, default)] u8, #[partial_clone] u8);", both},
      {"enum E { A { #[partial_clone(partial, default)] x: u8 }, B(#[partial_clone] u8) }", both},
      {"enum E { A, B(#[partial_clone()] u8), C { #[partial_clone(x)] y: u8 } }", neither},
  };
  for (const auto& [source, message] : cases) {
    EXPECT_EQ(expand("PartialClone", source), "panic: " + message) << source;
  }
}

}  // namespace
}  // namespace talvex::testing
