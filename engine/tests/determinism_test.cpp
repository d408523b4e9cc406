// The same input gives the same output, byte for byte, whatever ran before:
// the engine keeps nothing from one invocation to the next.
#include <string>
#include <vector>

#include "host/talvex_engine.h"
#include "model/wire.hpp"
#include "support.hpp"
#include "tests/every_macro.hpp"

namespace talvex::testing {
namespace {

struct Answer {
  std::uint32_t status;
  std::string bytes;
  friend bool operator==(const Answer&, const Answer&) = default;
};

Answer answer(std::string_view macro, const std::string& buffer) {
  const TalvexResult result =
      talvex_engine_expand(find_macro(macro)->id, reinterpret_cast<const std::uint8_t*>(buffer.data()), buffer.size());
  Answer out{result.status, std::string(reinterpret_cast<const char*>(result.data), result.size)};
  talvex_engine_release(result.data);
  return out;
}

std::vector<MacroCase> cases() {
  std::vector<MacroCase> all(kEveryMacro.begin(), kEveryMacro.end());
  // Failures too: each macro's messages, and one input every macro rejects.
  all.push_back({"EnumDisplay", "struct S;"});
  all.push_back({"ConfigDisplay", "struct S { #[cfg_display(bogus)] a: u8 }"});
  all.push_back({"MatchEachVariantMacro", "enum E { A(u8, u16) }"});
  for (const MacroEntry& entry : macro_registry()) all.push_back({entry.name, "union"});
  return all;
}

TEST(Determinism, EveryMacroAnswersAlikeEachTime) {
  const std::vector<MacroCase> table = cases();
  std::vector<std::string> buffers;
  std::vector<Answer> first;
  for (const MacroCase& c : table) {
    buffers.push_back(wire::write_input(tokens_of(c.source)));
    first.push_back(answer(c.macro, buffers.back()));
  }
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Straight again, then after every other case has run in between.
    EXPECT_EQ(answer(table[i].macro, buffers[i]), first[i]) << table[i].macro << ": " << table[i].source;
  }
  for (std::size_t i = table.size(); i-- > 0;) {
    EXPECT_EQ(answer(table[i].macro, buffers[i]), first[i]) << table[i].macro << ": " << table[i].source;
  }
  // The table means something only if it holds outputs as well as failures.
  std::size_t outputs = 0;
  for (const Answer& a : first) outputs += a.status == TALVEX_STATUS_OK;
  EXPECT_EQ(outputs, kEveryMacro.size());
}

// Two invocations of one macro on two items are independent: the second
// answers as it does alone.
TEST(Determinism, AnEarlierInvocationDoesNotShowInALaterOne) {
  const std::string one = wire::write_input(tokens_of("enum A { X, Y }"));
  const std::string two = wire::write_input(tokens_of("enum B { Z }"));
  for (const char* macro : {"EnumDisplay", "EnumFromStr", "EnumAll", "CustomValueEnum", "PartialClone"}) {
    const Answer alone = answer(macro, two);
    answer(macro, one);
    EXPECT_EQ(answer(macro, two), alone) << macro;
  }
}

}  // namespace
}  // namespace talvex::testing
