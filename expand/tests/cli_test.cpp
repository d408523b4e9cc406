// The command line: options, exit statuses and what goes to which stream.
#include "cli.hpp"

#include <cerrno>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>
#include <vector>

#include "model/errors.hpp"
#include "support.hpp"

namespace talvex::tools::testing {
namespace {

// Runs the command line inside the test process: run gets string streams in place of the standard
// ones and a plain function in place of rustfmt. The tests hand arguments, input text and a
// formatter to run_tool, then compare the exit status and the two captured texts, mostly word for
// word. TempFile supplies a real file where the input must come from a path. Output and error text
// are captured apart, so a message sent to the wrong stream fails a test.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// The empty braces leave status at its default, Missing, so the tool behaves as on a machine
// without rustfmt.
Formatted no_formatter(std::string_view) { return {}; }
Formatted failing_formatter(std::string_view) { return {Formatted::Status::Failed, {}}; }
// Puts a marker line before the source, so a test can tell whether the formatter's text reached
// the output.
Formatted marking_formatter(std::string_view source) {
  return {Formatted::Status::Done, "// formatted\n" + std::string(source)};
}

// The arguments are views, so the strings behind them, such as a TempFile's path, must outlive the
// call. Without a third argument the formatter counts as missing, and the output is the built-in
// layout even when --no-format is not given.
ToolRun run_tool(std::vector<std::string_view> args, std::string_view stdin_text = "",
                 Formatter format = no_formatter) {
  std::istringstream in{std::string(stdin_text)};
  std::ostringstream out;
  std::ostringstream err;
  const int status = run(args, Console{in, out, err}, format);
  return {status, out.str(), err.str()};
}

// A file that the test removes when done, its name drawn at random too: the
// same test run by two builds at once (the checks run side by side) must not
// write one file.
class TempFile {
 public:
  // The path includes the running test's name, and current_test_info() is null outside a test, so
  // build a TempFile only in a test's body.
  explicit TempFile(std::string_view contents)
      : path_(::testing::TempDir() + "talvex_expand_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
              std::to_string(std::random_device{}()) + ".rs") {
    // The unnamed stream is flushed and closed at the end of this statement, before the tool opens
    // the path. Binary mode keeps each newline a single byte on Windows too, so the file holds
    // exactly the given contents.
    std::ofstream(path_, std::ios::binary) << contents;
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The enum stands on one line here but is expected over three lines in the output, which shows
// that the tool lays the source out anew. Its single variant gives the array length 1usize.
constexpr std::string_view kDir = "#[derive(EnumAll)]\nenum Dir { North }\n";

TEST(Cli, ExpandsAFileOrStandardInput) {
  const TempFile file(kDir);
  const ToolRun from_file = run_tool({"--no-format", file.path()});
  EXPECT_EQ(from_file.status, kSuccess);
  EXPECT_EQ(from_file.err, "");
  EXPECT_EQ(from_file.out,
            "#[derive(EnumAll)]\n"
            "enum Dir {\n"
            "    North\n"
            "}\n"
            "\n"
            "impl Dir {\n"
            "    #[doc = \"Every variant of the enum, in the order of declaration.\"]\n"
            "    pub const ALL: [Self; 1usize] = [Self::North,];\n"
            "}\n");
  // Here the option follows the input name, where the run above has it first; both orders must
  // work.
  const ToolRun from_stdin = run_tool({"-", "--no-format"}, kDir);
  EXPECT_EQ(from_stdin.status, kSuccess);
  EXPECT_EQ(from_stdin.out, from_file.out);
}

TEST(Cli, FormatsUnlessToldNotTo) {
  // rfind with position 0 can match only at the very start, so a result of 0 means that the text
  // has this prefix.
  EXPECT_EQ(run_tool({"-"}, kDir, marking_formatter).out.rfind("// formatted\n#[derive(EnumAll)]", 0), 0u);
  EXPECT_EQ(run_tool({"-", "--no-format"}, kDir, marking_formatter).out.find("// formatted"), std::string::npos);
  // Without rustfmt the built-in layout is the output; a failing rustfmt is
  // worth a note.
  const ToolRun missing = run_tool({"-"}, kDir, no_formatter);
  const ToolRun failed = run_tool({"-"}, kDir, failing_formatter);
  EXPECT_EQ(missing.out, run_tool({"-", "--no-format"}, kDir).out);
  // The failing formatter returns an empty text, so equal outputs show that the tool falls back to
  // its own layout and does not print that text.
  EXPECT_EQ(failed.out, missing.out);
  EXPECT_EQ(missing.err, "");
  EXPECT_EQ(failed.err, "talvex-expand: note: rustfmt could not format the output; printed without it\n");
  EXPECT_EQ(failed.status, kSuccess);
}

TEST(Cli, ReportsAFailedMacroAtItsNameAndPrintsTheRest) {
  const ToolRun result =
      run_tool({"--no-format", "-"}, "#[derive(EnumAll)]\nstruct S;\n#[derive(EnumAll)] enum E {}\n");
  // A failed macro has its own status, apart from kUnusable, because the rest of the file is still
  // expanded and printed.
  EXPECT_EQ(result.status, kMacroFailed);
  EXPECT_EQ(result.err, "<stdin>:1:10: error: EnumAll only supports enums; S is not an enum\n");
  // This comes from the second derive, on the empty enum E: no variants give length 0usize and an
  // empty list.
  EXPECT_NE(result.out.find("pub const ALL: [Self; 0usize] = [];"), std::string::npos);
  EXPECT_NE(result.out.find("struct S;"), std::string::npos);
}

TEST(Cli, RejectsInputThatDoesNotLex) {
  // On the second line, two spaces, `A`, a space, `=` and a space put the opening quote in column
  // 7, hence 2:7 below.
  const TempFile file("enum E {\n  A = \"open\n}\n");
  const ToolRun result = run_tool({file.path()});
  EXPECT_EQ(result.status, kUnusable);
  EXPECT_EQ(result.err, file.path() + ":2:7: error: unterminated double quote string\n");
  EXPECT_EQ(result.out, "");
}

TEST(Cli, ExpandsOneItemWithMacro) {
  // With --macro the input is the bare item, without an attribute. The output is what the macro
  // returns, so a derive's result does not repeat the enum.
  const ToolRun ok = run_tool({"--macro", "EnumAll", "--no-format", "-"}, "enum Dir { North }");
  EXPECT_EQ(ok.status, kSuccess);
  EXPECT_EQ(ok.out,
            "impl Dir {\n    #[doc = \"Every variant of the enum, in the order of declaration.\"]\n    pub const ALL: "
            "[Self; 1usize] = [Self::North,];\n}\n");

  // Also covers the `--macro=NAME` spelling. An attribute macro returns the item itself, so the
  // struct is printed here.
  const ToolRun attribute = run_tool({"--macro=deserialize_default_on_error", "--no-format", "-"}, "struct S {}");
  EXPECT_EQ(attribute.status, kSuccess);
  EXPECT_EQ(attribute.out, "struct S {}\n");

  // No attribute names the macro in this mode, so the failure is placed at the item's first token:
  // after two newlines, that is 3:1.
  const ToolRun failed = run_tool({"--macro", "EnumAll", "-"}, "\n\nstruct S;");
  EXPECT_EQ(failed.status, kMacroFailed);
  EXPECT_EQ(failed.err, "<stdin>:3:1: error: EnumAll only supports enums; S is not an enum\n");
  EXPECT_EQ(failed.out, "");
}

TEST(Cli, RejectsAnUnknownMacroNamingTheKnownOnes) {
  const ToolRun result = run_tool({"--macro", "EnumDisplays", "-"}, "enum E {}");
  EXPECT_EQ(result.status, kUnusable);
  // The list is compared in full and in order, so a macro added, renamed or moved changes this
  // text.
  EXPECT_EQ(result.err,
            "talvex-expand: error: unknown macro `EnumDisplays`; the macros are EnumDisplay, EnumFromStr, EnumAll, "
            "CustomValueEnum, ConfigDisplay, FakeEncode, FakeDecode, PartialClone, MatchEachVariantMacro, "
            "deserialize_default_on_error\n");
  EXPECT_EQ(result.out, "");
}

TEST(Cli, ListsTokensWithOrWithoutMacro) {
  const ToolRun file = run_tool({"--tokens", "-"}, "#[derive(EnumAll)] enum E {}");
  EXPECT_EQ(file.status, kSuccess);
  EXPECT_EQ(file.out.rfind("punct\t#\talone\t1:1\nopen\t[\t-\t1:2\nident\tderive\t-\t1:3\n", 0), 0u);
  EXPECT_NE(file.out.find("ident\tE\t-\t1:25\n"), std::string::npos);  // the impl's name keeps its span
  // A token made by the macro has no place in the input and is listed as call-site.
  EXPECT_NE(file.out.find("literal\t0usize\t-\tcall-site\n"), std::string::npos);

  const ToolRun one = run_tool({"--tokens", "--macro", "EnumAll", "-"}, "enum E {}");
  // The listing starts with `impl` because the input item is not repeated. The name comes from the
  // input: after `enum` and a space, `E` is in column 6.
  EXPECT_EQ(one.out.rfind("ident\timpl\t-\tcall-site\nident\tE\t-\t1:6\n", 0), 0u);
}

TEST(Cli, AnswersHelpAndVersion) {
  // Help is answered without an input file, although an empty command line is an error.
  const ToolRun help = run_tool({"--help"});
  EXPECT_EQ(help.status, kSuccess);
  EXPECT_EQ(help.out.rfind("Usage: talvex-expand [OPTIONS] FILE\n", 0), 0u);
  EXPECT_NE(help.out.find("--macro NAME"), std::string::npos);
  EXPECT_NE(help.out.find("MatchEachVariantMacro"), std::string::npos);
  EXPECT_EQ(run_tool({"-h"}).out, help.out);
  // The version's value is the manifest's, which check_binary.sh holds the
  // built programs to.
  const std::string version = concat(kToolName, " ", kVersion, "\n");
  EXPECT_EQ(run_tool({"--version"}).out, version);
  EXPECT_EQ(run_tool({"-V"}).out, version);
}

TEST(Cli, RejectsBadArguments) {
  // Each message is only the middle of the expected text; the loop adds the tool's prefix and the
  // closing hint to try --help.
  const struct {
    std::vector<std::string_view> args;
    std::string_view message;
  } cases[] = {
      {{}, "no input file (use `-` for standard input)"},
      {{"--format", "-"}, "unknown option `--format`"},
      {{"a.rs", "b.rs"}, "more than one input file: `a.rs` and `b.rs`"},
      {{"-", "--macro"}, "`--macro` needs the name of a macro"},
  };
  for (const auto& c : cases) {
    const ToolRun result = run_tool(c.args);
    EXPECT_EQ(result.status, kUnusable);
    EXPECT_EQ(result.err,
              concat("talvex-expand: error: ", c.message, "\nTry `talvex-expand --help` for more information.\n"));
  }
  // After `--`, a name that starts with a dash is a file. The reason is the
  // C++ library's own text ("No such file or directory" in libstdc++ and
  // libc++, "no such file or directory" in MSVC's).
  const ToolRun dashed = run_tool({"--", "-missing.rs"});
  // A file that cannot be read shares the status of bad arguments, but its message ends without
  // the hint about --help.
  EXPECT_EQ(dashed.status, kUnusable);
  EXPECT_EQ(dashed.err,
            concat("talvex-expand: error: cannot read `-missing.rs`: ", std::generic_category().message(ENOENT), "\n"));
}

TEST(Cli, IgnoresAByteOrderMark) {
  const ToolRun result = run_tool({"--tokens", "-"},
                                  "\xEF\xBB\xBF"
                                  "struct S;");
  EXPECT_EQ(result.status, kSuccess);
  // The three bytes of the mark take up no column: `struct` is still at 1:1.
  EXPECT_EQ(result.out.rfind("ident\tstruct\t-\t1:1\n", 0), 0u);
}

}  // namespace
}  // namespace talvex::tools::testing
