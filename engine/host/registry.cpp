#include "host/registry.hpp"

#include <new>

#include "config/config.hpp"
#include "encode/encode.hpp"
#include "enums/enums.hpp"
#include "model/errors.hpp"
#include "partialclone/partialclone.hpp"
#include "serialization/serialization.hpp"

namespace talvex {
namespace {

// Each macro's generator, by its number.
struct GeneratorOf {
  std::uint32_t id;
  Generator generate;
};
constexpr GeneratorOf kGenerators[] = {
    {TALVEX_MACRO_ENUM_DISPLAY, enums::enum_display},
    {TALVEX_MACRO_ENUM_FROM_STR, enums::enum_from_str},
    {TALVEX_MACRO_ENUM_ALL, enums::enum_all},
    {TALVEX_MACRO_CUSTOM_VALUE_ENUM, enums::custom_value_enum},
    {TALVEX_MACRO_CONFIG_DISPLAY, config::config_display},
    {TALVEX_MACRO_FAKE_ENCODE, encode::fake_encode},
    {TALVEX_MACRO_FAKE_DECODE, encode::fake_decode},
    {TALVEX_MACRO_PARTIAL_CLONE, partialclone::partial_clone},
    {TALVEX_MACRO_MATCH_EACH_VARIANT_MACRO, enums::match_each_variant_macro},
    {TALVEX_MACRO_DESERIALIZE_DEFAULT_ON_ERROR, serialization::deserialize_default_on_error},
};

constexpr Generator generator_of(std::uint32_t id) {
  for (const GeneratorOf& generator : kGenerators) {
    if (generator.id == id) return generator.generate;
  }
  return nullptr;
}

#define TALVEX_REGISTRY_ENTRY(NAME, number, name, kind, helper) \
  MacroEntry{number, name, helper, generator_of(number), std::string_view(#kind) == "attribute"},
constexpr MacroEntry kRegistry[] = {TALVEX_MACROS(TALVEX_REGISTRY_ENTRY)};
#undef TALVEX_REGISTRY_ENTRY

// By numbers alone: a function's address is no constant to compare with
// every compiler (GCC's, under UndefinedBehaviorSanitizer).
constexpr bool every_macro_has_a_generator() {
  for (const MacroEntry& entry : kRegistry) {
    bool found = false;
    for (const GeneratorOf& generator : kGenerators) found = found || generator.id == entry.id;
    if (!found) return false;
  }
  return true;
}
static_assert(every_macro_has_a_generator(), "kGenerators names no generator for a macro of the table");

constexpr std::string_view helper_of(std::uint32_t id) {
  for (const MacroEntry& entry : kRegistry) {
    if (entry.id == id) return entry.helper;
  }
  return {};
}

// The generators read the helper attributes the table gives.
static_assert(helper_of(TALVEX_MACRO_CUSTOM_VALUE_ENUM) == enums::kValueEnumAttribute);
static_assert(helper_of(TALVEX_MACRO_CONFIG_DISPLAY) == config::kCfgDisplayAttribute);
static_assert(helper_of(TALVEX_MACRO_PARTIAL_CLONE) == partialclone::kPartialCloneAttribute);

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
