/*
 * Checks one macro from the outside: Rust source goes in as text, is expanded, and the rendered
 * result is compared with hand-written Rust put through the same lexer and printer, so layout in
 * the expectations does not matter. One helper spells out the function expected for a field, and
 * the tests join such functions in field order and add the rewritten struct after them. Spans do
 * not survive rendering, so the test about them runs the macro directly and walks its tokens.
 * Rejected input comes back as text starting with `panic: `, which lets failures be compared in
 * the same way.
 */
#include <string>
#include <vector>

#include "support.hpp"

namespace talvex::testing {
namespace {

constexpr const char* kMacro = "deserialize_default_on_error";

// The fallback function of field `field` of struct `name`, with the tokens
// that precede it (its copied `cfg` attributes).
std::string fallback_fn(const std::string& prefix, const std::string& fallback, const std::string& name,
                        const std::string& field, const std::string& ty) {
  // The space between the type and the comma is deliberate: a Rust punctuation token records
  // whether another follows it directly, so `Vec<u8> ,` and `Vec<u8>,` can differ as tokens even
  // though they parse alike.
  return prefix + " fn " + fallback + "<'de, D>(deserializer: D) -> ::std::result::Result<" + ty +
         " , D::Error> where D: ::serde::Deserializer<'de> , {"
         "  let value = <" +
         ty +
         " as ::serde::Deserialize<'de>> ::deserialize(deserializer).unwrap_or_else(|err| {"
         "    ::log::error!(\"error deserializing field '{}': {err}\", ::std::stringify!(" +
         field +
         "));"
         "    <" +
         name + " as ::std::default::Default> ::default()." + field +
         "  });"
         "  ::std::result::Result::Ok(value)"
         "}";
}

TEST(DeserializeDefaultOnError, EmitsOneFallbackPerFieldThenTheRewrittenStruct) {
  // The input has no comma after the last field but the expected struct does, because the field
  // list is written anew. The struct's own attributes are expected once, on the struct, and not on
  // the functions.
  EXPECT_EQ(expand(kMacro,
                   "#[derive(Debug, PartialEq, Eq, serde::Deserialize)] #[serde(default)]"
                   "struct Foo { a: u32, b: String }"),
            canonical(fallback_fn("", "__deserialize_Foo_a_default_on_error", "Foo", "a", "u32") +
                      fallback_fn("", "__deserialize_Foo_b_default_on_error", "Foo", "b", "String") +
                      "#[derive(Debug, PartialEq, Eq, serde::Deserialize)] #[serde(default)]"
                      "struct Foo {"
                      "  #[serde(deserialize_with = \"__deserialize_Foo_a_default_on_error\")] a: u32,"
                      "  #[serde(deserialize_with = \"__deserialize_Foo_b_default_on_error\")] b: String,"
                      "}"));
}

TEST(DeserializeDefaultOnError, CfgAttributesGoOnTheFallbackAndAllAttributesStayOnTheField) {
  // The function names the field in `default().scale`, so it has to disappear under the same
  // condition as the field. Without the copied `cfg`, a build with the condition off would refer
  // to a field that does not exist.
  EXPECT_EQ(expand(kMacro, "pub struct Settings { #[cfg(unix)] pub scale: f32 }"),
            canonical(fallback_fn("#[cfg(unix)]", "__deserialize_Settings_scale_default_on_error", "Settings", "scale",
                                  "f32") +
                      "pub struct Settings {"
                      "  #[cfg(unix)] #[serde(deserialize_with = \"__deserialize_Settings_scale_default_on_error\")]"
                      "  pub scale: f32,"
                      "}"));
  // Only a path that is exactly `cfg` counts; `cfg_attr`, `::cfg` and
  // `cfg::x` are left to the field alone.
  const char* attrs =
      "#[doc = \" Doc.\"] #[cfg(a)] #[serde(rename = \"x\")] #[cfg_attr(b, allow(dead_code))] #[::cfg(c)]"
      " #[cfg::x] #[cfg(any(d, e))]";
  // The same `attrs` text is used for input and expectation, so a lost, reordered or altered
  // attribute fails the comparison. The added `deserialize_with` comes after all of them, and the
  // two `cfg` attributes reach the function in source order although others stand between them.
  EXPECT_EQ(
      expand(kMacro, std::string("struct S {") + attrs + " pub(crate) x: Vec<u8> }"),
      canonical(fallback_fn("#[cfg(a)] #[cfg(any(d, e))]", "__deserialize_S_x_default_on_error", "S", "x", "Vec<u8>") +
                "struct S {" + attrs +
                "  #[serde(deserialize_with = \"__deserialize_S_x_default_on_error\")] pub(crate) x: Vec<u8> ,"
                "}"));
}

TEST(DeserializeDefaultOnError, StructIsReemittedWithABraceBodyAndWithoutGenericsOrWhereClause) {
  // With no fields there is no function to emit, so the struct is the whole output. The unit and
  // empty tuple forms both turn into `{}` and lose their semicolon, and empty angle brackets are
  // not counted as generic parameters.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"struct Foo;", "struct Foo {}"},
      {"struct Foo();", "struct Foo {}"},
      {"pub struct Foo {}", "pub struct Foo {}"},
      {"struct Foo<>;", "struct Foo {}"},
      {"struct Foo where u8: Copy;", "struct Foo {}"},
      {"struct Foo<> where u8: Copy, { }", "struct Foo {}"},
  };
  for (const auto& [source, expected] : cases) EXPECT_EQ(expand(kMacro, source), canonical(expected)) << source;
  // The same reduction with a field present: the function refers to plain `Foo`, and the `where`
  // clause reaches neither the function nor the struct.
  EXPECT_EQ(expand(kMacro, "struct Foo<> where u8: Copy { a: u8 }"),
            canonical(fallback_fn("", "__deserialize_Foo_a_default_on_error", "Foo", "a", "u8") +
                      "struct Foo { #[serde(deserialize_with = \"__deserialize_Foo_a_default_on_error\")] a: u8, }"));
}

// A raw identifier's `r#` cannot be part of the new identifier; the struct
// and field names are kept raw everywhere else.
TEST(DeserializeDefaultOnError, FallbackNameUsesThePlainTextOfRawIdentifiers) {
  EXPECT_EQ(expand(kMacro, "struct Foo { r#type: u8 }"),
            canonical(fallback_fn("", "__deserialize_Foo_type_default_on_error", "Foo", "r#type", "u8") +
                      "struct Foo { #[serde(deserialize_with = \"__deserialize_Foo_type_default_on_error\")]"
                      " r#type: u8, }"));
  // Both names are raw here, so both prefixes are dropped when the name is joined, giving
  // `__deserialize_Match_in_default_on_error`, while `<r#Match as ...>` and `.r#in` in the
  // function body still need theirs to be valid Rust.
  EXPECT_EQ(expand(kMacro, "struct r#Match { r#in: u8 }"),
            canonical(fallback_fn("", "__deserialize_Match_in_default_on_error", "r#Match", "r#in", "u8") +
                      "struct r#Match { #[serde(deserialize_with = \"__deserialize_Match_in_default_on_error\")]"
                      " r#in: u8, }"));
}

TEST(DeserializeDefaultOnError, FallbackNameKeepsTheCaseOfBothNames) {
  const std::string out = expand(kMacro, "struct AudioConfig { sample_rate: u32, Odd_Name: u8 }");
  for (const char* name : {"__deserialize_AudioConfig_sample_rate_default_on_error",
                           "__deserialize_AudioConfig_Odd_Name_default_on_error"}) {
    // The text around the name pins both of its ends, so a longer identifier that merely contains
    // it does not match. The definition and the quoted reference are searched separately because
    // serde finds the function through the string, and the two must agree.
    EXPECT_NE(out.find(std::string("fn ") + name + " <"), std::string::npos) << name;
    EXPECT_NE(out.find(std::string("\"") + name + "\""), std::string::npos) << name;
  }
}

TEST(DeserializeDefaultOnError, FallbackNameIsACallSiteIdentAndTheFieldKeepsItsSpan) {
  const Expansion result = run_macro(*find_macro(kMacro), tokens_of("struct Foo { a: u32 }"));
  // The output is only worth walking when the macro succeeded, so this stops the test. The message
  // after `<<` is evaluated only on failure, when `panic` holds a value.
  ASSERT_FALSE(result.panic) << *result.panic;
  const TokenStream& out = result.output;
  std::size_t seen = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // The kind is tested as well as the text because the function's name also occurs in the
    // `deserialize_with` string literal, which is not the identifier meant here.
    if (out[i].kind == TokenKind::Ident && out.text(i) == "__deserialize_Foo_a_default_on_error") {
      EXPECT_TRUE(out[i].span.is_call_site());
      ++seen;
    } else if (out.text(i) == "a" || out.text(i) == "Foo") {
      // Both names occur several times, in the function body and in the struct, and each
      // occurrence must still point at the user's source so that compiler messages land there.
      EXPECT_FALSE(out[i].span.is_call_site()) << out.text(i) << " at " << i;
    }
  }
  // Guards against an empty pass: if the name were never found, the loop would not have checked
  // its span at all.
  EXPECT_EQ(seen, 1u);
}

TEST(DeserializeDefaultOnError, FailuresInTheOrderOfChecking) {
  const char* not_struct = "macro can only be applied to struct definitions";
  const char* generic = "macro does not support structs with generic parameters";
  const char* unnamed = "macro does not support structs with unnamed fields";
  // Input that does not parse as a struct, such as a field without a type, gets the same message
  // as an enum. `struct S<T>(T);` breaks two rules at once and must report the generic parameter,
  // which fixes the order of those two checks.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"enum E { A, B }", not_struct},
      {"union U { a: u8 }", not_struct},
      {"fn f() {}", not_struct},
      {"", not_struct},
      {"struct S { a }", not_struct},
      {"struct S { a: u8 = 1 }", not_struct},
      {"struct S; struct T;", not_struct},
      {"struct S<'a> { a: &'a u8 }", generic},
      {"struct S<T> { a: T }", generic},
      {"struct S<const N: usize> { a: [u8; N] }", generic},
      {"struct S<T>(T);", generic},
      {"struct S(u8);", unnamed},
      {"pub struct S(pub u8, u16);", unnamed},
  };
  for (const auto& [source, message] : cases)
    EXPECT_EQ(expand(kMacro, source), std::string("panic: ") + message) << source;
}

}  // namespace
}  // namespace talvex::testing
