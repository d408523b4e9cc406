// Formatting through rustfmt, when the machine has it.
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

// `rustfmt --edition 2021 --emit stdout` found on PATH, fed `source` through
// a pipe. Failed when rustfmt rejects the source or does not run to a good
// end; its own messages are dropped.
Formatted format_with_rustfmt(std::string_view source);

}  // namespace talvex::tools
