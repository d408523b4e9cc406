#include <string>
#include <vector>

#include "enums/enums.hpp"
#include "support.hpp"

namespace talvex::testing {
namespace {

// `message` leaves out the "panic: " prefix, which `expect_panics` puts in front before comparing.
struct PanicCase {
  const char* source;
  const char* message;
};

void expect_panics(std::string_view macro, const std::vector<PanicCase>& cases) {
  for (const PanicCase& c : cases) {
    // The source is streamed as the failure label, and EXPECT lets the remaining rows run after a
    // mismatch.
    EXPECT_EQ(expand(macro, c.source), std::string("panic: ") + c.message) << c.source;
  }
}

// Gives the output as tokens for tests that look past the rendered text. The macro name has to be
// a registered one, because the result of `find_macro` is dereferenced without a test.
TokenStream run(std::string_view macro, std::string_view source) {
  const Expansion result = run_macro(*find_macro(macro), tokens_of(source));
  // The streamed part is evaluated only when the check fails, so `*result.panic` is read only when
  // a panic is there. The failure is recorded but does not stop the calling test.
  EXPECT_FALSE(result.panic) << *result.panic;
  return result.output;
}

// The result points into `out`, so the stream must be a named variable that outlives it. It is
// null when there is no literal, which is why callers assert on it before reading.
const Token* last_literal(const TokenStream& out) {
  const Token* found = nullptr;
  for (const Token& t : out.tokens()) {
    // Keeps overwriting, so the last match wins. For EnumFromStr that is the error format, which
    // follows all the keys; for EnumAll it is the array length, the only literal there.
    if (t.kind == TokenKind::Literal) found = &t;
  }
  return found;
}

// ---- EnumFromStr --------------------------------------------------------

TEST(EnumFromStr, MatchesLowercasedKeysAndFormatsTheError) {
  // The input is lowercased before the match, so the keys have to be lowercase too. The error
  // formats `s` itself, so the user sees the string as typed.
  EXPECT_EQ(expand("EnumFromStr", "enum Dir { North, South }"),
            canonical("impl ::std::str::FromStr for Dir {"
                      "  type Err = ::std::string::String;"
                      "  fn from_str(s: &str) -> ::std::result::Result<Self, Self::Err> {"
                      "    match s.to_ascii_lowercase().as_str() {"
                      "      \"north\" => ::std::result::Result::Ok(Self::North),"
                      "      \"south\" => ::std::result::Result::Ok(Self::South),"
                      "      _ => ::std::result::Result::Err(::std::format!(\"invalid Dir string: '{}'\", s))"
                      "    } } }"));
}

TEST(EnumFromStr, KeysFoldAsciiCapitalsOnly) {
  // `\xC3\x84` is a capital A with diaeresis in UTF-8. Rust's `to_ascii_lowercase` leaves it alone
  // at run time, so the key must keep it as well or the variant could never be matched. The escape
  // ends before `p` because that is not a hex digit; a letter from a to f there would be read as
  // part of it.
  const TokenStream out = run("EnumFromStr", "enum K { NorthEast, \xC3\x84pFEL, r#Type, snake_CASE_9 }");
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // A key is a literal directly followed by the `=` of its `=>`. The error format is followed by
    // a comma, so it is not collected.
    if (out[i].kind == TokenKind::Literal && i + 1 < out.size() && is_punct(out, i + 1, '=')) {
      keys.emplace_back(out.text(i));
    }
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"northeast", "\xC3\x84pfel", "r#type", "snake_case_9"}));
}

TEST(EnumFromStr, ErrorFormatIsOneStringLiteralNamingTheEnum) {
  const TokenStream out = run("EnumFromStr", "enum r#Dir { A }");
  const Token* format = last_literal(out);
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->literal_form, LiteralForm::String);
  EXPECT_EQ(out.text(*format), "invalid r#Dir string: '{}'");
  EXPECT_TRUE(format->span.is_call_site());
}

TEST(EnumFromStr, EmptyEnumHasOnlyTheWildcardArm) {
  // Rust requires a match on `&str` to have a catch-all arm, so the wildcard has to be there even
  // without keys. Every string then gives the error.
  EXPECT_EQ(expand("EnumFromStr", "enum Never {}"),
            canonical("impl ::std::str::FromStr for Never {"
                      "  type Err = ::std::string::String;"
                      "  fn from_str(s: &str) -> ::std::result::Result<Self, Self::Err> {"
                      "    match s.to_ascii_lowercase().as_str() {"
                      "      _ => ::std::result::Result::Err(::std::format!(\"invalid Never string: '{}'\", s))"
                      "    } } }"));
}

TEST(EnumFromStr, EmptyFieldListsAndDiscriminantsPass) {
  // `B()` and `C {}` have field lists with nothing in them and are accepted, because this macro
  // looks for actual fields. EnumAll rejects the same forms.
  const std::string out = expand("EnumFromStr", "enum E { A = 5, B(), C {} }");
  // Searches for single arms rather than the whole output. The fragment goes through `canonical`
  // too, since the spacing has to agree for the substring to be found.
  EXPECT_NE(out.find(canonical("\"a\" => ::std::result::Result::Ok(Self::A),")), std::string::npos) << out;
  EXPECT_NE(out.find(canonical("\"b\" => ::std::result::Result::Ok(Self::B),")), std::string::npos) << out;
  EXPECT_NE(out.find(canonical("\"c\" => ::std::result::Result::Ok(Self::C),")), std::string::npos) << out;
}

TEST(EnumFromStr, FailuresInOrderOfChecking) {
  // Leftover input is reported first, then the kind of item, then the first variant with fields.
  // The two mixed enums hold the same variants in opposite order: `B, C` blames `E::B` and `C, B`
  // blames `E::C`.
  expect_panics("EnumFromStr",
                {
                    {"enum E { A } extra", "unable to parse input: Error(\"unexpected token\")"},
                    {"struct S(u8);", "EnumFromStr derive macro can only be applied to enums; S is not an enum"},
                    {"union U { a: u8 }", "EnumFromStr derive macro can only be applied to enums; U is not an enum"},
                    {"enum E { A, B(u8), C { x: u8 } }",
                     "EnumFromStr macro only supports enums with only fieldless variants; E::B has fields"},
                    {"enum E { C { x: u8 }, B(u8) }",
                     "EnumFromStr macro only supports enums with only fieldless variants; E::C has fields"},
                    {"enum r#E { r#B(u8) }",
                     "EnumFromStr macro only supports enums with only fieldless variants; r#E::r#B has fields"},
                });
}

// ---- EnumAll ------------------------------------------------------------

TEST(EnumAll, ListsVariantsInDeclarationOrderWithSuffixedCount) {
  const std::string doc = "#[doc = \"Every variant of the enum, in the order of declaration.\"]";
  EXPECT_EQ(expand("EnumAll", "enum Dir { North, South }"),
            canonical("impl Dir { " + doc + " pub const ALL: [Self; 2usize] = [Self::North, Self::South,]; }"));
  EXPECT_EQ(expand("EnumAll", "enum Never {}"),
            canonical("impl Never { " + doc + " pub const ALL: [Self; 0usize] = []; }"));
  EXPECT_EQ(expand("EnumAll", "#[repr(u8)] enum E { B = 2, A = 1, C }"),
            canonical("impl E { " + doc + " pub const ALL: [Self; 3usize] = [Self::B, Self::A, Self::C,]; }"));
}

TEST(EnumAll, CountIsAUsizeLiteral) {
  const TokenStream out = run("EnumAll", "enum Dir { North, South }");
  const Token* count = last_literal(out);
  ASSERT_NE(count, nullptr);
  // The suffix lives in the literal's form and not in its text, so the text is "2" while the
  // rendered token reads `2usize`.
  EXPECT_EQ(count->literal_form, LiteralForm::UsizeSuffixed);
  EXPECT_EQ(out.text(*count), "2");
}

TEST(EnumAll, FailuresInOrderOfChecking) {
  // In the first enum `X` passes and the check goes on to `A`. In the last one both variants are
  // wrong and only the first is named.
  expect_panics("EnumAll", {
                               {"enum E { A } extra", "Unable to parse input: Error(\"unexpected token\")"},
                               {"struct S;", "EnumAll only supports enums; S is not an enum"},
                               {"union U { a: u8 }", "EnumAll only supports enums; U is not an enum"},
                               // Empty lists have no fields, yet they are not unit variants.
                               {"enum E { X, A() }",
                                "EnumAll only supports enums with fieldless variants; E::A is not a fieldless variant"},
                               {"enum E { A {}, B }",
                                "EnumAll only supports enums with fieldless variants; E::A is not a fieldless variant"},
                               {"enum E { A(u8), B { x: u8 } }",
                                "EnumAll only supports enums with fieldless variants; E::A is not a fieldless variant"},
                           });
}

// ---- CustomValueEnum ----------------------------------------------------

// The output for an enum `name` whose kept variants are `kept`.
std::string value_enum_output(std::string_view name, const std::vector<std::string>& kept) {
  // Both strings are built in the order of `kept`. For `E` with A and C the slice holds
  // `E::A,E::C,` and the match gets one arm each for `Self::A` and `Self::C`.
  std::string variants;
  std::string arms;
  for (const std::string& k : kept) {
    variants += concat(name, "::", k, ",");
    // The generated arm calls `self.to_str()`, which this macro does not define. The enum has to
    // get it elsewhere, for example from EnumDisplay.
    arms += concat("Self::", k, " => ::std::option::Option::Some(::clap::builder::PossibleValue::new(self.to_str())),");
  }
  // The wildcard follows the arms in every case. It is where a skipped variant ends up, giving
  // `None`.
  return canonical(concat("impl ::clap::ValueEnum for ", name,
                          " {"
                          "  fn value_variants<'a>() -> &'a [Self] { const ALL: &[",
                          name, "] = &[", variants,
                          "]; ALL }"
                          "  fn to_possible_value(&self) -> ::std::option::Option< ::clap::builder::PossibleValue> {"
                          "    match self { ",
                          arms, " _ => ::std::option::Option::None } } }"));
}

TEST(CustomValueEnum, KeepsEveryVariantAndAlwaysEndsWithTheWildcard) {
  // The expected text is spelled out here without `value_enum_output`, so a mistake in that helper
  // cannot hide in this comparison. The later tests rely on the helper.
  EXPECT_EQ(
      expand("CustomValueEnum", "enum Mode { Fast, SlowAndSteady }"),
      canonical("impl ::clap::ValueEnum for Mode {"
                "  fn value_variants<'a>() -> &'a [Self] {"
                "    const ALL: &[Mode] = &[Mode::Fast, Mode::SlowAndSteady,]; ALL }"
                "  fn to_possible_value(&self) -> ::std::option::Option< ::clap::builder::PossibleValue> {"
                "    match self {"
                "      Self::Fast => ::std::option::Option::Some(::clap::builder::PossibleValue::new(self.to_str())),"
                "      Self::SlowAndSteady => "
                "          ::std::option::Option::Some(::clap::builder::PossibleValue::new(self.to_str())),"
                "      _ => ::std::option::Option::None } } }"));
  EXPECT_EQ(expand("CustomValueEnum", "enum Never {}"), value_enum_output("Never", {}));
}

TEST(CustomValueEnum, SkipAttributeForms) {
  struct Case {
    const char* attrs;
    // Whether `B` disappears from both the slice and the match arms.
    bool skipped;
  };
  // Any of the three delimiters works, and repeats or a trailing comma do no harm. An empty list
  // does not skip, but it does not stop a later attribute from doing so either.
  const std::vector<Case> cases = {
      {"#[value_enum(skip)]", true},
      {"#[value_enum(skip,)]", true},
      {"#[value_enum(skip, skip)]", true},
      {"#[value_enum[skip]]", true},
      {"#[value_enum{skip}]", true},
      {"#[value_enum()]", false},
      {"#[value_enum()] #[value_enum(skip)]", true},
      // Once skipped, later attributes are not read, bad ones included.
      {"#[value_enum(skip)] #[value_enum(other)]", true},
      {"#[value_enum(skip)] #[value_enum]", true},
      // Only the single identifier `value_enum` names the attribute.
      {"#[other::value_enum(skip)]", false},
      {"#[::value_enum(skip)]", false},
      {"#[doc = \"value_enum(skip)\"] #[allow(skip)]", false},
  };
  for (const Case& c : cases) {
    // The attributes go on the middle variant, so a skip must leave `A, C` and also shows that the
    // neighbours are unaffected.
    const std::string source = concat("enum E { A, ", c.attrs, " B, C }");
    EXPECT_EQ(expand("CustomValueEnum", source),
              value_enum_output(
                  "E", c.skipped ? std::vector<std::string>{"A", "C"} : std::vector<std::string>{"A", "B", "C"}))
        << c.attrs;
  }
}

TEST(CustomValueEnum, AllSkippedIsLikeNoVariants) {
  // Skipping removes variants but is no error when none remain: the slice is empty and only the
  // wildcard arm is left.
  EXPECT_EQ(expand("CustomValueEnum", "enum E { #[value_enum(skip)] A, #[value_enum(skip)] B }"),
            value_enum_output("E", {}));
}

TEST(CustomValueEnum, ShouldSkipReadsOnlyValueEnumAttributes) {
  // The parsed model points into its token stream, so the stream needs a name and must outlive
  // `item`. Parsing a temporary would leave the attributes dangling.
  const TokenStream none = tokens_of("enum E { A }");
  // `std::get` throws if the parse failed, which ends the test here.
  const ItemInput item = std::get<ItemInput>(parse_item(none));
  EXPECT_FALSE(enums::value_enum_should_skip(item.data.variants[0].attrs));
  // The `serde(skip)` in front is passed over, and the scan goes on to the attribute that counts.
  const TokenStream marked = tokens_of("enum E { #[serde(skip)] #[value_enum(skip)] A }");
  const ItemInput marked_item = std::get<ItemInput>(parse_item(marked));
  EXPECT_TRUE(enums::value_enum_should_skip(marked_item.data.variants[0].attrs));
}

TEST(CustomValueEnum, FailuresInOrderOfChecking) {
  // The macro wraps the attribute parser's own error in this text, so each expected message is the
  // prefix plus the error's debug form.
  const std::string leading = "Failed to parse value_enum attribute: ";
  const std::string invalid = leading + "Error(\"Invalid value_enum meta\")";
  const std::string comma = leading + "Error(\"expected `,`\")";
  // The struct row carries a bad `value_enum` attribute and still gets the message about enums, so
  // the item kind is tested before attributes are read. Within a list, `skip` must be a plain
  // identifier: paths and `r#skip` are invalid meta. Once `skip` has been read, anything but a
  // comma or the end gives the comma error, as in `skip = true`. In the last row `A` is skipped
  // and `B` fails before `C` is reached.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"enum E { A } extra", "Unable to parse input: Error(\"unexpected token\")"},
      {"struct S { #[value_enum(bad)] x: u8 }", "CustomValueEnum only supports enums"},
      {"union U { a: u8 }", "CustomValueEnum only supports enums"},
      {"enum E { #[value_enum] A }",
       leading + "Error(\"expected attribute arguments in parentheses: #[value_enum(...)]\")"},
      {"enum E { #[value_enum = 1] A }", leading + "Error(\"expected parentheses: #[value_enum(...)]\")"},
      {"enum E { #[value_enum(skip, 3)] A }",
       leading + "Error(\"unexpected literal in nested attribute, expected ident\")"},
      {"enum E { #[value_enum(skip,,)] A }",
       leading + "Error(\"unexpected token in nested attribute, expected ident\")"},
      {"enum E { #[value_enum(skip, other)] A }", invalid},
      {"enum E { #[value_enum(other, skip)] A }", invalid},
      {"enum E { #[value_enum(::skip)] A }", invalid},
      {"enum E { #[value_enum(a::skip)] A }", invalid},
      {"enum E { #[value_enum(r#skip)] A }", invalid},
      {"enum E { #[value_enum(skip = true)] A }", comma},
      {"enum E { #[value_enum(skip(x))] A }", comma},
      {"enum E { #[value_enum(skip skip)] A }", comma},
      // The first bad attribute in declaration order is the one reported.
      {"enum E { #[value_enum(other)] #[value_enum(skip)] A }", invalid},
      {"enum E { A, #[value_enum(first)] B, #[value_enum] C }", invalid},
      {"enum E { #[value_enum(skip)] A, #[value_enum] B, #[value_enum(x)] C }",
       leading + "Error(\"expected attribute arguments in parentheses: #[value_enum(...)]\")"},
  };
  for (const auto& [source, message] : cases) {
    EXPECT_EQ(expand("CustomValueEnum", source), "panic: " + message) << source;
  }
}

// ---- MatchEachVariantMacro ---------------------------------------------

TEST(MatchEachVariantMacro, DefinesBothRules) {
  // The first rule yields `$match_arm` as it is; the second, chosen by `:variant(...)`, wraps it
  // in the variant that matched. For a `VariantB(7)`, `x => x + 1` gives 8 and `x => :variant(x +
  // 1)` gives `VariantB(8)`. One `$field` is bound per arm, hence the demand for exactly one
  // unnamed field.
  EXPECT_EQ(expand("MatchEachVariantMacro", "enum Example { VariantA(u16), VariantB(u32), VariantC(u64) }"),
            canonical("macro_rules! match_each_variant {"
                      "  ($value:expr, $field:ident => $match_arm:expr) => { match $value {"
                      "    Example::VariantA($field) => $match_arm,"
                      "    Example::VariantB($field) => $match_arm,"
                      "    Example::VariantC($field) => $match_arm, } };"
                      "  ($value:expr, $field:ident => :variant($match_arm:expr)) => { match $value {"
                      "    Example::VariantA($field) => Example::VariantA($match_arm),"
                      "    Example::VariantB($field) => Example::VariantB($match_arm),"
                      "    Example::VariantC($field) => Example::VariantC($match_arm), } }; }"));
  EXPECT_EQ(expand("MatchEachVariantMacro", "enum Never {}"),
            canonical("macro_rules! match_each_variant {"
                      "  ($value:expr, $field:ident => $match_arm:expr) => { match $value { } };"
                      "  ($value:expr, $field:ident => :variant($match_arm:expr)) => { match $value { } }; }"));
}

TEST(MatchEachVariantMacro, DollarsStandAloneAndArrowsAreJoint) {
  // A single variant means one arm per rule, which the totals after the loop rely on.
  const TokenStream out = run("MatchEachVariantMacro", "enum E { V(u8) }");
  std::size_t dollars = 0;
  std::size_t arrows = 0;
  bool variant_marker = false;
  // Stops one token early because the checks read the token at `i + 1`.
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    if (is_punct(out, i, '$')) {
      ++dollars;
      EXPECT_EQ(out[i].spacing, Spacing::Alone) << i;
      EXPECT_EQ(out[i + 1].kind, TokenKind::Ident) << i;
      EXPECT_TRUE(out[i].span.is_call_site());
    }
    // `=` must be Joint and `>` Alone for the pair to be read as the one operator `=>`.
    if (is_punct(out, i, '=') && is_punct(out, i + 1, '>')) {
      ++arrows;
      EXPECT_EQ(out[i].spacing, Spacing::Joint) << i;
      EXPECT_EQ(out[i + 1].spacing, Spacing::Alone) << i;
    }
    // The name test keeps out the colons of `$value:expr` and `$field:ident`. Reading `i - 1`
    // below is in range, since the output opens with `macro_rules`.
    if (is_punct(out, i, ':') && is_ident(out, i + 1, "variant")) {
      variant_marker = true;
      EXPECT_EQ(out[i].spacing, Spacing::Alone);
      // `=>` comes right before the marker: its `>` must not join the `:`.
      EXPECT_TRUE(is_punct(out, i - 1, '>'));
      EXPECT_EQ(out[i - 1].spacing, Spacing::Alone);
    }
  }
  // Per rule: three in the matcher, then `$value` and two per arm in the body.
  EXPECT_EQ(dollars, 2 * (3u + 1u + 2u));
  // Per rule: one in the matcher, the rule's own and one per arm.
  EXPECT_EQ(arrows, 2 * (1u + 1u + 1u));
  // Shows that the marker was met, so the spacing checks inside that branch really ran.
  EXPECT_TRUE(variant_marker);
}

TEST(MatchEachVariantMacro, VariantNamesKeepTheirSpans) {
  // `lexed` is kept in a variable for the whole test, as the macro reads its tokens.
  const LexedSource lexed = lex("enum E { V(u8) }");
  const Expansion result = run_macro(*find_macro("MatchEachVariantMacro"), lexed.tokens);
  ASSERT_FALSE(result.panic);
  for (std::size_t i = 0; i < result.output.size(); ++i) {
    // These two names come from the user's enum. Their input spans let compiler errors in the
    // generated macro point at the user's source.
    if (is_ident(result.output, i, "V") || is_ident(result.output, i, "E")) {
      EXPECT_FALSE(result.output[i].span.is_call_site()) << i;
    }
  }
}

TEST(MatchEachVariantMacro, FailuresInOrderOfChecking) {
  // Each variant is tested first for unnamed fields and then for having exactly one. `V()` passes
  // the first test and fails the second with a count of 0, so `W` behind it is never reported. The
  // count message has the layout of Rust's `assert_eq!`, line breaks and indentation included.
  expect_panics(
      "MatchEachVariantMacro",
      {
          {"enum E { A(u8) } extra", "Unable to parse input: Error(\"unexpected token\")"},
          {"struct S(u8);", "S is not an enum"},
          {"union U { a: u8 }", "U is not an enum"},
          {"enum Example { VariantA, VariantB(u8, u8) }", "Example::VariantA should have unnamed fields"},
          {"enum Example { VariantA(u8), VariantB { x: u8 } }", "Example::VariantB should have unnamed fields"},
          {"enum Example { V {} }", "Example::V should have unnamed fields"},
          {"enum Example { V(u8, u16) }",
           "assertion `left == right` failed: Example::V has 2 unnamed fields, expected 1\n  left: 2\n right: 1"},
          {"enum Example { V(), W }",
           "assertion `left == right` failed: Example::V has 0 unnamed fields, expected 1\n  left: 0\n right: 1"},
          // Both tests of a variant come before the next variant.
          {"enum Example { A(u8, u8, u8), B }",
           "assertion `left == right` failed: Example::A has 3 unnamed fields, expected 1\n  left: 3\n right: 1"},
      });
}

}  // namespace
}  // namespace talvex::testing
