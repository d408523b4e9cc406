/*
 * Turns the TALVEX_MACROS table into a constant array that pairs each macro's number and name with
 * its generator function, then looks entries up and runs them. A caller finds an entry by name or
 * number, checks it for null, and passes it to run_macro with the decoded tokens. The generator
 * either returns its output tokens or throws, and run_macro turns a throw into a message in the
 * Expansion.
 */
#include "host/registry.hpp"

#include <new>

#include "config/config.hpp"
#include "encode/encode.hpp"
#include "enums/enums.hpp"
#include "model/errors.hpp"
#include "partialclone/partialclone.hpp"
#include "serialization/serialization.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE {
namespace {

// Each macro's generator. A switch over the table's enumeration, so that the
// compiler names a macro of the table left without one (-Wswitch, in -Wall).
constexpr Generator generator_of(TalvexMacro id) {
  switch (id) {
    case TALVEX_MACRO_ENUM_DISPLAY: return enums::enum_display;
    case TALVEX_MACRO_ENUM_FROM_STR: return enums::enum_from_str;
    case TALVEX_MACRO_ENUM_ALL: return enums::enum_all;
    case TALVEX_MACRO_CUSTOM_VALUE_ENUM: return enums::custom_value_enum;
    case TALVEX_MACRO_CONFIG_DISPLAY: return config::config_display;
    case TALVEX_MACRO_FAKE_ENCODE: return encode::fake_encode;
    case TALVEX_MACRO_FAKE_DECODE: return encode::fake_decode;
    case TALVEX_MACRO_PARTIAL_CLONE: return partialclone::partial_clone;
    case TALVEX_MACRO_MATCH_EACH_VARIANT_MACRO: return enums::match_each_variant_macro;
    case TALVEX_MACRO_DESERIALIZE_DEFAULT_ON_ERROR: return serialization::deserialize_default_on_error;
  }
  // Reached only by a value that is no enumerator. A default label in its place would silence
  // -Wswitch for a forgotten macro.
  return nullptr;
}

#define TALVEX_REGISTRY_ENTRY(NAME, number, name, kind, helper) \
  MacroEntry{number, name, helper, generator_of(TALVEX_MACRO_##NAME), std::string_view(#kind) == "attribute"},
// The first row becomes {1, "EnumDisplay", "", enums::enum_display, false}; is_attribute comes
// from comparing the row's stringized kind.
constexpr MacroEntry kRegistry[] = {TALVEX_MACROS(TALVEX_REGISTRY_ENTRY)};
#undef TALVEX_REGISTRY_ENTRY

}  // namespace

std::span<const MacroEntry> macro_registry() { return kRegistry; }

const MacroEntry* find_macro(std::string_view name) {
  for (const MacroEntry& entry : kRegistry) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// The table's numbers start at 1, so 0 yields null like any unknown number.
const MacroEntry* find_macro(std::uint32_t id) {
  for (const MacroEntry& entry : kRegistry) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

Expansion run_macro(const MacroEntry& entry, const TokenStream& input) noexcept {
  try {
    // The handlers below copy or build strings and can throw bad_alloc themselves; only the outer
    // try catches that. MacroPanic and bad_alloc derive from std::exception, so they must be
    // caught before it.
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

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE
