// The command line of talvex-expand, apart from the process around it so
// that tests can run it with their own streams.
#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "rustfmt.hpp"

namespace talvex::tools {

inline constexpr std::string_view kToolName = "talvex-expand";
// The package's version, from its manifest: both builds define
// TALVEX_EXPAND_VERSION (cargo's build script from CARGO_PKG_VERSION, CMake
// from Cargo.toml).
inline constexpr std::string_view kVersion = TALVEX_EXPAND_VERSION;

// Exit statuses.
inline constexpr int kSuccess = 0;
inline constexpr int kMacroFailed = 1;  // a macro failed; the rest was still expanded and printed
inline constexpr int kUnusable = 2;     // bad arguments, unreadable or unlexable input

struct Console {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
};

// Formats Rust source (format_with_rustfmt in the tool).
using Formatter = Formatted (*)(std::string_view source);

// Runs talvex-expand with `args` (without the program name); returns the
// exit status.
int run(std::span<const std::string_view> args, const Console& console, Formatter format);

}  // namespace talvex::tools
