#include <string>
#include <variant>
#include <vector>

#include "config/config.hpp"
#include "file_lexer/file_lexer.hpp"
#include "model/item.hpp"
#include "support.hpp"

namespace talvex::testing {
namespace {

using config::CfgDisplayAttr;

// Renders source with the spacing the emitter gives template tokens, so that
// `?;` reads as the two tokens the output holds.
std::string generated(std::string_view source) { return to_string(lex_template(source)); }

// Fits only a struct named `S` without generics. It leaves the braces of the impl and of `fmt`
// open, so whatever is appended has to close both.
const std::string kHead =
    "impl ::std::fmt::Display for S {"
    "  fn fmt(&self, f: &mut ::std::fmt::Formatter<'_>) -> ::std::fmt::Result {"
    "    ::std::writeln!(f)?;";

// The last field uses `write!` without `?;` because it is the tail expression whose result `fmt`
// returns. With foo = 1 and bar = "x" the generated code prints a newline, `  foo: 1`, a newline
// and `  bar: x`, with no newline at the end. The leading newline puts a nested struct's fields
// below the label of the field that holds it.
TEST(ConfigDisplay, OneLinePerFieldTheLastWithoutQuestionMark) {
  EXPECT_EQ(expand("ConfigDisplay", "struct Config { foo: u32, bar: String }"),
            generated("impl ::std::fmt::Display for Config {"
                      "  fn fmt(&self, f: &mut ::std::fmt::Formatter<'_>) -> ::std::fmt::Result {"
                      "    ::std::writeln!(f)?;"
                      "    ::std::writeln!(f, \"{}\", format!(\"  foo: {}\", self.foo))?;"
                      "    ::std::write!(f, \"{}\", format!(\"  bar: {}\", self.bar))"
                      "  } }"));
}

// The field under test is followed by `z`, so its expected line has the `writeln!` form ending in
// `?;`, never the form of a last field.
struct LineCase {
  const char* field;  // one field declaration, options included
  const char* line;   // its line when another field follows it
};

// Options act on separate parts of the line, so they combine in whatever order they are written:
// `debug_fmt` turns `{}` into `{:?}`, `path` adds `.display()` to the value, and `indent_nested`
// adds a `replace` to the finished string. That last one turns a nested `\n  x: 1` into `\n    x:
// 1`, two columns deeper. For an `Option` the label is inside both branches, so `None` still
// prints a labelled line; the closure's `f` is the contained value and hides the formatter `f`.
TEST(ConfigDisplay, ValueFormsFollowOptionsAndTheOptionRule) {
  const std::vector<LineCase> cases = {
      {"a: u32", R"(::std::writeln!(f, "{}", format!("  a: {}", self.a))?;)"},
      {"#[cfg_display()] a: u32", R"(::std::writeln!(f, "{}", format!("  a: {}", self.a))?;)"},
      {"#[cfg_display(debug_fmt)] a: u32", R"(::std::writeln!(f, "{}", format!("  a: {:?}", self.a))?;)"},
      {"#[cfg_display(debug_fmt, debug_fmt)] a: u32", R"(::std::writeln!(f, "{}", format!("  a: {:?}", self.a))?;)"},
      {"#[cfg_display(path)] a: PathBuf", R"(::std::writeln!(f, "{}", format!("  a: {}", self.a.display()))?;)"},
      {"a: Option<u32>",
       R"(::std::writeln!(f, "{}",
            self.a.as_ref().map(|f| format!("  a: {}", f)).unwrap_or_else(|| "  a: <None>".into()))?;)"},
      {"#[cfg_display(debug_fmt)] a: Option<String>",
       R"(::std::writeln!(f, "{}",
            self.a.as_ref().map(|f| format!("  a: {:?}", f)).unwrap_or_else(|| "  a: <None>".into()))?;)"},
      {"#[cfg_display(path)] a: Option<PathBuf>",
       R"(::std::writeln!(f, "{}",
            self.a.as_ref().map(|f| format!("  a: {}", f.display())).unwrap_or_else(|| "  a: <None>".into()))?;)"},
      {"a: ::Option<u32>",
       R"(::std::writeln!(f, "{}",
            self.a.as_ref().map(|f| format!("  a: {}", f)).unwrap_or_else(|| "  a: <None>".into()))?;)"},
      // Only the spelling `Option` counts, not what a path resolves to.
      {"a: std::option::Option<u32>", R"(::std::writeln!(f, "{}", format!("  a: {}", self.a))?;)"},
      {"a: core::option::Option<u32>", R"(::std::writeln!(f, "{}", format!("  a: {}", self.a))?;)"},
      {"a: (Option<u32>)", R"(::std::writeln!(f, "{}", format!("  a: {}", self.a))?;)"},
      {"a: &'static Option<u32>", R"(::std::writeln!(f, "{}", format!("  a: {}", self.a))?;)"},
      {"a: [Option<u32>; 2]", R"(::std::writeln!(f, "{}", format!("  a: {}", self.a))?;)"},
      {"a: Optional<u32>", R"(::std::writeln!(f, "{}", format!("  a: {}", self.a))?;)"},
      {"#[cfg_display(indent_nested)] a: Inner",
       R"(::std::writeln!(f, "{}", format!("  a: {}", self.a).replace("\n  ", "\n    "))?;)"},
      {"#[cfg_display(path, debug_fmt, indent_nested)] p: P",
       R"(::std::writeln!(f, "{}", format!("  p: {:?}", self.p.display()).replace("\n  ", "\n    "))?;)"},
      {"#[cfg_display(indent_nested, path)] a: Option<P>",
       R"(::std::writeln!(f, "{}",
            self.a.as_ref().map(|f| format!("  a: {}", f.display())).unwrap_or_else(|| "  a: <None>".into())
                .replace("\n  ", "\n    "))?;)"},
      // Only the first `cfg_display` attribute is read; others are not ours.
      {"#[cfg_display(debug_fmt)] #[cfg_display(skip)] a: u32",
       R"(::std::writeln!(f, "{}", format!("  a: {:?}", self.a))?;)"},
      {"#[doc = \"skip\"] #[other(skip)] #[x::cfg_display(skip)] a: u32",
       R"(::std::writeln!(f, "{}", format!("  a: {}", self.a))?;)"},
      {"pub(crate) r#type: u32", R"(::std::writeln!(f, "{}", format!("  r#type: {}", self.r#type))?;)"},
  };
  // Closes the two braces that `kHead` opened. With head and tail fixed, a mismatch points at the
  // line of the case itself.
  const std::string tail = R"(::std::write!(f, "{}", format!("  z: {}", self.z)) } })";
  for (const LineCase& c : cases) {
    EXPECT_EQ(expand("ConfigDisplay", std::string("struct S { ") + c.field + ", z: u8 }"),
              generated(kHead + c.line + tail))
        << c.field;
  }
}

// The shown field `b` sits between skipped ones, so the `write!` form has to go to the last shown
// field, not to the last declared one. `skip` wins over other options in the same attribute, and
// the unknown word in the second attribute of `d` raises no error.
TEST(ConfigDisplay, SkippedFieldsAreLeftOutAndTheLastShownFieldEndsTheBody) {
  EXPECT_EQ(expand("ConfigDisplay",
                   "struct S { #[cfg_display(skip)] a: u8, b: u8, #[cfg_display(debug_fmt, skip,)] c: NoFmt,"
                   "  #[cfg_display(skip)] #[cfg_display(bogus)] d: u8 }"),
            generated(kHead + R"(::std::write!(f, "{}", format!("  b: {}", self.b)) } })"));
}

// The new bounds go after a parameter's own, and only on type parameters: lifetimes, const
// parameters and the where clause pass through unchanged. `{}` needs `Display` and `{:?}` needs
// `Debug`. The default `= u8` disappears because Rust does not allow defaults in impl generics.
TEST(ConfigDisplay, EveryTypeParameterGetsDisplayAndDebug) {
  EXPECT_EQ(expand("ConfigDisplay", "struct C<'a, T: Clone, const N: usize> where T: Default { r: &'a T }"),
            generated("impl<'a, T: Clone + ::std::fmt::Display + ::std::fmt::Debug, const N: usize>"
                      "  ::std::fmt::Display for C<'a, T, N> where T: Default {"
                      "  fn fmt(&self, f: &mut ::std::fmt::Formatter<'_>) -> ::std::fmt::Result {"
                      "    ::std::writeln!(f)?;"
                      "    ::std::write!(f, \"{}\", format!(\"  r: {}\", self.r))"
                      "  } }"));
  // Unused and bare parameters get both bounds too; a trailing `+` takes no second one.
  EXPECT_EQ(expand("ConfigDisplay", "struct G<T, U: Clone + , V = u8> { v: V }"),
            generated("impl<T: ::std::fmt::Display + ::std::fmt::Debug,"
                      "  U: Clone + ::std::fmt::Display + ::std::fmt::Debug,"
                      "  V: ::std::fmt::Display + ::std::fmt::Debug>"
                      "  ::std::fmt::Display for G<T, U, V> {"
                      "  fn fmt(&self, f: &mut ::std::fmt::Formatter<'_>) -> ::std::fmt::Result {"
                      "    ::std::writeln!(f)?;"
                      "    ::std::write!(f, \"{}\", format!(\"  v: {}\", self.v))"
                      "  } }"));
}

TEST(ConfigDisplay, GeneratedTokensHaveCallSiteSpansAndFieldNamesKeepTheirs) {
  const Expansion result = run_macro(*find_macro("ConfigDisplay"), tokens_of("struct S { foo: u8 }"));
  ASSERT_FALSE(result.panic) << *result.panic;
  const TokenStream& out = result.output;
  std::size_t labels = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (is_ident(out, i, "foo") || is_ident(out, i, "S")) {
      EXPECT_FALSE(out[i].span.is_call_site());
    } else if (out[i].kind != TokenKind::Close) {
      EXPECT_TRUE(out[i].span.is_call_site()) << out.text(i);
    }
    if (out[i].kind == TokenKind::Literal && out.text(i) == "  foo: {}") {
      EXPECT_EQ(out[i].literal_form, LiteralForm::String);
      ++labels;
    }
  }
  EXPECT_EQ(labels, 1u);
}

// The checks run in this order: parsing, kind of item, attributes of all fields, at least one
// shown field, named fields. Inputs with two faults pin it: the enum with a bogus option reports
// its kind, `S(u32, #[cfg_display(bogus)] u32)` reports the attribute before the missing names,
// and `S(#[cfg_display(skip)] u32)` reports that no field is left. An option is a single word, so
// after `skip` or `path` anything but a comma is an error.
TEST(ConfigDisplay, FailuresInTheOrderTheyAreChecked) {
  // Shared by all attribute failures; the parser's own error follows in its `Error("...")` form.
  const std::string attr = "Failed to parse cfg_display field attribute: ";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"struct S { a: u8 } extra", "Unable to parse input: Error(\"unexpected token\")"},
      {"enum E { A(#[cfg_display(bogus)] u8) }", "ConfigDisplay derive macro only applies to structs"},
      {"union U { #[cfg_display(bogus)] a: u8 }", "ConfigDisplay derive macro only applies to structs"},
      {"struct S { #[cfg_display(bogus)] a: u8 }", attr + "Error(\"Invalid cfg_display meta\")"},
      {"struct S { #[cfg_display(debug_fmt, bogus)] a: u8 }", attr + "Error(\"Invalid cfg_display meta\")"},
      {"struct S { #[cfg_display(self::skip)] a: u8 }", attr + "Error(\"Invalid cfg_display meta\")"},
      {"struct S { #[cfg_display(Skip)] a: u8 }", attr + "Error(\"Invalid cfg_display meta\")"},
      {"struct S { #[cfg_display] a: u8 }",
       attr + "Error(\"expected attribute arguments in parentheses: #[cfg_display(...)]\")"},
      {"struct S { #[cfg_display = \"skip\"] a: u8 }", attr + "Error(\"expected parentheses: #[cfg_display(...)]\")"},
      {"struct S { #[cfg_display(skip = true)] a: u8 }", attr + "Error(\"expected `,`\")"},
      {"struct S { #[cfg_display(path(x))] a: u8 }", attr + "Error(\"expected `,`\")"},
      {"struct S { #[cfg_display(skip, 3)] a: u8 }",
       attr + "Error(\"unexpected literal in nested attribute, expected ident\")"},
      {"struct S { #[cfg_display(bogus)] #[cfg_display(skip)] a: u8 }", attr + "Error(\"Invalid cfg_display meta\")"},
      // The first bad attribute in declaration order, even behind a skipped field.
      {"struct S { #[cfg_display(skip)] a: u8, #[cfg_display(one)] b: u8, #[cfg_display] c: u8 }",
       attr + "Error(\"Invalid cfg_display meta\")"},
      {"struct S(u32, #[cfg_display(bogus)] u32);", attr + "Error(\"Invalid cfg_display meta\")"},
      {"struct S;", "ConfigDisplay derive macro only applies to structs with fields"},
      {"struct S {}", "ConfigDisplay derive macro only applies to structs with fields"},
      {"struct S();", "ConfigDisplay derive macro only applies to structs with fields"},
      {"struct S { #[cfg_display(skip)] a: u8, #[cfg_display(skip)] b: u8 }",
       "ConfigDisplay derive macro only applies to structs with fields"},
      {"struct S(#[cfg_display(skip)] u32);", "ConfigDisplay derive macro only applies to structs with fields"},
      {"struct S(u32);", "ConfigDisplay derive macro only supports structs with named fields"},
      {"struct S(#[cfg_display(skip)] u32, u8);", "ConfigDisplay derive macro only supports structs with named fields"},
  };
  for (const auto& [source, message] : cases) {
    // `expand` returns a panic as text, so a case that wrongly succeeds shows its output in the
    // mismatch.
    EXPECT_EQ(expand("ConfigDisplay", source), "panic: " + message) << source;
  }
}

// The parser returns the list as written, repeats included, so its callers must cope with
// duplicates. A trailing comma adds no entry.
TEST(ConfigDisplay, ParseCfgDisplayAttrsKeepsOptionsInWrittenOrder) {
  const TokenStream tokens = tokens_of(
      "struct S { #[serde(skip)] #[cfg_display(path, skip, debug_fmt, debug_fmt, indent_nested,)] a: u8,"
      "  #[cfg_display[skip]] b: u8, #[cfg_display{debug_fmt}] c: u8, d: u8 }");
  const ParseResult<ItemInput> parsed = parse_item(tokens);
  // Has to be an ASSERT: `std::get` below would throw on a parse error.
  ASSERT_TRUE(std::holds_alternative<ItemInput>(parsed));
  // Refers into `parsed`, which therefore has to stay alive for the rest of the test.
  const std::vector<FieldDecl>& fields = std::get<ItemInput>(parsed).data.fields.fields;
  using enum CfgDisplayAttr;
  // The `skip` inside `#[serde(skip)]` adds nothing: the one `Skip` comes from `cfg_display`.
  EXPECT_EQ(config::parse_cfg_display_attrs(fields[0]),
            (std::vector<CfgDisplayAttr>{Path, Skip, DebugFmt, DebugFmt, IndentNested}));
  // Brackets and braces around the options are accepted just like parentheses.
  EXPECT_EQ(config::parse_cfg_display_attrs(fields[1]), (std::vector<CfgDisplayAttr>{Skip}));
  EXPECT_EQ(config::parse_cfg_display_attrs(fields[2]), (std::vector<CfgDisplayAttr>{DebugFmt}));
  // No attribute means an empty list, not an error.
  EXPECT_TRUE(config::parse_cfg_display_attrs(fields[3]).empty());
}

}  // namespace
}  // namespace talvex::testing
