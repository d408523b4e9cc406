/*
 * Pins the complete expansion of EnumDisplay for a plain two-variant enum, so a token added,
 * dropped or reordered in either generated impl fails the comparison.
 */
#include "support.hpp"

namespace talvex::testing {
namespace {

// Display delegates to to_str, so the variant names appear in a single match.
TEST(EnumDisplay, EmitsToStrAndDisplay) {
  EXPECT_EQ(expand("EnumDisplay", "enum Dir { North, South }"),
            canonical("impl Dir { #[doc = \"Returns the variant's name as it is written in the enum.\"] "
                      "pub fn to_str(&self) -> &'static str { match self {"
                      "  Self::North => \"North\", Self::South => \"South\", } } }"
                      "impl ::std::fmt::Display for Dir {"
                      "  fn fmt(&self, f: &mut ::std::fmt::Formatter<'_>) -> ::std::fmt::Result {"
                      "    ::std::write!(f, \"{}\", self.to_str()) } }"));
}

}  // namespace
}  // namespace talvex::testing
