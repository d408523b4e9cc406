// The C entry the Rust crate calls. Nothing thrown inside may leave it.
#include <cstdlib>
#include <cstring>
#include <new>

#include "host/registry.hpp"
#include "host/talvex_engine.h"
#include "model/errors.hpp"
#include "model/wire.hpp"

namespace {

TalvexResult out_of_memory() { return TalvexResult{nullptr, 0, TALVEX_STATUS_OUT_OF_MEMORY}; }

TalvexResult message(std::string_view text) {
  auto* data = static_cast<std::uint8_t*>(std::malloc(text.empty() ? 1 : text.size()));
  if (data == nullptr) return out_of_memory();
  std::memcpy(data, text.data(), text.size());
  return TalvexResult{data, text.size(), TALVEX_STATUS_PANIC};
}

TalvexResult expand(std::uint32_t macro_id, std::span<const std::uint8_t> input) {
  using namespace talvex;
  const MacroEntry* entry = find_macro(macro_id);
  if (entry == nullptr) return message("internal error: unknown macro");
  TokenStream decoded;
  if (const std::optional<std::string> error = wire::read_input_into(input, decoded)) {
    return message(concat({"internal error: ", *error}));
  }
  const Expansion expansion = run_macro(*entry, decoded);
  // The message is built with malloc, which may still succeed.
  if (expansion.out_of_memory) return message(kOutOfMemoryMessage);
  if (expansion.panic) return message(*expansion.panic);
  // Written in one pass into room for the longest encoding, then given back
  // what it did not use: the host holds the buffer while it rebuilds.
  const std::size_t bound = wire::output_size_bound(expansion.output);
  auto* data = static_cast<std::uint8_t*>(std::malloc(bound == 0 ? 1 : bound));
  if (data == nullptr) return message(kOutOfMemoryMessage);
  const std::size_t size = wire::write_output(expansion.output, data);
  if (size < bound) {
    if (auto* fitted = static_cast<std::uint8_t*>(std::realloc(data, size == 0 ? 1 : size))) data = fitted;
  }
  return TalvexResult{data, size, TALVEX_STATUS_OK};
}

}  // namespace

extern "C" TalvexResult talvex_engine_expand(uint32_t macro_id, const uint8_t* input, size_t size) {
  try {
    return expand(macro_id, std::span<const std::uint8_t>(input, input == nullptr ? 0 : size));
  } catch (const std::bad_alloc&) {
    return message(talvex::kOutOfMemoryMessage);
  } catch (...) {
    return message("internal error: unexpected failure in the engine");
  }
}

extern "C" void talvex_engine_release(uint8_t* data) { std::free(data); }
