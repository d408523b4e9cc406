// Drives every macro through the C entry the Rust bridge calls, from
// arbitrary bytes: the first byte picks the macro from the registry, the
// rest is the input token buffer, so the decoder is fuzzed along with the
// parsers and generators. Each input runs twice: the engine keeps no state,
// so both runs must answer byte for byte alike.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/output_check.hpp"
#include "host/registry.hpp"
#include "host/talvex_engine.h"

namespace {

[[noreturn]] void fault(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "fuzz_expand: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
  std::abort();
}

bool same(const TalvexResult& a, const TalvexResult& b) {
  return a.status == b.status && a.size == b.size && (a.size == 0 || std::memcmp(a.data, b.data, a.size) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const talvex::MacroEntry> macros = talvex::macro_registry();
  const std::uint32_t macro_id = macros[data[0] % macros.size()].id;
  const std::span<const std::uint8_t> input(data + 1, size - 1);

  const TalvexResult result = talvex_engine_expand(macro_id, input.data(), input.size());
  const TalvexResult again = talvex_engine_expand(macro_id, input.data(), input.size());
  if (!same(result, again)) fault("two runs on the same input differ");

  const std::span<const std::uint8_t> out(result.data, result.data == nullptr ? 0 : result.size);
  switch (result.status) {
    case TALVEX_STATUS_OK: {
      const auto handles = talvex::fuzz::input_handles(input);
      if (!handles) fault("expanded an input that does not decode");
      if (auto problem = talvex::fuzz::check_output(out, *handles)) fault("output the bridge rejects", *problem);
      break;
    }
    case TALVEX_STATUS_PANIC:
      if (result.data == nullptr || result.size == 0) fault("a failure without its message");
      if (!talvex::is_valid_utf8(std::string_view(reinterpret_cast<const char*>(out.data()), out.size()))) {
        fault("failure message not UTF-8");
      }
      break;
    case TALVEX_STATUS_OUT_OF_MEMORY:
      // Out of memory is not expected here: libFuzzer's own limit ends the run first.
      fault("out of memory reported");
    default: fault("unknown status", std::to_string(result.status));
  }
  talvex_engine_release(result.data);
  talvex_engine_release(again.data);
  return 0;
}
