// Finding the uses of the library's macros in a file and splicing in their
// output.
#include "expander.hpp"

#include "support.hpp"

namespace talvex::tools::testing {
namespace {

// A macro's output for `item`, as flat text.
std::string output_of(std::string_view macro, std::string_view item) {
  // The item is lexed on its own, so the result does not depend on where the item stands in a
  // larger file. The macro's name must be a known one, because the lookup's result is dereferenced
  // at once.
  const LexedSource source = lexed(item);
  const Expansion expansion = run_macro(*find_macro(macro), source.tokens);
  // The streamed operand is evaluated only when the check fails, that is, when panic holds a
  // message to dereference.
  EXPECT_FALSE(expansion.panic) << *expansion.panic;
  return flat(expansion.output);
}

// Gives `line:column: message`, for example `2:3: EnumAll only supports enums; S is not an enum`,
// so one string comparison covers place and text.
std::string located(const Diagnostic& d) {
  return std::to_string(d.at.line) + ":" + std::to_string(d.at.column) + ": " + d.message;
}

// The text is flat, so it can be compared with joined macro outputs whatever the line breaks of
// the source; the errors keep the order in which expand_file gave them.
struct FileResult {
  std::string text;
  std::vector<std::string> errors;
};

FileResult expanded(std::string_view source) {
  const LexedSource lexed_source = lexed(source);
  const Expanded result = expand_file(lexed_source);
  FileResult out{flat(result.tokens), {}};
  for (const Diagnostic& d : result.errors) out.errors.push_back(located(d));
  return out;
}

std::string join(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& part : parts) {
    // Empty parts are skipped, so a macro without output leaves no double space: `a`, an empty
    // part and `b` give `a b`.
    if (!part.empty()) out += (out.empty() ? "" : " ") + part;
  }
  return out;
}

// Changes text in place, after the first match of anchor, so the anchor must not occur earlier in
// the text. The assertion leaves only this helper when the anchor is missing; the calling test
// goes on.
void insert_after(std::string& text, const std::string& anchor, const std::string& addition) {
  const std::size_t at = text.find(anchor);
  ASSERT_NE(at, std::string::npos) << anchor;
  text.insert(at + anchor.size(), " " + addition);
}

TEST(ExpandFile, FindsDerivesInsideAnyGroup) {
  // The derive attribute stays in the expanded text, so e includes it, while the macro's output is
  // taken from the plain enum. The same enum is used in all four places, so one pair of strings
  // serves them all.
  const std::string e = flat("#[derive(EnumDisplay)] enum E { A }");
  const std::string display = output_of("EnumDisplay", "enum E { A }");
  // The places are the top level, a module, a block nested in a method, and a block inside the
  // parentheses of a call. In each, the output must follow the enum directly, within the same
  // group.
  const FileResult result = expanded(
      "#[derive(EnumDisplay)] enum E { A }\n"
      "mod m { #[derive(EnumDisplay)] enum E { A } }\n"
      "impl S { fn f() { if !ready { #[derive(EnumDisplay)] enum E { A } } } }\n"
      "fn g() { call({ #[derive(EnumDisplay)] enum E { A } }); }\n");
  EXPECT_TRUE(result.errors.empty());
  EXPECT_EQ(result.text, join({e, display,                                               //
                               "mod m {", e, display, "}",                               //
                               "impl S { fn f ( ) { if ! ready {", e, display, "} } }",  //
                               "fn g ( ) { call ( {", e, display, "} ) ; }"}));
}

TEST(ExpandFile, LeavesMacroInputAndOtherAttributesAlone) {
  // Tokens inside `macro_rules!`, `m!` and `vec!` are input to other macros, so a derive there
  // must stay unexpanded. `my::EnumDisplayLike` only begins with a known name and must not match.
  const std::string source =
      "#![allow(unused)]\n"
      "macro_rules! m { ($t:ident) => { #[derive(EnumDisplay)] enum $t { A } }; }\n"
      "m! { #[derive(EnumDisplay)] enum E { A } }\n"
      "#[derive(Debug, Clone, my::EnumDisplayLike)] #[cfg(test)] #[doc = \"x\"] enum F { A }\n"
      "fn f(#[cfg(x)] a: u8) { let v = vec![#[allow(unused)] 1]; }\n";
  const FileResult result = expanded(source);
  EXPECT_TRUE(result.errors.empty());
  EXPECT_EQ(result.text, flat(source));
}

TEST(ExpandFile, RunsDerivesInTheOrderTheListsNameThem) {
  // The library's macros are found through a leading `::`, through the crate's path and as a raw
  // identifier; Debug is passed over. The outputs follow the item in reading order across both
  // lists, not list by list around each attribute.
  const std::string item =
      "#[derive(Debug, ::talvex_proc_macros::EnumAll)]\n"
      "#[derive(talvex_proc_macros::EnumDisplay, r#EnumFromStr)]\n"
      "pub enum E { A, B }";
  const std::string plain = "enum E { A, B }";
  EXPECT_EQ(expanded(item).text, join({flat(item), output_of("EnumAll", plain), output_of("EnumDisplay", plain),
                                       output_of("EnumFromStr", plain)}));
}

TEST(ExpandFile, AttributeMacroReplacesItsItemAndItsOutputIsExpandedAgain) {
  // The derive after the attribute stands on the rewritten struct, and a
  // failure there is reported where the derive is written.
  const FileResult result = expanded(
      "#[talvex_proc_macros::deserialize_default_on_error(anything, at = all)]\n"
      "#[derive(Default, ConfigDisplay, EnumDisplay)]\n"
      "struct S { a: u32 }\n");
  // The attribute is removed before its macro sees the item, but the derive below it is still
  // there. The attribute's arguments do not change the expected result.
  const std::string rewritten =
      output_of("deserialize_default_on_error", "#[derive(Default, ConfigDisplay, EnumDisplay)] struct S { a: u32 }");
  // ConfigDisplay still contributes its output although EnumDisplay, named in the same list, fails
  // and adds nothing.
  EXPECT_EQ(result.text, join({rewritten, output_of("ConfigDisplay", "struct S { a: u32 }")}));
  ASSERT_EQ(result.errors.size(), 1u);
  // The derive's tokens keep their place through the rewrite: in the second line, `(` is in column
  // 9, Default starts at 10, ConfigDisplay at 19 and EnumDisplay at 34.
  EXPECT_EQ(result.errors[0], "2:34: EnumDisplay derive macro can only be applied to enums; S is not an enum");
}

TEST(ExpandFile, DeriveBeforeTheAttributeRunsOnceOnTheItemAsWritten) {
  const std::string item = "#[derive(ConfigDisplay)] #[deserialize_default_on_error] struct S { a: u32 }";
  const FileResult once = expanded(item);
  EXPECT_TRUE(once.errors.empty());
  // The two macros see different inputs: the attribute gets the struct with the derive but without
  // itself, while the derive gets the item with the attribute still on it. The rewritten struct
  // comes first in the output, then the derive's impl.
  EXPECT_EQ(once.text, join({output_of("deserialize_default_on_error", "#[derive(ConfigDisplay)] struct S { a: u32 }"),
                             output_of("ConfigDisplay", item)}));

  // Rewritten twice, the struct still carries the derive it had: expanded
  // once all the same.
  const FileResult twice = expanded(
      "#[derive(ConfigDisplay)] #[deserialize_default_on_error] #[deserialize_default_on_error] struct S { a: u32 }");
  EXPECT_TRUE(twice.errors.empty());
  const std::string display = flat("impl ::std::fmt::Display for S");
  // Equal first and last positions mean at most one impl; the next check rules out none at all,
  // where both searches would give npos.
  EXPECT_EQ(twice.text.find(display), twice.text.rfind(display));
  EXPECT_NE(twice.text.find(display), std::string::npos);
}

TEST(ExpandFile, AFailedMacroLeavesItsItemAndTheRestIsExpanded) {
  // Failures sit between uses that work. The last one is an attribute on a function whose body
  // holds a good derive, so the search must still go into an item whose macro failed.
  const std::string source =
      "#[derive(EnumDisplay)] enum A { X }\n"
      "mod m {\n"
      "    #[derive(EnumDisplay, EnumAll)]\n"
      "    enum B { Y(u8) }\n"
      "}\n"
      "#[deserialize_default_on_error] enum C {}\n"
      "#[deserialize_default_on_error] fn f() { #[derive(EnumAll)] enum D { Z } }\n";
  const FileResult result = expanded(source);
  EXPECT_EQ(result.errors,
            (std::vector<std::string>{
                "3:14: EnumDisplay macro only supports enums with only fieldless variants; B::Y has fields",
                "3:27: EnumAll only supports enums with fieldless variants; B::Y is not a fieldless variant",
                "6:3: macro can only be applied to struct definitions",
                "7:3: macro can only be applied to struct definitions",
            }));
  // The expected text starts as the source itself, because failed uses stay in place, attribute
  // included. Only the derives on A and D add anything.
  std::string expected = flat(source);
  insert_after(expected, flat("enum A { X }"), output_of("EnumDisplay", "enum A { X }"));
  insert_after(expected, flat("enum D { Z }"), output_of("EnumAll", "enum D { Z }"));
  EXPECT_EQ(result.text, expected);
}

TEST(ExpandFile, ReportsUsesTheCompilerWouldReject) {
  // The column tells who rejects the use. A derive on the wrong kind of item is reported at the
  // word `derive`, as in 1:3 and 4:14; a macro that ran and could not parse its item is reported
  // at its own name, as in 2:10.
  const FileResult result = expanded(
      "#[derive(EnumDisplay)] fn f() {}\n"
      "#[derive(EnumDisplay)] struct S { a u8 }\n"
      "#[deserialize_default_on_error = \"x\"] struct T {}\n"
      "struct U { #[derive(EnumAll)] a: u8 }\n");
  EXPECT_EQ(result.errors, (std::vector<std::string>{
                               "1:3: `derive` may only be applied to `struct`s, `enum`s and `union`s",
                               "2:10: unable to parse input: Error(\"expected `:`\")",
                               "3:3: key-value macro attributes are not supported",
                               "4:14: `derive` may only be applied to `struct`s, `enum`s and `union`s",
                           }));
}

TEST(ExpandFile, ABrokenItemFailsAsItWouldAlone) {
  // The macros fail as they would with all that follows the item; the
  // tool gives them less to copy.
  const std::string_view broken[] = {
      "#[derive(EnumDisplay, EnumAll)] struct S { a }",
      "#[derive(EnumDisplay, EnumAll)] enum E<T { A }",
      "#[derive(EnumDisplay, EnumAll)] struct S(u8) where T: Copy",
      "#[derive(EnumDisplay, EnumAll)] union U(u8);",
  };
  // A good derive follows the broken item, so the test also shows that expansion goes on after it.
  const std::string rest = " fn after() {} #[derive(EnumAll)] enum F { B } struct T;";
  for (const std::string_view item : broken) {
    std::vector<std::string> alone;
    for (const std::string_view macro : {"EnumDisplay", "EnumAll"}) {
      const LexedSource source = lexed(std::string(item) + rest);
      // Dereferencing the panic requires the macro to fail, so each entry in the list must be
      // broken for both macros.
      alone.push_back(*run_macro(*find_macro(macro), source.tokens).panic);
    }
    const FileResult result = expanded(std::string(item) + rest);
    ASSERT_EQ(result.errors.size(), 2u) << item;
    // Cuts off the position, which ends at the first space: `1:10: message` leaves `message`,
    // comparable with the panic of the macro run directly. The size assertion above guards the
    // indexing.
    EXPECT_EQ(result.errors[0].substr(result.errors[0].find(' ') + 1), alone[0]) << item;
    EXPECT_EQ(result.errors[1].substr(result.errors[1].find(' ') + 1), alone[1]) << item;
    EXPECT_NE(result.text.find(output_of("EnumAll", "enum F { B }")), std::string::npos) << item;
  }
}

TEST(ExpandFile, StopsAtTheRecursionLimit) {
  std::string source;
  for (int i = 0; i < 129; ++i) source += "#[deserialize_default_on_error]\n";
  source += "struct S { a: u8 }";
  const FileResult result = expanded(source);
  EXPECT_EQ(
      result.errors,
      (std::vector<std::string>{"129:3: recursion limit reached while expanding `deserialize_default_on_error`"}));
}

TEST(ExpandItem, GivesTheMacroOutputOrTheFailureAtTheFirstToken) {
  const LexedSource good = lexed("enum E { A }");
  const Expanded ok = expand_item(*find_macro("EnumAll"), good);
  EXPECT_TRUE(ok.errors.empty());
  EXPECT_EQ(flat(ok.tokens), output_of("EnumAll", "enum E { A }"));

  const LexedSource bad = lexed("\n  struct S;");
  // There is no attribute to point at, so the error takes the first token's place: one newline and
  // two spaces give 2:3.
  const Expanded failed = expand_item(*find_macro("EnumAll"), bad);
  ASSERT_EQ(failed.errors.size(), 1u);
  EXPECT_EQ(located(failed.errors[0]), "2:3: EnumAll only supports enums; S is not an enum");
  // Unlike expand_file, which keeps a failed item in its output, a failure here leaves no tokens.
  EXPECT_TRUE(failed.tokens.empty());

  // Empty input has no first token to point at, so the error falls back to 1:1.
  const Expanded empty = expand_item(*find_macro("deserialize_default_on_error"), lexed(""));
  ASSERT_EQ(empty.errors.size(), 1u);
  EXPECT_EQ(located(empty.errors[0]), "1:1: macro can only be applied to struct definitions");
}

}  // namespace
}  // namespace talvex::tools::testing
