// Formatting through the rustfmt on PATH, when there is one.
#include "rustfmt.hpp"

#include <gtest/gtest.h>

#include <string>

namespace talvex::tools {
namespace {

TEST(Rustfmt, FormatsThroughPipesOrFails) {
  const Formatted small = format_with_rustfmt("fn  main( ){ }");
  if (small.status == Formatted::Status::Missing) GTEST_SKIP() << "rustfmt is not on PATH";
  ASSERT_EQ(small.status, Formatted::Status::Done);
  EXPECT_EQ(small.text, "fn main() {}\n");

  EXPECT_EQ(format_with_rustfmt("fn main( {").status, Formatted::Status::Failed);

  // More than a pipe holds, in both directions.
  std::string big;
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    big += "fn f" + std::to_string(i) + "( ){ }\n";
    expected += "fn f" + std::to_string(i) + "() {}\n";
  }
  const Formatted formatted = format_with_rustfmt(big);
  ASSERT_EQ(formatted.status, Formatted::Status::Done);
  EXPECT_EQ(formatted.text, expected);
}

}  // namespace
}  // namespace talvex::tools
