/*
 * Checks the bincode impls that FakeEncode and FakeDecode generate: encoding writes nothing and
 * succeeds, decoding reads nothing and returns the type's default. The method bodies are the same
 * for every item, so the cases vary the impl headers, and the helpers join header and body into
 * the expected text. The remaining tests look at token spacing and spans, which the text
 * comparison does not pin down, and at parse failures.
 */
#include <string>
#include <vector>

#include "support.hpp"

namespace talvex::testing {
namespace {

constexpr const char* kEncodeBody =
    "{ fn encode<E: ::bincode::enc::Encoder>(&self, _encoder: &mut E)"
    "    -> ::std::result::Result<(), ::bincode::error::EncodeError> { ::std::result::Result::Ok(()) } }";
// `Context = Context` ties the decoder's context to the impl's own parameter, so the header must
// declare `Context`. `Self::default()` compiles only if the type provides it, as no bound asks for
// it.
constexpr const char* kDecodeBody =
    "{ fn decode<D: ::bincode::de::Decoder<Context = Context>>(_decoder: &mut D)"
    "    -> ::std::result::Result<Self, ::bincode::error::DecodeError> {"
    "  ::std::result::Result::Ok(Self::default()) } }";
// Uses `'de` without declaring it; the header has to.
constexpr const char* kBorrowDecodeBody =
    "{ fn borrow_decode<D: ::bincode::de::BorrowDecoder<'de, Context = Context>>(_decoder: &mut D)"
    "    -> ::std::result::Result<Self, ::bincode::error::DecodeError> {"
    "  ::std::result::Result::Ok(Self::default()) } }";

std::string encode_impl(const std::string& header) { return canonical(header + kEncodeBody); }

// FakeDecode emits both impls in one expansion, `Decode` first, so they are compared as one text.
std::string decode_impls(const std::string& decode_header, const std::string& borrow_header) {
  return canonical(decode_header + kDecodeBody + borrow_header + kBorrowDecodeBody);
}

struct GenericsCase {
  const char* source;
  const char* encode_header;
  const char* decode_header;
  const char* borrow_header;
};

// Rust wants lifetimes before other parameters, so `Context` goes after the item's lifetimes and
// before its types, while `'de` goes in front of everything. The type's own argument list gets
// neither. With no parameter after `Context`, its comma stays: `impl<'a, Context, >`, which Rust
// accepts.
TEST(FakeEncodeDecode, InsertsContextAndLifetimeIntoTheParameters) {
  const std::vector<GenericsCase> cases = {
      {"struct S;", "impl ::bincode::Encode for S", "impl<Context> ::bincode::Decode<Context> for S",
       "impl<'de, Context> ::bincode::BorrowDecode<'de, Context> for S"},
      {"struct S<'a, T: Clone> where T: Default { a: &'a T }",
       "impl<'a, T: Clone> ::bincode::Encode for S<'a, T> where T: Default",
       "impl<'a, Context, T: Clone> ::bincode::Decode<Context> for S<'a, T> where T: Default",
       "impl<'de, 'a, Context, T: Clone> ::bincode::BorrowDecode<'de, Context> for S<'a, T> where T: Default"},
      // Defaults are dropped in impl generics, the const parameter's type stays.
      {"struct A<T = u8, const N: usize = 4>([T; N]);", "impl<T, const N: usize> ::bincode::Encode for A<T, N>",
       "impl<Context, T, const N: usize> ::bincode::Decode<Context> for A<T, N>",
       "impl<'de, Context, T, const N: usize> ::bincode::BorrowDecode<'de, Context> for A<T, N>"},
      // The lifetime moves before `Context`, and gets a comma of its own.
      {"struct L<'a>(&'a u8);", "impl<'a> ::bincode::Encode for L<'a>",
       "impl<'a, Context, > ::bincode::Decode<Context> for L<'a>",
       "impl<'de, 'a, Context, > ::bincode::BorrowDecode<'de, Context> for L<'a>"},
  };
  for (const GenericsCase& c : cases) {
    EXPECT_EQ(expand("FakeEncode", c.source), encode_impl(c.encode_header)) << c.source;
    EXPECT_EQ(expand("FakeDecode", c.source), decode_impls(c.decode_header, c.borrow_header)) << c.source;
  }
}

// `struct S;` serves as the reference because the test above spells out its full expansion. The
// sources share the name `S` and have no generics, so fields, variants, attributes and visibility
// must leave no trace.
TEST(FakeEncodeDecode, EnumsAndUnionsGetTheSameImplsAsStructs) {
  for (const char* source : {"enum S { A(u8), B { x: String }, C }", "union S { a: u8, b: u16 }", "enum S {}",
                             "#[derive(Default)] pub(crate) struct S { a: u8, b: (u8, u16) }"}) {
    EXPECT_EQ(expand("FakeEncode", source), expand("FakeEncode", "struct S;")) << source;
    EXPECT_EQ(expand("FakeDecode", source), expand("FakeDecode", "struct S;")) << source;
  }
}

TEST(FakeEncodeDecode, ClosingAngleBracketsOfTheDecoderBoundAreOneOperator) {
  const Expansion result = run_macro(*find_macro("FakeDecode"), tokens_of("struct S;"));
  ASSERT_FALSE(result.panic) << *result.panic;
  const TokenStream& out = result.output;
  std::vector<Spacing> spacings;
  // Written as `i + 2 < size` because the body reads two tokens ahead, and subtracting from the
  // unsigned size could wrap.
  for (std::size_t i = 0; i + 2 < out.size(); ++i) {
    if (is_punct(out, i, '>') && is_punct(out, i + 1, '>')) {
      spacings.push_back(out[i].spacing);
      spacings.push_back(out[i + 1].spacing);
      EXPECT_EQ(out[i + 2].kind, TokenKind::Open) << "`>>` closes the bound right before `(_decoder`";
    }
  }
  // Two pairs, one from each decode method's bound. The exact list also fails if no `>>` was
  // found.
  EXPECT_EQ(spacings, (std::vector<Spacing>{Spacing::Joint, Spacing::Alone, Spacing::Joint, Spacing::Alone}));
}

TEST(FakeEncodeDecode, GeneratedNamesHaveTheCallSiteSpanAndTheItemNameKeepsItsOwn) {
  const Expansion result = run_macro(*find_macro("FakeDecode"), tokens_of("struct Named;"));
  ASSERT_FALSE(result.panic) << *result.panic;
  const TokenStream& out = result.output;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i].kind != TokenKind::Ident) continue;
    // Tests both directions at once: an identifier has the call-site span exactly when it is not
    // the item's name. This works because no generated identifier is called `Named`.
    EXPECT_EQ(out[i].span.is_call_site(), out.text(i) != "Named") << out.text(i);
  }
}

// The sources fail inside a field, after a complete item and at the first keyword. Both macros
// must give the same message.
TEST(FakeEncodeDecode, OnlyFailureIsAnInputThatDoesNotParse) {
  struct Case {
    const char* source;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"struct S { a: u8 = 1 }", "Unable to parse input: Error(\"expected `,`\")"},
      {"struct S; fn f() {}", "Unable to parse input: Error(\"unexpected token\")"},
      {"fn f() {}", "Unable to parse input: Error(\"expected one of: `struct`, `enum`, `union`\")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(panic_of("FakeEncode", c.source), c.message) << c.source;
    EXPECT_EQ(panic_of("FakeDecode", c.source), c.message) << c.source;
  }
}

}  // namespace
}  // namespace talvex::testing
