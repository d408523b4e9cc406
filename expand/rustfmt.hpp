// Formatting through rustfmt, when the machine has it, by the program around
// the tool (talvex_expand_host_rustfmt in talvex_expand_main.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace talvex::tools {

struct Formatted {
  enum class Status : std::uint8_t { Done, Missing, Failed };
  Status status = Status::Missing;
  std::string text;  // when Done
};

// `source` formatted by `rustfmt --edition 2021` found on PATH. Missing when
// there is none (or the program around the tool runs none); Failed when
// rustfmt rejects the source or does not run to a good end.
Formatted format_with_rustfmt(std::string_view source);

}  // namespace talvex::tools
