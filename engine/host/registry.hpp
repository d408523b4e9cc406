// The macros, the table of host/talvex_wire.h with each one's generator, and
// one run of a macro with its failure turned into a message.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/talvex_version.h"
#include "host/talvex_wire.h"
#include "model/tokens.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE {

using Generator = TokenStream (*)(const TokenStream&);

struct MacroEntry {
  std::uint32_t id;  // the number the host passes for it: a TALVEX_MACRO_ value
  std::string_view name;
  std::string_view helper;  // the helper attribute it reads, empty for none
  Generator generate;
  bool is_attribute;
};

std::span<const MacroEntry> macro_registry();
const MacroEntry* find_macro(std::string_view name);
const MacroEntry* find_macro(std::uint32_t id);

struct Expansion {
  TokenStream output;
  std::optional<std::string> panic;  // the failure message, when the macro failed
  bool out_of_memory = false;        // failed, and there was no memory for a message
};

// The failure message of an invocation that ran out of memory.
inline constexpr std::string_view kOutOfMemoryMessage = TALVEX_OUT_OF_MEMORY_MESSAGE;

// Never throws: a failed invocation, allocation failure included, comes back
// as its message.
Expansion run_macro(const MacroEntry& entry, const TokenStream& input) noexcept;

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE
