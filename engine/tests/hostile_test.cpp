// Inputs built to break the engine: nesting far past any real program, huge
// items, huge identifiers and malformed token buffers. Each must end in a
// clear failure message or a correct output, never in a crash, a stack
// overflow or a hang. Inputs are sized so that a path quadratic in their size
// would not finish; none of these tests measures time.
#ifdef _WIN32
#include <thread>
#else
#include <pthread.h>
#endif

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fuzz/output_check.hpp"
#include "host/talvex_engine.h"
#include "model/errors.hpp"
#include "model/wire.hpp"
#include "support.hpp"
#include "tests/every_macro.hpp"

namespace talvex::testing {
namespace {

constexpr std::string_view kTooDeep = "nesting too deep: more than 128 levels";

std::string repeat(std::string_view text, std::size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// `open` × depth, `inner`, `close` × depth.
std::string nested(std::string_view open, std::string_view inner, std::string_view close, std::size_t depth) {
  return repeat(open, depth) + std::string(inner) + repeat(close, depth);
}

std::string too_deep(std::string_view leading) { return concat(leading, ": Error(\"", kTooDeep, "\")"); }

struct WireOutcome {
  std::uint32_t status = 0;
  std::string bytes;
};

// Runs a macro through the C entry, as the bridge does, and checks that an
// output names only tokens of the input and is one the bridge accepts.
WireOutcome through_entry(std::uint32_t macro_id, std::string_view buffer) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(buffer.data());
  const TalvexResult result = talvex_engine_expand(macro_id, data, buffer.size());
  WireOutcome out{result.status, result.data == nullptr
                                     ? std::string()
                                     : std::string(reinterpret_cast<const char*>(result.data), result.size)};
  talvex_engine_release(result.data);
  if (out.status == TALVEX_STATUS_OK) {
    const auto handles = fuzz::input_handles({data, buffer.size()});
    EXPECT_TRUE(handles) << "expanded a buffer that does not decode";
    if (handles) {
      const auto problem =
          fuzz::check_output({reinterpret_cast<const std::uint8_t*>(out.bytes.data()), out.bytes.size()}, *handles);
      EXPECT_FALSE(problem) << *problem;
    }
  }
  return out;
}

// The output or the failure's message: never out of memory, nor a status
// the C interface does not have.
bool answered(std::uint32_t status) { return status == TALVEX_STATUS_OK || status == TALVEX_STATUS_PANIC; }

std::uint32_t id_of(std::string_view macro) { return find_macro(macro)->id; }

std::string encoded(std::string_view source) { return wire::write_input(tokens_of(source)); }

// ---- nesting -------------------------------------------------------------

// How the parser meets nesting that the input controls: it reads it at any
// depth, in a loop or in parts that it reads after the item, its stack no
// deeper than at its depth limit; it recurses into it, bounded by that
// limit; passes over it as whole groups, as in attribute arguments and macro
// calls; or rejects it as not an item.
enum class Nesting { Unbounded, Recursed, PassedOver, Rejected };

struct DeepCase {
  const char* what;
  std::string source;
  Nesting nesting;
};

std::vector<DeepCase> deep_cases(std::size_t depth) {
  return {
      {"parenthesised type", "struct S { f: " + nested("(", "u8", ")", depth) + " }", Nesting::Unbounded},
      {"tuple type", "struct S(" + nested("(", "u8", ",)", depth) + ");", Nesting::Unbounded},
      {"generic arguments", "struct S { f: " + nested("A<", "u8", ">", depth) + " }", Nesting::Unbounded},
      {"generic arguments after a path", "struct S { f: " + nested("a::B<", "u8", ">", depth) + " }",
       Nesting::Unbounded},
      {"turbofish arguments", "struct S { f: " + nested("a::<", "u8", ">::B", depth) + " }", Nesting::Unbounded},
      {"associated type bindings", "struct S { f: " + nested("A<Item = ", "u8", ">", depth) + " }", Nesting::Unbounded},
      {"references", "struct S<'a> { f: " + repeat("&'a ", depth) + "u8 }", Nesting::Unbounded},
      {"raw pointers", "struct S { f: " + repeat("*const ", depth) + "u8 }", Nesting::Unbounded},
      {"slices", "struct S { f: " + nested("[", "u8", "]", depth) + " }", Nesting::Unbounded},
      {"arrays", "struct S { f: " + nested("[", "u8", "; 1]", depth) + " }", Nesting::Unbounded},
      {"array length expressions", "struct S { f: [u8; " + nested("[", "1", "]", depth) + "] }", Nesting::Unbounded},
      {"casts in array lengths", "struct S { f: [u8; 1 " + repeat("as [u8; 1 ", depth) + repeat("]", depth) + "] }",
       Nesting::Unbounded},
      {"qualified paths", "struct S { f: " + nested("<", "T", " as Tr>::X", depth) + " }", Nesting::Unbounded},
      {"function pointers", "struct S { f: " + nested("fn(", "u8", ")", depth) + " }", Nesting::Unbounded},
      {"function pointer returns", "struct S { f: " + repeat("fn() -> ", depth) + "u8 }", Nesting::Unbounded},
      {"Fn sugar", "struct S { f: " + nested("Box<dyn Fn(", "u8", ")>", depth) + " }", Nesting::Unbounded},
      {"trait objects", "struct S { f: " + nested("Box<dyn Tr<", "u8", ">>", depth) + " }", Nesting::Unbounded},
      {"impl trait", "struct S { f: " + nested("impl Tr<", "u8", ">", depth) + " }", Nesting::Unbounded},
      {"higher-ranked types", "struct S { f: " + repeat("for<'a> fn(", depth) + "u8" + repeat(")", depth) + " }",
       Nesting::Unbounded},
      {"parenthesised bounds", "struct S<T: " + nested("(", "Tr", ")", depth) + "> { f: T }", Nesting::Recursed},
      {"generic arguments in bounds", "struct S<T: " + nested("Tr<", "u8", ">", depth) + "> { f: T }",
       Nesting::Unbounded},
      {"bounds in bindings", "struct S<T: " + nested("Tr<Item: ", "Tr", ">", depth) + "> { f: T }", Nesting::Unbounded},
      {"higher-ranked bounds", "struct S<T: " + nested("for<U: ", "Tr", "> Tr", depth) + "> { f: T }",
       Nesting::Unbounded},
      {"trait objects returning trait objects", "struct S { f: " + repeat("&dyn Fn() -> ", depth) + "u8 }",
       Nesting::Recursed},
      {"where clause", "struct S<T> where T: " + nested("Tr<", "u8", ">", depth) + " { f: T }", Nesting::Unbounded},
      {"const argument", "struct S { f: A<" + nested("{", "1", "}", depth) + "> }", Nesting::Unbounded},
      {"type parameter default", "struct S<T = " + nested("(", "u8", ")", depth) + "> { f: T }", Nesting::Unbounded},
      {"const parameter type", "struct S<const N: " + nested("A<", "u8", ">", depth) + "> { f: u8 }",
       Nesting::Unbounded},
      {"const parameter default", "struct S<const N: u8 = " + nested("{", "1", "}", depth) + "> { f: u8 }",
       Nesting::Unbounded},
      {"enum discriminant", "enum E { A = " + nested("(", "1", ")", depth) + " }", Nesting::Unbounded},
      {"unary operators", "enum E { A = " + repeat("-", depth) + "1 }", Nesting::Unbounded},
      {"call arguments", "enum E { A = " + nested("f(", "1", ")", depth) + " }", Nesting::Unbounded},
      {"struct literals", "enum E { A = " + nested("S { a: ", "1", " }", depth) + " }", Nesting::Unbounded},
      {"closures", "enum E { A = " + repeat("|x| ", depth) + "1 }", Nesting::Unbounded},
      {"return values", "enum E { A = " + repeat("1 + return ", depth) + "1 }", Nesting::Unbounded},
      {"assignments", "enum E { A = " + repeat("a = ", depth) + "1 }", Nesting::Unbounded},
      {"attributes on expressions", "enum E { A = " + nested("#[a = ", "1", "] 1", depth) + " }", Nesting::Unbounded},
      {"tuple patterns", "enum E { A = |" + nested("(", "x", ",)", depth) + "| 1 }", Nesting::Unbounded},
      {"bindings in patterns", "enum E { A = |" + repeat("a @ &", depth) + "x| 1 }", Nesting::Unbounded},
      {"match arms", "enum E { A = " + nested("match x { _ => ", "1", " }", depth) + " }", Nesting::Unbounded},
      {"match scrutinees", "enum E { A = " + repeat("match ", depth) + "x" + repeat(" {}", depth) + " }",
       Nesting::Recursed},
      {"if conditions", "enum E { A = " + repeat("if ", depth) + "a" + repeat(" {}", depth) + " }", Nesting::Recursed},
      {"blocks", "enum E { A = " + nested("{ let x = ", "1", "; x }", depth) + " }", Nesting::Unbounded},
      {"modules", "enum E { A = { " + nested("mod m { ", "", " }", depth) + " 1 } }", Nesting::Unbounded},
      {"use trees", "enum E { A = { use " + nested("a::{", "b", "}", depth) + "; 1 } }", Nesting::Unbounded},
      {"items in blocks", "enum E { A = " + nested("{ struct S { f: [u8; ", "1", "] } 1 }", depth) + " }",
       Nesting::Unbounded},
      {"else if chains", "enum E { A = " + repeat("if a {} else ", depth) + "{} }", Nesting::Unbounded},
      {"binary operators", "enum E { A = 1" + repeat(" + 1", depth) + " }", Nesting::Unbounded},
      {"macro call arguments", "enum E { A = m!" + nested("(", "", ")", depth) + " }", Nesting::PassedOver},
      {"variant field type", "enum E { A(" + nested("(", "u8", ")", depth) + ") }", Nesting::Unbounded},
      {"attribute arguments", "#[a" + nested("(", "", ")", depth) + "] struct S;", Nesting::PassedOver},
      {"attribute value", "#[a = " + nested("[", "1", "]", depth) + "] struct S;", Nesting::Unbounded},
      {"unsafe attributes", "#[" + nested("unsafe(", "a", ")", depth) + "] struct S;", Nesting::Rejected},
      {"visibility path", "pub(in " + nested("(", "a", ")", depth) + ") struct S;", Nesting::Rejected},
      {"tokens after the item", "struct S; " + nested("{", "", "}", depth), Nesting::Rejected},
      {"the whole input", nested("(", "struct S;", ")", depth), Nesting::Rejected},
  };
}

// Runs `body` on a thread with a small stack. An optimised build needs
// about 100 KiB for the deepest input; sanitizers and debug builds grow
// every frame, to about 384 KiB. The compiler runs macros on a thread of
// 8 MiB.
#ifdef _WIN32
// A new thread there gets the program's stack reserve, 1 MiB unless the
// program is linked for more.
void on_small_stack(const std::function<void()>& body) { std::thread(body).join(); }
#else
void on_small_stack(const std::function<void()>& body) {
  struct Job {
    const std::function<void()>& body;
    static void* run(void* self) {
      static_cast<Job*>(self)->body();
      return nullptr;
    }
  };
  Job job{body};
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 1 << 20), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, &Job::run, &job), 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attr);
}
#endif

// Past the limit, each place that recurses stops with a message of its own,
// and every other one reads on.
TEST(Hostile, RecursionStopsAtTheDepthLimitWithItsOwnMessage) {
  for (const DeepCase& c : deep_cases(200)) {
    const std::string out = expand("FakeEncode", c.source);
    switch (c.nesting) {
      case Nesting::Recursed: EXPECT_EQ(out, "panic: " + too_deep("Unable to parse input")) << c.what; break;
      case Nesting::Unbounded:
      case Nesting::PassedOver: EXPECT_FALSE(out.starts_with("panic: ")) << c.what << ": " << out; break;
      case Nesting::Rejected:
        EXPECT_TRUE(out.starts_with("panic: ") && out.find(kTooDeep) == std::string::npos) << c.what << ": " << out;
        break;
    }
  }
}

// Nesting a hundred thousand deep, far past the limit and past what the
// stack would take if the parser recursed into it, succeeds or fails as
// nesting just past the limit does, on a small stack.
TEST(Hostile, NestingAHundredThousandDeepAnswersAsTwoHundredDeep) {
  const std::vector<DeepCase> at_limit = deep_cases(200);
  const std::vector<DeepCase> far = deep_cases(100'000);
  // The panic alone, without rendering outputs of a million tokens.
  const auto panic_message = [](std::string_view source) {
    return run_macro(*find_macro("FakeEncode"), tokens_of(source)).panic.value_or("");
  };
  on_small_stack([&] {
    for (std::size_t i = 0; i < far.size(); ++i) {
      EXPECT_EQ(panic_message(far[i].source), panic_message(at_limit[i].source)) << far[i].what;
    }
  });
}

// Nesting a program may really have parses, and parses in one pass: a
// parser that tried each generic argument twice would double its work at
// every level and never finish here.
TEST(Hostile, NestingWithinTheLimitParses) {
  for (const DeepCase& c : deep_cases(30)) {
    const std::string out = expand("FakeEncode", c.source);
    EXPECT_FALSE(out.starts_with("panic: ") && out.find(kTooDeep) != std::string::npos) << c.what << ": " << out;
  }
  const std::string generic_chain = "struct S { f: " + nested("A<", "u8", ">", 60) + " }";
  EXPECT_EQ(panic_of("FakeEncode", generic_chain), "");
  const std::string binding_chain = "struct S { f: " + nested("A<B<C>, D<E<F>>, G<", "u8", ">>", 40) + " }";
  EXPECT_EQ(panic_of("FakeEncode", binding_chain), "");
}

// The depth limit is what keeps the stack small: input that the parser
// recurses into as deep as the limit lets it, and deep input in every form
// that it reads at any depth, fit in a small thread stack through every
// macro.
TEST(Hostile, TheDeepestAcceptedInputFitsASmallStack) {
  std::vector<TokenStream> at_limit;
  for (const DeepCase& c : deep_cases(127)) {
    if (c.nesting == Nesting::Recursed) at_limit.push_back(tokens_of(c.source));
  }
  std::vector<TokenStream> deep;
  for (const DeepCase& c : deep_cases(10'000)) {
    if (c.nesting == Nesting::Unbounded) deep.push_back(tokens_of(c.source));
  }
  on_small_stack([&] {
    for (const MacroEntry& entry : macro_registry()) {
      for (const TokenStream& input : at_limit) run_macro(entry, input);
      for (const TokenStream& input : deep) {
        const Expansion result = run_macro(entry, input);
        EXPECT_TRUE(!result.panic || result.panic->find(kTooDeep) == std::string::npos) << entry.name;
      }
    }
  });
}

// Through the C entry the nesting arrives as a token buffer, which the
// decoder reads without recursing, and deep None groups, which only a buffer
// can carry, are passed over as types.
TEST(Hostile, DeepBuffersDecodeWithoutRecursion) {
  const std::string deep_type = encoded("struct S { f: " + nested("(", "u8", ")", 100'000) + " }");
  const WireOutcome deep = through_entry(id_of("FakeEncode"), deep_type);
  EXPECT_EQ(deep.status, TALVEX_STATUS_OK) << deep.bytes;

  // struct S { f: ⟦⟦ … u8 … ⟧⟧ }
  const std::string brace{TALVEX_TAG_OPEN, TALVEX_DELIMITER_BRACE};
  const std::string invisible{TALVEX_TAG_OPEN, TALVEX_DELIMITER_NONE};
  std::string buffer = encoded("struct S") + brace + encoded("f:");
  for (int i = 0; i < 100'000; ++i) buffer += invisible;
  buffer += encoded("u8");
  buffer += std::string(100'000 + 1, static_cast<char>(TALVEX_TAG_CLOSE));
  const WireOutcome out = through_entry(id_of("ConfigDisplay"), buffer);
  EXPECT_EQ(out.status, TALVEX_STATUS_OK) << out.bytes;
}

// ---- size ----------------------------------------------------------------

// A million tokens in one item, in each place that holds a list: a type,
// attributes, a discriminant, a where clause; each through macros that copy
// that list into their output.
TEST(Hostile, AMillionTokenItemFinishes) {
  constexpr std::size_t kHalf = 500'000;
  const struct {
    std::string source;
    std::vector<const char*> macros;
  } cases[] = {
      {"struct S { f: (" + repeat("u8, ", kHalf) + ") }", {"FakeDecode", "deserialize_default_on_error"}},
      {repeat("#[a]", kHalf / 2) + " struct S { f: u8 }", {"deserialize_default_on_error", "PartialClone"}},
      {"enum E { A = 1" + repeat(" + 1", kHalf) + " }", {"EnumAll", "CustomValueEnum"}},
      {"struct S<T> where " + repeat("T: A, ", kHalf / 2) + "{ f: T }", {"FakeDecode", "ConfigDisplay"}},
  };
  for (const auto& c : cases) {
    const std::string buffer = encoded(c.source);
    for (const char* macro : c.macros) {
      const WireOutcome out = through_entry(id_of(macro), buffer);
      EXPECT_EQ(out.status, TALVEX_STATUS_OK)
          << macro << ": " << c.source.substr(0, 40) << ": " << out.bytes.substr(0, 200);
    }
  }
}

// Many fields, each of which gets code of its own in most macros.
TEST(Hostile, TwentyThousandFieldsFinish) {
  std::string named = "struct S { ";
  std::string unnamed = "struct S(";
  for (int i = 0; i < 20'000; ++i) {
    named += concat("#[cfg_display(debug_fmt)] f", std::to_string(i), ": Option<u8>, ");
    unnamed += "#[partial_clone(default)] u8, ";
  }
  const std::string variants = "enum E { " + repeat("A(u8), B { x: u8 }, ", 10'000) + "}";
  for (const std::string& source : {named + "}", unnamed + ");", variants}) {
    const std::string buffer = encoded(source);
    for (const MacroEntry& entry : macro_registry()) {
      EXPECT_PRED1(answered, through_entry(entry.id, buffer).status) << entry.name << ": " << source.substr(0, 40);
    }
  }
}

// An enum of a hundred thousand variants gets one arm, element or key per
// variant from every enum derive.
TEST(Hostile, AnEnumOfAHundredThousandVariants) {
  constexpr std::size_t kVariants = 100'000;
  std::string source = "enum E { ";
  for (std::size_t i = 0; i < kVariants; ++i) source += concat("V", std::to_string(i), ", ");
  source += "}";
  const TokenStream input = tokens_of(source);
  auto count_of = [](const TokenStream& out, std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < out.size(); ++i) n += out[i].kind == TokenKind::Ident && out.text(i) == text;
    return n;
  };
  for (const char* macro : {"EnumDisplay", "EnumFromStr", "EnumAll", "CustomValueEnum"}) {
    const Expansion result = run_macro(*find_macro(macro), input);
    ASSERT_FALSE(result.panic) << macro << ": " << *result.panic;
    EXPECT_GE(count_of(result.output, "V99999"), 1u) << macro;
    EXPECT_GE(count_of(result.output, "Self"), kVariants) << macro;
  }
  const Expansion all = run_macro(*find_macro("EnumAll"), input);
  EXPECT_NE(to_string(all.output).find("100000usize"), std::string::npos);
  const std::string buffer = wire::write_input(input);
  for (const char* macro : {"ConfigDisplay", "FakeEncode", "FakeDecode", "PartialClone", "MatchEachVariantMacro",
                            "deserialize_default_on_error"}) {
    EXPECT_PRED1(answered, through_entry(id_of(macro), buffer).status) << macro;
  }
}

// An identifier of a megabyte, as item, variant and field name: every macro
// answers, and a name that reaches a string literal arrives whole.
TEST(Hostile, AMegabyteIdentifier) {
  const std::string name = "N" + std::string(1 << 20, 'x');
  const std::vector<std::string> sources = {
      "enum " + name + " { A, B }",
      "enum E { " + name + ", B }",
      "struct S { " + name + ": u8 }",
      "struct " + name + " { a: " + name + " }",
  };
  for (const std::string& source : sources) {
    const std::string buffer = encoded(source);
    for (const MacroEntry& entry : macro_registry()) {
      EXPECT_PRED1(answered, through_entry(entry.id, buffer).status) << entry.name;
    }
  }
  const TokenStream out = run_macro(*find_macro("EnumDisplay"), tokens_of(sources[1])).output;
  bool found = false;
  for (std::size_t i = 0; i < out.size(); ++i) found |= out[i].kind == TokenKind::Literal && out.text(i) == name;
  EXPECT_TRUE(found);
}

// ---- malformed buffers -----------------------------------------------------

std::string malformed(std::string_view why) { return concat("internal error: malformed token buffer: ", why); }

// Every prefix of a real buffer: a cut inside a record or a group is a
// decoder message, a cut between whole items is an ordinary input.
TEST(Hostile, TruncatedBuffersAreMessages) {
  for (const MacroCase& c : kEveryMacro) {
    const std::string buffer = encoded(c.source);
    for (std::size_t cut = 0; cut < buffer.size(); ++cut) {
      const WireOutcome out = through_entry(id_of(c.macro), buffer.substr(0, cut));
      EXPECT_PRED1(answered, out.status);
      EXPECT_TRUE(out.status == TALVEX_STATUS_OK || !out.bytes.empty());
    }
  }
}

TEST(Hostile, MalformedRecordsAreNamed) {
  // The low four bytes of a length, little-endian.
  auto u32 = [](std::size_t v) {
    std::string out;
    for (int k = 0; k < 4; ++k) out += static_cast<char>(v >> (8 * k));
    return out;
  };
  auto ident = [&](std::string_view text) { return std::string{'\0', '\0'} + u32(text.size()) + std::string(text); };
  auto literal = [&](std::string_view text) { return std::string{'\2'} + u32(text.size()) + std::string(text); };
  const std::string good = encoded("enum E { A }");
  const struct {
    const char* what;
    std::string buffer;
    std::string message;
  } cases[] = {
      {"unknown tag", good + '\x09', malformed("unknown record")},
      {"a copy in the input", good + '\x05' + u32(0), malformed("unknown record")},
      {"identifier cut in its length", std::string{'\0', '\0', '\3'}, malformed("truncated identifier")},
      {"identifier longer than the buffer", std::string{'\0', '\0'} + u32(0xFFFFFFFF) + "abc",
       malformed("truncated identifier")},
      {"identifier with invalid UTF-8", ident("a\xFF"), malformed("invalid identifier")},
      {"identifier with an overlong encoding", ident("a\xC0\xAF"), malformed("invalid identifier")},
      {"identifier with a surrogate", ident("a\xED\xA0\x80"), malformed("invalid identifier")},
      {"identifier with a NUL byte", ident(std::string_view("a\0b", 3)), malformed("invalid identifier")},
      {"empty identifier", ident(""), malformed("invalid identifier")},
      {"identifier that is a number", ident("1a"), malformed("invalid identifier")},
      {"identifier with a bracket", ident("a[b"), malformed("invalid identifier")},
      {"raw identifier that cannot be raw", ident("r#self"), malformed("invalid identifier")},
      {"literal with invalid UTF-8", literal("\"\xFF\""), malformed("invalid literal")},
      {"literal cut off", std::string{'\2', '\5', '\0', '\0', '\0', '"'}, malformed("truncated literal")},
      {"empty literal", literal(""), malformed("invalid literal")},
      {"punctuation that is a letter", std::string{'\1', 'a', '\0'}, malformed("invalid punctuation")},
      {"punctuation that is NUL", std::string{'\1', '\0', '\0'}, malformed("invalid punctuation")},
      {"unknown spacing", std::string{'\1', ',', '\2'}, malformed("invalid punctuation")},
      {"punctuation cut off", std::string{'\1', ','}, malformed("truncated punctuation")},
      {"unknown delimiter", std::string{'\3', '\4', '\4'}, malformed("invalid group")},
      {"group cut off", std::string{'\3'}, malformed("invalid group")},
      {"close without open", good + '\4', malformed("unbalanced group")},
      {"open without close", good + std::string{'\3', '\0'}, malformed("unclosed group")},
  };
  for (const auto& c : cases) {
    for (const MacroEntry& entry : macro_registry()) {
      const WireOutcome out = through_entry(entry.id, c.buffer);
      EXPECT_EQ(out.status, TALVEX_STATUS_PANIC) << c.what;
      EXPECT_EQ(out.bytes, c.message) << c.what;
    }
  }
}

// What decodes may still hold what no Rust lexer makes: NUL bytes and
// arbitrary text inside literals, unknown identifier flags. Each is copied
// through or rejected, never read past.
TEST(Hostile, OddButDecodableTokensAreHandled) {
  auto literal = [](std::string_view text) {
    std::string out{'\2'};
    for (int k = 0; k < 4; ++k) out += static_cast<char>(text.size() >> (8 * k));
    return out + std::string(text);
  };
  const std::string head = encoded("enum E");
  for (const std::string_view text : {std::string_view("\"a\0b\"", 5), std::string_view("}"), std::string_view("\""),
                                      std::string_view("1usize\n"), std::string_view("\xF0\x9F\x98\x80")}) {
    // enum E { A = <literal> }
    const std::string buffer = head + std::string{'\3', '\1'} + encoded("A =") + literal(text) + '\4';
    for (const MacroEntry& entry : macro_registry()) EXPECT_PRED1(answered, through_entry(entry.id, buffer).status);
  }
  std::string flagged = wire::write_input(tokens_of("enum E { A }"));
  flagged[1] = '\x7F';  // the flags byte of `enum`
  for (const MacroEntry& entry : macro_registry()) EXPECT_PRED1(answered, through_entry(entry.id, flagged).status);
}

TEST(Hostile, UnknownMacrosAndEmptyInput) {
  const std::string good = encoded("enum E { A }");
  for (const std::uint32_t id : {0u, 11u, 0xFFFFFFFFu}) {
    const WireOutcome out = through_entry(id, good);
    EXPECT_EQ(out.status, TALVEX_STATUS_PANIC);
    EXPECT_EQ(out.bytes, "internal error: unknown macro");
  }
  const TalvexResult null_input = talvex_engine_expand(TALVEX_MACRO_ENUM_DISPLAY, nullptr, 7);
  EXPECT_EQ(null_input.status, TALVEX_STATUS_PANIC);
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(null_input.data), null_input.size),
            "unable to parse input: Error(\"unexpected end of input, expected one of: `struct`, `enum`, `union`\")");
  talvex_engine_release(null_input.data);
  for (const MacroEntry& entry : macro_registry())
    EXPECT_EQ(through_entry(entry.id, "").status, TALVEX_STATUS_PANIC) << entry.name;
}

// Outputs name only input tokens: every generator's output, for every input
// of the table, copies handles the input has.
TEST(Hostile, OutputsCopyOnlyInputTokens) {
  for (const MacroCase& c : kEveryMacro) {
    const WireOutcome out = through_entry(id_of(c.macro), encoded(c.source));
    EXPECT_EQ(out.status, TALVEX_STATUS_OK) << c.macro << ": " << out.bytes;
  }
}

// ---- fuzzing findings -------------------------------------------------------
// Inputs the fuzz targets in engine/fuzz found, kept as they were found.

// fuzz_lexer: `''` was read as a char literal when a third quote followed,
// so its rendering no longer lexed.
TEST(FuzzFindings, EmptyCharLiteralsAreLexErrors) {
  for (const std::string_view source : {"O'''''''''rup u8;;", "''", "'''", "b''", "x = '';"}) {
    const LexedSource lexed = lex(source);
    ASSERT_TRUE(lexed.error) << source;
    EXPECT_EQ(lexed.error->message, "empty character literal") << source;
  }
}

// fuzz_lexer: a byte that is no UTF-8 (0xF5) inside what read as a char
// literal; its rendering read differently. Source that is not UTF-8 is an
// error wherever the bad byte stands.
TEST(FuzzFindings, SourceThatIsNotUtf8IsALexError) {
  const struct {
    std::string_view source;
    std::uint32_t line, column;
  } cases[] = {
      {"e'\xF5;p''a", 1, 3},
      {"struct S;\nconst X: &str = \"a\xFF\";", 2, 19},
      {"// \xC0\xAF overlong\nstruct S;", 1, 4},
      {"/* \xF0\x80\x80\xAF four-byte overlong */", 1, 4},
      {"/* \xED\xA0\x80 surrogate */", 1, 4},
      {"struct S; \xE2\x82", 1, 11},
  };
  for (const auto& c : cases) {
    const LexedSource lexed = lex(c.source);
    ASSERT_TRUE(lexed.error) << c.source;
    EXPECT_EQ(lexed.error->message, "invalid UTF-8") << c.source;
    EXPECT_EQ(lexed.error->at.line, c.line) << c.source;
    EXPECT_EQ(lexed.error->at.column, c.column) << c.source;
  }
}

// fuzz_lexer: tokens `#`, `!`, `~`, ... rendered as "#! ~const ..." at the
// start of a source, which is a shebang line there; and `#! [` spaced is no
// shebang but an inner attribute, which the lexer used to drop.
TEST(FuzzFindings, ShebangOnlyWithoutAnAttributeAfterIt) {
  const std::string found =
      "\f\f\f\f\f\f\f\f\f\f\f\f\f\f\f#!\f\f\f\f\f\f\f\f\f\f\f\f~const\f\f\f\f\f\f\f\f\f\f\f\f\f\f\f\f\ft uoion;";
  EXPECT_EQ(to_string(tokens_of(found)), "#! ~ const t uoion ;");
  EXPECT_EQ(to_string(tokens_of("#! ~ const t uoion ;")), "");
  EXPECT_EQ(to_string(tokens_of("#!/usr/bin/env run\nstruct S;")), "struct S ;");
  EXPECT_EQ(to_string(tokens_of("#! [allow(x)] struct S;")), "#! [ allow ( x ) ] struct S ;");
  EXPECT_EQ(to_string(tokens_of("#!\n[allow(x)] struct S;")), "#! [ allow ( x ) ] struct S ;");
}

}  // namespace
}  // namespace talvex::testing
