// The registry's lookups over its table, the helper attributes the
// generators read against the table's, and the tests' list of one input for
// every macro against the registry.
#include "host/registry.hpp"

#include <set>
#include <string_view>

#include "config/config.hpp"
#include "enums/enums.hpp"
#include "partialclone/partialclone.hpp"
#include "support.hpp"
#include "tests/every_macro.hpp"

namespace talvex::testing {
namespace {

// Pointers are compared, so a lookup must return the table's own entry and not an equal copy.
// insert reports false for a value already in the set, which catches a shared number or name at
// its second entry.
TEST(Registry, FindsEachMacroByNameAndByNumberAlone) {
  std::set<std::uint32_t> ids;
  std::set<std::string_view> names;
  for (const MacroEntry& entry : macro_registry()) {
    EXPECT_EQ(find_macro(entry.name), &entry) << entry.name;
    EXPECT_EQ(find_macro(entry.id), &entry) << entry.name;
    EXPECT_TRUE(ids.insert(entry.id).second) << entry.name << " shares its number";
    EXPECT_TRUE(names.insert(entry.name).second) << entry.name << " is in the table twice";
    EXPECT_NE(entry.generate, nullptr) << entry.name;
  }
  // A miss is a null pointer, and 0 is the number of no macro.
  EXPECT_EQ(find_macro("Debug"), nullptr);
  EXPECT_EQ(find_macro("enumdisplay"), nullptr);
  EXPECT_EQ(find_macro(std::uint32_t{0}), nullptr);
}

TEST(Registry, TheGeneratorsReadTheHelperAttributesOfTheTable) {
  EXPECT_EQ(find_macro(std::uint32_t{TALVEX_MACRO_CUSTOM_VALUE_ENUM})->helper, enums::kValueEnumAttribute);
  EXPECT_EQ(find_macro(std::uint32_t{TALVEX_MACRO_CONFIG_DISPLAY})->helper, config::kCfgDisplayAttribute);
  EXPECT_EQ(find_macro(std::uint32_t{TALVEX_MACRO_PARTIAL_CLONE})->helper, partialclone::kPartialCloneAttribute);
  // Counts the entries with a helper attribute. A fourth one fails the test until its constant is
  // compared above and the count raised.
  std::size_t with_helper = 0;
  for (const MacroEntry& entry : macro_registry()) with_helper += !entry.helper.empty();
  EXPECT_EQ(with_helper, 3u) << "a helper attribute of the table that no generator's constant is held to";
}

TEST(Registry, TheTestsHaveAnInputForEveryMacro) {
  for (const MacroEntry& entry : macro_registry()) {
    bool found = false;
    // The list is searched by name for this entry; the loop further down checks the other
    // direction, that no input names an unknown macro.
    for (const MacroCase& c : kEveryMacro) found |= c.macro == entry.name;
    EXPECT_TRUE(found) << "tests/every_macro.hpp has no input for " << entry.name;
  }
  for (const MacroCase& c : kEveryMacro) EXPECT_NE(find_macro(c.macro), nullptr) << c.macro;
}

}  // namespace
}  // namespace talvex::testing
