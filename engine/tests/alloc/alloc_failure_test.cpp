// Allocation failure injected into every allocation of an invocation, one at
// a time, through the C entry the Rust bridge calls. Whatever allocation
// fails, the engine answers with its out-of-memory message; it never
// crashes, never lets the exception out, never leaks, and a failure that it
// recovers from leaves the output exactly as it would have been. The same
// counting shows that what an invocation allocates grows linearly with its
// input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "file_lexer/file_lexer.hpp"
#include "host/registry.hpp"
#include "host/talvex_engine.h"
#include "model/wire.hpp"
#include "tests/every_macro.hpp"

namespace {

// What the replaced operator new consults. A replaced global allocator has
// nowhere else to look, so this one test binary keeps mutable global state.
struct Injection {
  enum class Mode { Off, FailOnce, FailFromThen };
  Mode mode = Mode::Off;
  long countdown = 0;  // allocations left before the failure
  long allocations = 0;
  std::size_t bytes = 0;  // allocated in all, freed or not
  long live = 0;          // allocated and not yet freed
};

Injection& injection() {
  static Injection state;
  return state;
}

void* allocate(std::size_t size) {
  Injection& in = injection();
  if (in.mode != Injection::Mode::Off) {
    if (in.countdown == 0) {
      if (in.mode == Injection::Mode::FailOnce) in.mode = Injection::Mode::Off;
      throw std::bad_alloc();
    }
    --in.countdown;
  }
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  ++in.allocations;
  in.bytes += size;
  ++in.live;
  return p;
}

void release(void* p) {
  if (p == nullptr) return;
  --injection().live;
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

namespace talvex::testing {
namespace {

constexpr std::string_view kOutOfMemory = "out of memory while expanding the macro";

std::uint32_t macro_id(std::string_view name) {
  const MacroEntry* entry = find_macro(name);
  if (entry == nullptr) {
    ADD_FAILURE() << "unknown macro " << name;
    return 0;
  }
  return entry->id;
}

struct Outcome {
  std::uint32_t status = 0;
  std::string bytes;
};

// One call with the injection as set; the result is copied out only after
// the injection is off again.
Outcome run(std::uint32_t id, const std::string& input, Injection::Mode mode, long countdown, long* allocations) {
  Injection& in = injection();
  const long live_before = in.live;
  in.allocations = 0;
  in.countdown = countdown;
  in.mode = mode;
  const TalvexResult result =
      talvex_engine_expand(id, reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  in.mode = Injection::Mode::Off;
  if (allocations != nullptr) *allocations = in.allocations;
  EXPECT_EQ(in.live, live_before) << "the invocation leaked";
  Outcome out{result.status,
              result.data == nullptr ? std::string() : std::string(reinterpret_cast<char*>(result.data), result.size)};
  if (result.status == TALVEX_STATUS_OUT_OF_MEMORY) {
    EXPECT_EQ(result.data, nullptr);
  }
  talvex_engine_release(result.data);
  return out;
}

std::string encoded(std::string_view source) {
  LexedSource lexed = lex(source);
  EXPECT_FALSE(lexed.error) << source;
  return wire::write_input(lexed.tokens);
}

// Only operator new fails here, so the message, which the entry builds with
// malloc, always gets through: status 2 is for when malloc fails too.
bool is_out_of_memory(const Outcome& out) { return out.status == TALVEX_STATUS_PANIC && out.bytes == kOutOfMemory; }

void check_every_failure_point(std::uint32_t id, const std::string& input, std::string_view label) {
  long total = 0;
  const Outcome normal = run(id, input, Injection::Mode::Off, 0, &total);
  ASSERT_GT(total, 0) << label;
  for (long n = 0; n < total; ++n) {
    // Only allocation n fails: the invocation fails with the message, or
    // recovers and answers as without the failure.
    const Outcome once = run(id, input, Injection::Mode::FailOnce, n, nullptr);
    EXPECT_TRUE(is_out_of_memory(once) || (once.status == normal.status && once.bytes == normal.bytes))
        << label << ", allocation " << n << " of " << total << " failing: status " << once.status << ", " << once.bytes;
    // Allocation n and all after it fail, down to the message itself.
    const Outcome from = run(id, input, Injection::Mode::FailFromThen, n, nullptr);
    EXPECT_TRUE(is_out_of_memory(from)) << label << ", allocations from " << n << " of " << total << " failing: status "
                                        << from.status << ", " << from.bytes;
  }
}

TEST(AllocationFailure, EveryAllocationOfEveryMacroMayFail) {
  for (const MacroCase& c : kEveryMacro) {
    check_every_failure_point(macro_id(c.macro), encoded(c.source), c.macro);
  }
}

TEST(AllocationFailure, RejectedInputsAndMalformedBuffersMayFailToo) {
  check_every_failure_point(macro_id("EnumDisplay"), encoded("struct NotAnEnum;"), "not an enum");
  check_every_failure_point(macro_id("EnumAll"), encoded("enum E { A, B } trailing"), "parse error");
  std::string truncated = encoded("enum E { A, B }");
  truncated.pop_back();
  check_every_failure_point(macro_id("EnumAll"), truncated, "truncated buffer");
}

TEST(AllocationFailure, TheInjectionIsSeen) {
  // Guards the test itself: with every allocation failing the call cannot succeed.
  const Outcome out = run(macro_id("EnumDisplay"), encoded("enum E { A }"), Injection::Mode::FailFromThen, 0, nullptr);
  EXPECT_TRUE(is_out_of_memory(out)) << out.status;
}

struct Usage {
  long allocations = 0;
  std::size_t bytes = 0;
};

Usage usage_of(std::uint32_t id, const std::string& input) {
  Injection& in = injection();
  in.bytes = 0;
  long allocations = 0;
  run(id, input, Injection::Mode::Off, 0, &allocations);
  return {allocations, in.bytes};
}

std::string repeat(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// Allocation counts and bytes are the engine's work made visible: copying a
// growing stream again for each element, or growing a vector one element at
// a time, shows as a quadratic growth here. Four times the input may cost
// about four times as much, never sixteen.
TEST(AllocationFailure, WhatAnInvocationAllocatesGrowsLinearly) {
  const std::function<std::string(std::size_t)> families[] = {
      [](std::size_t n) {
        std::string s = "enum E { ";
        for (std::size_t i = 0; i < n; ++i) s += "V" + std::to_string(i) + ", ";
        return s + "}";
      },
      [](std::size_t n) {
        std::string s = "enum E { ";
        for (std::size_t i = 0; i < n; ++i) s += "V" + std::to_string(i) + "(u8), ";
        return s + "}";
      },
      [](std::size_t n) {
        std::string s = "struct S { ";
        for (std::size_t i = 0; i < n; ++i) s += "#[cfg_display(debug_fmt)] f" + std::to_string(i) + ": Option<u8>, ";
        return s + "}";
      },
      [](std::size_t n) { return "struct S(" + repeat("#[partial_clone(default)] u8, ", n) + ");"; },
      [](std::size_t n) { return "struct S { f: (" + repeat("u8, ", n) + ") }"; },
      [](std::size_t n) { return repeat("#[a]", n) + " struct S { f: u8 }"; },
      [](std::size_t n) { return "struct S<T> where " + repeat("T: A, ", n) + "{ f: T }"; },
      [](std::size_t n) { return "struct S<" + repeat("'a, ", n) + "T> { f: T }"; },
      [](std::size_t n) { return "enum E { A = 1" + repeat(" + 1", n) + " }"; },
      [](std::size_t n) { return "enum " + std::string(n * 16, 'x') + " { A }"; },
  };
  constexpr std::size_t kSmall = 1000;
  for (const auto& family : families) {
    const std::string small = encoded(family(kSmall));
    const std::string large = encoded(family(4 * kSmall));
    for (std::uint32_t id = 1; id <= 10; ++id) {
      const Usage a = usage_of(id, small);
      const Usage b = usage_of(id, large);
      EXPECT_LE(b.allocations, 6 * a.allocations) << "macro " << id << ", " << family(2).substr(0, 40);
      EXPECT_LE(b.bytes, 6 * a.bytes) << "macro " << id << ", " << family(2).substr(0, 40);
    }
  }
}

}  // namespace
}  // namespace talvex::testing
