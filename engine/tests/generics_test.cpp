/*
 * Checks how an item's generic parameters are written back out: with bounds for `impl<...>`, as
 * bare names for the type, and as the where clause. Each test parses a source string into a
 * `Generics`, passes its declaration to the renderers and compares the result with expected Rust.
 * The later tests first change the declaration, adding a bound or a leading parameter, and render
 * the changed copy. The first test compares token by token, while the others use `to_string`,
 * where spacing counts.
 */
#include "model/generics.hpp"

#include <string>

#include "model/item.hpp"
#include "model/quote.hpp"
#include "support.hpp"

namespace talvex::testing {
namespace {

// An item whose generics the tests render; the model points into `tokens`.
struct Generics {
  explicit Generics(std::string_view source) : tokens(tokens_of(source)), parsed(parse_item(tokens)) {
    // The message is evaluated only on failure, so `std::get<ParseError>` does not throw for a
    // good parse.
    EXPECT_TRUE(std::holds_alternative<ItemInput>(parsed)) << source << ": " << std::get<ParseError>(parsed).debug();
  }
  // The reference points into `parsed`, so the `Generics` object must outlive it.
  const GenericsDecl& decl() const { return std::get<ItemInput>(parsed).generics; }

  // Has to stay declared before `parsed`: members are initialised in declaration order, and
  // `parse_item` reads this one. A copy of the struct would hold a model that still points into
  // the original's tokens.
  const TokenStream tokens;
  const ParseResult<ItemInput> parsed;
};

// The tokens one by one, whatever their spacing: a comma copied from `<T,>`
// keeps the Joint spacing it had in front of `>`.
std::string spelled(const TokenStream& tokens) {
  std::string out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (i > 0) out += ' ';
    // A range of one token has no neighbour, so its spacing cannot show in the text.
    out += to_string(TokenRange{&tokens, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i + 1)});
  }
  return out;
}
std::string spelled(std::string_view source) { return spelled(tokens_of(source)); }

struct Rendering {
  std::string_view source;
  std::string_view impl;
  std::string_view type;
  std::string_view where;
};

TEST(GenericsRendering, ImplTypeAndWhereClause) {
  // Defaults are dropped from both lists; bounds, attributes and the `const` keyword stay only in
  // the impl list. Lifetimes move to the front, and each parameter keeps the comma it had. `<T,
  // 'a>` becomes `<'a, T,>`: `'a` had no comma and gets one, while `T` brings its own along to the
  // end.
  const Rendering cases[] = {
      {"struct G<'a, T: Clone = u8, const N: usize = 4> where T: Default;", "<'a, T: Clone, const N: usize>",
       "<'a, T, N>", "where T: Default"},
      {"struct G<T,>;", "<T,>", "<T,>", ""},
      {"struct G<T, 'a>;", "<'a, T,>", "<'a, T,>", ""},
      {"struct G<T: 'static, const N: usize, 'a>;", "<'a, T: 'static, const N: usize,>", "<'a, T, N,>", ""},
      {"struct G<'a, 'b: 'a, T>;", "<'a, 'b: 'a, T>", "<'a, 'b, T>", ""},
      {"struct G<'a>;", "<'a>", "<'a>", ""},
      {"struct G<'a,>;", "<'a,>", "<'a,>", ""},
      {"struct G<>;", "", "", ""},
      {"struct G;", "", "", ""},
      {"struct G<T> where;", "<T>", "<T>", ""},
      {"struct G<T:>;", "<T>", "<T>", ""},
      {"struct G<'a:>;", "<'a>", "<'a>", ""},
      {"struct G<T: ?Sized + Clone +, U = Vec<T>>;", "<T: ?Sized + Clone +, U>", "<T, U>", ""},
      {"struct G<#[cfg(x)] 'a: 'b, 'b, #[attr] T: Tr<A = u8>>;", "<#[cfg(x)] 'a: 'b, 'b, #[attr] T: Tr<A = u8>>",
       "<'a, 'b, T>", ""},
      {"struct G<T, #[a] const N: [u8; 2] = { [0; 2] }>;", "<T, #[a] const N: [u8; 2]>", "<T, N>", ""},
      {"struct G<T> where T: A, Vec<T>: B,;", "<T>", "<T>", "where T: A, Vec<T>: B,"},
      {"struct G where u8: Copy;", "", "", "where u8: Copy"},
      {"struct G<T>(T) where for<'a> &'a T: Tr;", "<T>", "<T>", "where for<'a> &'a T: Tr"},
      {"enum G<T: Clone> where T: Default { A(T) }", "<T: Clone>", "<T>", "where T: Default"},
  };
  for (const Rendering& c : cases) {
    const Generics g(c.source);
    EXPECT_EQ(spelled(impl_generics(g.decl())), spelled(c.impl)) << c.source;
    EXPECT_EQ(spelled(type_generics(g.decl())), spelled(c.type)) << c.source;
    EXPECT_EQ(spelled(where_clause(g.decl())), spelled(c.where)) << c.source;
  }
}

TEST(GenericsRendering, KeepsInputSpansAndMarksInsertedTokens) {
  const Generics g("struct G<T: Clone, 'a>;");
  const TokenStream impl = impl_generics(g.decl());
  // < 'a , T : Clone , >
  ASSERT_EQ(impl.size(), 9u);
  EXPECT_TRUE(impl[0].span.is_call_site());   // <
  EXPECT_FALSE(impl[1].span.is_call_site());  // '
  // A lifetime is two tokens, and the apostrophe must be Joint to bind to the name after it.
  EXPECT_EQ(impl[1].spacing, Spacing::Joint);
  EXPECT_FALSE(impl[2].span.is_call_site());  // a
  EXPECT_TRUE(impl[3].span.is_call_site());   // the inserted comma
  EXPECT_FALSE(impl[4].span.is_call_site());  // T
  EXPECT_TRUE(impl[5].span.is_call_site());   // :
  EXPECT_FALSE(impl[6].span.is_call_site());  // Clone
  EXPECT_FALSE(impl[7].span.is_call_site());  // T's own comma
  EXPECT_TRUE(impl[8].span.is_call_site());   // >
}

TEST(GenericsOperations, BoundGoesOnEveryTypeParameter) {
  // Covers each starting point for a bound: none on `T`, an empty list on `V:`, and a trailing
  // plus on `W: Clone +`, which must not be doubled. Lifetimes and const parameters get no bound.
  const Generics g("struct G<'a: 'b, 'b, T, U: Clone, V:, W: Clone + , const N: usize, X: ?Sized> where T: Copy;");
  const TokenStream bound = quote("::std::fmt::Display");
  const GenericsDecl bounded = with_bound_on_type_params(g.decl(), bound);
  EXPECT_EQ(to_string(impl_generics(bounded)),
            canonical("<'a: 'b, 'b, T: ::std::fmt::Display, U: Clone + ::std::fmt::Display, V: ::std::fmt::Display,"
                      " W: Clone + ::std::fmt::Display, const N: usize, X: ?Sized + ::std::fmt::Display>"));
  // The added bound shows only in the impl list; the type's arguments and the where clause stay as
  // they were.
  EXPECT_EQ(to_string(type_generics(bounded)), canonical("<'a, 'b, T, U, V, W, N, X>"));
  EXPECT_EQ(to_string(where_clause(bounded)), canonical("where T: Copy"));
  // The item's own generics are untouched.
  EXPECT_EQ(to_string(impl_generics(g.decl())),
            canonical("<'a: 'b, 'b, T, U: Clone, V, W: Clone + , const N: usize, X: ?Sized>"));
  // A second bound follows the first.
  const Generics one("struct G<T>;");
  const GenericsDecl twice = with_bound_on_type_params(with_bound_on_type_params(one.decl(), bound), quote("Debug"));
  EXPECT_EQ(to_string(impl_generics(twice)), canonical("<T: ::std::fmt::Display + Debug>"));
}

TEST(GenericsOperations, ParameterGoesFirst) {
  struct Case {
    std::string_view source;
    // Picks the parameter to add: `'de` when true, the type `__C` when false.
    bool lifetime;
    std::string_view impl;
    std::string_view type;
  };
  // Lifetimes are still rendered ahead of types, so `__C` added to `<'a>` comes out second, as
  // `<'a, __C, >`. The space in `, >` matters here, because a comma right against `>` would be
  // Joint and render differently.
  const Case cases[] = {
      {"struct G;", false, "<__C>", "<__C>"},
      {"struct G<>;", false, "<__C>", "<__C>"},
      {"struct G<T: Clone>;", false, "<__C, T: Clone>", "<__C, T>"},
      {"struct G<T, >;", false, "<__C, T, >", "<__C, T, >"},
      {"struct G<'a>;", false, "<'a, __C, >", "<'a, __C, >"},
      {"struct G;", true, "<'de>", "<'de>"},
      {"struct G<'a, T>;", true, "<'de, 'a, T>", "<'de, 'a, T>"},
      {"struct G<T>;", true, "<'de, T>", "<'de, T>"},
  };
  for (const Case& c : cases) {
    const Generics g(c.source);
    const GenericsDecl with =
        with_param_first(g.decl(), c.lifetime ? bare_lifetime_param("'de") : bare_type_param("__C"));
    EXPECT_EQ(to_string(impl_generics(with)), canonical(c.impl)) << c.source;
    EXPECT_EQ(to_string(type_generics(with)), canonical(c.type)) << c.source;
  }
  const GenericParam lifetime = bare_lifetime_param("'de");
  // The new parameter is just the apostrophe and the name. It has no comma of its own, so the
  // separators seen above are put in during rendering.
  ASSERT_EQ(lifetime.name.size(), 2u);
  EXPECT_EQ(lifetime.name[0].spacing, Spacing::Joint);
  EXPECT_EQ(lifetime.name.text(1), "de");
  EXPECT_TRUE(lifetime.bounds.empty());
  EXPECT_TRUE(lifetime.comma.empty());
}

}  // namespace
}  // namespace talvex::testing
