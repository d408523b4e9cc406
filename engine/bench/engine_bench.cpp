// Benchmarks of every macro through the C entry that the Rust bridge calls,
// on generated inputs of growing size, with the heap that one expansion needs.
//
//   talvex_bench [google benchmark flags]   time and heap of every case
//   talvex_bench --heap                     heap only, one expansion per case (fast; tab-separated)
//   talvex_bench --profile=CASE/N[/REPS]    REPS expansions of one case, for perf, callgrind or heaptrack
//
// Heap use is counted by interposing malloc and friends in this binary: the
// engine's containers reach malloc through operator new, and the buffer
// talvex_engine_expand returns is malloc'd itself, so every byte of one
// expansion is seen. Counting is switched on around a single expansion only.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "file_lexer/file_lexer.hpp"
#include "host/talvex_engine.h"
#include "model/wire.hpp"

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);
}

namespace {

// The meter is the one piece of process-wide state here: malloc has nowhere
// else to report to. The benchmark runs on one thread.
struct HeapMeter {
  bool on = false;
  std::size_t live = 0;
  std::size_t peak = 0;
  std::size_t allocations = 0;
};
HeapMeter meter;

void note_allocation(void* p) {
  if (p == nullptr || !meter.on) return;
  meter.live += malloc_usable_size(p);
  meter.allocations += 1;
  if (meter.live > meter.peak) meter.peak = meter.live;
}

void note_release(void* p) {
  if (p == nullptr || !meter.on) return;
  const std::size_t size = malloc_usable_size(p);
  // A block allocated before counting started may be freed during it.
  meter.live = size > meter.live ? 0 : meter.live - size;
}

}  // namespace

extern "C" {
void* malloc(size_t size) {
  void* p = __libc_malloc(size);
  note_allocation(p);
  return p;
}
void* calloc(size_t count, size_t size) {
  void* p = __libc_calloc(count, size);
  note_allocation(p);
  return p;
}
void* realloc(void* old, size_t size) {
  note_release(old);
  void* p = __libc_realloc(old, size);
  note_allocation(p != nullptr ? p : (size == 0 ? nullptr : old));
  return p;
}
void free(void* p) {
  note_release(p);
  __libc_free(p);
}
void* memalign(size_t alignment, size_t size) {
  void* p = __libc_memalign(alignment, size);
  note_allocation(p);
  return p;
}
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, size_t alignment, size_t size) {
  void* p = memalign(alignment, size);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
}

namespace {

using talvex::TokenStream;

std::string n_str(std::size_t i) { return std::to_string(i); }

// Field types that exercise the parser a little: paths, generic arguments,
// references, tuples, arrays.
std::string field_type(std::size_t i) {
  switch (i % 6) {
    case 0: return "u32";
    case 1: return "Option<String>";
    case 2: return "Vec<(u8, ::std::collections::HashMap<String, Vec<u64>>)>";
    case 3: return "[u16; 4]";
    case 4: return "Option<Box<dyn Fn(u32) -> u32 + Send>>";
    default: return "String";
  }
}

std::string enum_of_units(std::size_t n) {
  std::string s = "#[allow(dead_code)] pub enum Generated {";
  for (std::size_t i = 0; i < n; ++i) s += " Variant" + n_str(i) + ",";
  return s + " }";
}

std::string enum_with_skips(std::size_t n) {
  std::string s = "pub enum Generated {";
  for (std::size_t i = 0; i < n; ++i) {
    if (i % 10 == 9) s += " #[value_enum(skip)]";
    s += " Variant" + n_str(i) + ",";
  }
  return s + " }";
}

std::string enum_of_newtypes(std::size_t n) {
  std::string s = "pub enum Generated {";
  for (std::size_t i = 0; i < n; ++i) s += " Variant" + n_str(i) + "(Payload" + n_str(i % 20) + "),";
  return s + " }";
}

std::string config_struct(std::size_t n) {
  static constexpr const char* kOptions[] = {"", "#[cfg_display(debug_fmt)] ", "#[cfg_display(indent_nested)] ",
                                             "#[cfg_display(path, debug_fmt)] ", "#[doc = \" A field.\"] "};
  std::string s = "#[allow(dead_code)] pub struct Generated {";
  for (std::size_t i = 0; i < n; ++i)
    s += std::string(" ") + kOptions[i % 5] + "pub field" + n_str(i) + ": " + field_type(i) + ",";
  return s + " }";
}

std::string partial_clone_struct(std::size_t n) {
  static constexpr const char* kOptions[] = {"", "#[partial_clone(default)] ", "#[partial_clone(partial)] "};
  std::string s = "pub struct Generated {";
  for (std::size_t i = 0; i < n; ++i)
    s += std::string(" ") + kOptions[i % 3] + "field" + n_str(i) + ": " + field_type(i) + ",";
  return s + " }";
}

// An enum with as many fields in all as the struct of the same size.
std::string partial_clone_enum(std::size_t n) {
  std::string s = "pub enum Generated {";
  for (std::size_t i = 0; i < n; i += 5) {
    if (i % 10 == 0) {
      s += " Tuple" + n_str(i) +
           "(u8, #[partial_clone(default)] Vec<u16>, String, #[partial_clone(partial)] Nested, u64),";
    } else {
      s += " Record" + n_str(i) +
           " { a: u8, #[partial_clone(default)] b: Vec<u16>, c: String, d: Option<u32>, e: u64 },";
    }
  }
  return s + " }";
}

std::string serde_struct(std::size_t n) {
  std::string s = "#[derive(Debug, Default, ::serde::Deserialize)] #[serde(default)] pub struct Generated {";
  for (std::size_t i = 0; i < n; ++i) {
    if (i % 4 == 1) s += " #[cfg(unix)]";
    if (i % 4 == 2) s += " #[serde(rename = \"other" + n_str(i) + "\")]";
    s += " pub field" + n_str(i) + ": " + field_type(i) + ",";
  }
  return s + " }";
}

std::string plain_struct(std::size_t n) {
  std::string s = "#[derive(Default)] pub struct Generated<'a, T: Clone, const N: usize> where T: Default {";
  for (std::size_t i = 0; i < n; ++i) s += " field" + n_str(i) + ": " + field_type(i) + ",";
  return s + " marker: &'a [T; N], }";
}

// N generic parameters, each with bounds that nest generic arguments.
std::string wide_generics(std::size_t n) {
  std::string params;
  std::string fields;
  for (std::size_t i = 0; i < n; ++i) {
    params += "T" + n_str(i) + ": Clone + Iterator<Item = Vec<Option<(u8, T" + n_str(i) + ")>>> + 'static, ";
    fields += " field" + n_str(i) + ": T" + n_str(i) + ",";
  }
  return "pub struct Generated<'a, " + params + "const N: usize> where T0: Default {" + fields +
         " marker: &'a [u8; N], }";
}

// One parameter whose bound nests N generic argument lists deep, and a field
// of a type as deep: `Into<Option<Option<u8>>>`, `Option<Option<T>>`.
std::string deep_generics(std::size_t n) {
  std::string open;
  std::string close;
  for (std::size_t i = 0; i < n; ++i) {
    open += "Option<";
    close += ">";
  }
  return "pub struct Generated<T: Clone + Into<" + open + "u8" + close + ">> { field: " + open + "T" + close + ", }";
}

// A discriminant in N parentheses, and a variant after it.
std::string deep_discriminant(std::size_t n) {
  return "pub enum Generated { A = " + std::string(n, '(') + "1" + std::string(n, ')') + ", B }";
}

struct Case {
  const char* name;
  std::uint32_t macro_id;
  std::string (*source)(std::size_t);
  std::vector<std::int64_t> sizes;
};

const std::vector<std::int64_t> kVariants = {10, 100, 1000, 10000};
const std::vector<std::int64_t> kFields = {5, 50, 500, 5000};
const std::vector<std::int64_t> kParams = {10, 100, 1000};
const std::vector<std::int64_t> kDepth = {10, 30, 100};
const std::vector<std::int64_t> kDeepNesting = {1000, 10000, 100000};

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"EnumDisplay", TALVEX_MACRO_ENUM_DISPLAY, enum_of_units, kVariants},
      {"EnumFromStr", TALVEX_MACRO_ENUM_FROM_STR, enum_of_units, kVariants},
      {"EnumAll", TALVEX_MACRO_ENUM_ALL, enum_of_units, kVariants},
      {"CustomValueEnum", TALVEX_MACRO_CUSTOM_VALUE_ENUM, enum_with_skips, kVariants},
      {"MatchEachVariantMacro", TALVEX_MACRO_MATCH_EACH_VARIANT_MACRO, enum_of_newtypes, kVariants},
      {"ConfigDisplay", TALVEX_MACRO_CONFIG_DISPLAY, config_struct, kFields},
      {"PartialClone/struct", TALVEX_MACRO_PARTIAL_CLONE, partial_clone_struct, kFields},
      {"PartialClone/enum", TALVEX_MACRO_PARTIAL_CLONE, partial_clone_enum, kFields},
      {"FakeEncode", TALVEX_MACRO_FAKE_ENCODE, plain_struct, kFields},
      {"FakeDecode", TALVEX_MACRO_FAKE_DECODE, plain_struct, kFields},
      {"deserialize_default_on_error", TALVEX_MACRO_DESERIALIZE_DEFAULT_ON_ERROR, serde_struct, kFields},
      {"ConfigDisplay/wide_generics", TALVEX_MACRO_CONFIG_DISPLAY, wide_generics, kParams},
      {"PartialClone/wide_generics", TALVEX_MACRO_PARTIAL_CLONE, wide_generics, kParams},
      {"FakeDecode/wide_generics", TALVEX_MACRO_FAKE_DECODE, wide_generics, kParams},
      {"PartialClone/deep_generics", TALVEX_MACRO_PARTIAL_CLONE, deep_generics, kDepth},
      {"FakeDecode/deep_generics", TALVEX_MACRO_FAKE_DECODE, deep_generics, kDepth},
      {"EnumDisplay/deep_discriminant", TALVEX_MACRO_ENUM_DISPLAY, deep_discriminant, kDeepNesting},
  };
  return all;
}

struct Input {
  std::string wire;
  std::size_t tokens = 0;
};

Input make_input(const Case& c, std::size_t n) {
  const std::string source = c.source(n);
  talvex::LexedSource lexed = talvex::lex(source);
  if (lexed.error) {
    std::fprintf(stderr, "%s/%zu: generated source does not lex: %s\n", c.name, n, lexed.error->message.c_str());
    std::exit(1);
  }
  return Input{talvex::wire::write_input(lexed.tokens), lexed.tokens.size()};
}

struct Measured {
  std::uint32_t status = 0;
  std::size_t output_bytes = 0;
  std::size_t peak = 0;
  std::size_t allocations = 0;
  std::string message;
};

Measured expand_once(const Case& c, const Input& input) {
  meter = HeapMeter{true, 0, 0, 0};
  const auto* data = reinterpret_cast<const std::uint8_t*>(input.wire.data());
  TalvexResult result = talvex_engine_expand(c.macro_id, data, input.wire.size());
  // The output buffer is part of the expansion: the bridge holds it while it
  // rebuilds the tokens. It is counted before release.
  Measured m{result.status, result.size, meter.peak, meter.allocations, {}};
  meter.on = false;
  if (result.status == TALVEX_STATUS_PANIC) m.message.assign(reinterpret_cast<const char*>(result.data), result.size);
  talvex_engine_release(result.data);
  return m;
}

void run_case(benchmark::State& state, const Case& c) {
  const Input input = make_input(c, static_cast<std::size_t>(state.range(0)));
  const Measured heap = expand_once(c, input);
  if (heap.status != TALVEX_STATUS_OK) {
    state.SkipWithError(("expansion failed: " + heap.message).c_str());
    return;
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(input.wire.data());
  for (auto _ : state) {
    TalvexResult result = talvex_engine_expand(c.macro_id, data, input.wire.size());
    benchmark::DoNotOptimize(result.data);
    talvex_engine_release(result.data);
  }
  const double tokens = static_cast<double>(input.tokens);
  state.counters["tokens"] = tokens;
  state.counters["wire_bytes"] = static_cast<double>(input.wire.size());
  state.counters["out_bytes"] = static_cast<double>(heap.output_bytes);
  state.counters["peak_heap"] = static_cast<double>(heap.peak);
  state.counters["heap_per_wire"] = static_cast<double>(heap.peak) / static_cast<double>(input.wire.size());
  state.counters["allocs"] = static_cast<double>(heap.allocations);
  state.counters["allocs_per_token"] = static_cast<double>(heap.allocations) / tokens;
  // Reported as seconds per token; the report script turns it into ns.
  state.counters["time_per_token"] =
      benchmark::Counter(tokens, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

const Case* find_case(std::string_view name) {
  for (const Case& c : cases()) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

int heap_table() {
  std::printf("case\tsize\ttokens\twire_bytes\tout_bytes\tpeak_heap\tallocs\tstatus\n");
  for (const Case& c : cases()) {
    for (std::int64_t n : c.sizes) {
      const Input input = make_input(c, static_cast<std::size_t>(n));
      const Measured m = expand_once(c, input);
      std::printf("%s\t%lld\t%zu\t%zu\t%zu\t%zu\t%zu\t%u\n", c.name, static_cast<long long>(n), input.tokens,
                  input.wire.size(), m.output_bytes, m.peak, m.allocations, m.status);
    }
  }
  return 0;
}

// `request` is CASE/N or CASE/N/REPS.
int profile(std::string_view request) {
  const std::size_t slash = request.rfind('/');
  std::size_t reps = 1;
  std::string_view head = request;
  std::size_t n = 0;
  // The case name may itself hold a slash, so the numbers are read from the end.
  auto number = [](std::string_view text) {
    return static_cast<std::size_t>(std::strtoull(std::string(text).c_str(), nullptr, 10));
  };
  if (slash == std::string_view::npos) {
    std::fprintf(stderr, "--profile wants CASE/N[/REPS]\n");
    return 2;
  }
  const std::string_view last = request.substr(slash + 1);
  head = request.substr(0, slash);
  const std::size_t second = head.rfind('/');
  if (second != std::string_view::npos && find_case(head) == nullptr) {
    reps = number(last);
    n = number(head.substr(second + 1));
    head = head.substr(0, second);
  } else {
    n = number(last);
  }
  const Case* c = find_case(head);
  if (c == nullptr || n == 0) {
    std::fprintf(stderr, "unknown case or size in %.*s\n", static_cast<int>(request.size()), request.data());
    return 2;
  }
  const Input input = make_input(*c, n);
  const auto* data = reinterpret_cast<const std::uint8_t*>(input.wire.data());
  std::size_t out = 0;
  for (std::size_t k = 0; k < reps; ++k) {
    TalvexResult result = talvex_engine_expand(c->macro_id, data, input.wire.size());
    out += result.size;
    talvex_engine_release(result.data);
  }
  std::printf("%s/%zu: %zu tokens, %zu wire bytes, %zu expansions, %zu output bytes each\n", c->name, n, input.tokens,
              input.wire.size(), reps, out / reps);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--heap") return heap_table();
    if (arg.starts_with("--profile=")) return profile(arg.substr(10));
  }
  for (const Case& c : cases()) {
    auto* b = benchmark::RegisterBenchmark(c.name, [&c](benchmark::State& state) { run_case(state, c); });
    for (std::int64_t n : c.sizes) b->Arg(n);
    b->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
