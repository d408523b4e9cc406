#include "host/registry.hpp"

#include <array>
#include <new>

#include "config/config.hpp"
#include "encode/encode.hpp"
#include "enums/enums.hpp"
#include "model/errors.hpp"
#include "partialclone/partialclone.hpp"
#include "serialization/serialization.hpp"

namespace talvex {
namespace {

constexpr std::array<MacroEntry, 10> kRegistry = {{
    {TALVEX_MACRO_ENUM_DISPLAY, "EnumDisplay", enums::enum_display, false},
    {TALVEX_MACRO_ENUM_FROM_STR, "EnumFromStr", enums::enum_from_str, false},
    {TALVEX_MACRO_ENUM_ALL, "EnumAll", enums::enum_all, false},
    {TALVEX_MACRO_CUSTOM_VALUE_ENUM, "CustomValueEnum", enums::custom_value_enum, false},
    {TALVEX_MACRO_CONFIG_DISPLAY, "ConfigDisplay", config::config_display, false},
    {TALVEX_MACRO_FAKE_ENCODE, "FakeEncode", encode::fake_encode, false},
    {TALVEX_MACRO_FAKE_DECODE, "FakeDecode", encode::fake_decode, false},
    {TALVEX_MACRO_PARTIAL_CLONE, "PartialClone", partialclone::partial_clone, false},
    {TALVEX_MACRO_MATCH_EACH_VARIANT_MACRO, "MatchEachVariantMacro", enums::match_each_variant_macro, false},
    {TALVEX_MACRO_DESERIALIZE_DEFAULT_ON_ERROR, "deserialize_default_on_error",
     serialization::deserialize_default_on_error, true},
}};

}  // namespace

std::span<const MacroEntry> macro_registry() { return kRegistry; }

const MacroEntry* find_macro(std::string_view name) {
  for (const MacroEntry& entry : kRegistry) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

const MacroEntry* find_macro(std::uint32_t id) {
  for (const MacroEntry& entry : kRegistry) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

Expansion run_macro(const MacroEntry& entry, const TokenStream& input) noexcept {
  try {
    try {
      return Expansion{entry.generate(input), std::nullopt};
    } catch (const MacroPanic& panic) {
      return Expansion{{}, panic.message()};
    } catch (const std::bad_alloc&) {
      return Expansion{{}, std::string(kOutOfMemoryMessage)};
    } catch (const std::exception& e) {
      return Expansion{{}, concat({"internal error: ", e.what()})};
    } catch (...) {
      return Expansion{{}, "internal error: unknown exception"};
    }
  } catch (...) {
    // Building the failure message itself ran out of memory.
    return Expansion{{}, std::nullopt, true};
  }
}

}  // namespace talvex
