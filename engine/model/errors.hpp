// Failures inside the engine. A parse error is a value that parsers return;
// a MacroPanic is the one exception a generator throws to end its
// invocation, carrying the message the compiler will show.
#pragma once

#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/talvex_version.h"
#include "model/tokens.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE {

struct ParseError {
  std::vector<std::string> messages;  // more than one when errors were combined
  Span span;

  ParseError() = default;
  ParseError(std::string_view message, Span at);

  // The debug form users see behind a failure's leading text:
  // Error("message") or Error(["first", "second"]).
  std::string debug() const;
};

class MacroPanic : public std::exception {
 public:
  explicit MacroPanic(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// Builds a message from pieces, the way the failure texts are written:
// concat({"expected `", name, "`"}). The engine's own calls take this form,
// one function for all of them (see "What the engine's code does for its
// build" in engine/README.md).
std::string concat(std::initializer_list<std::string_view> pieces);

// The same from pieces given one by one, for the tests and tools.
template <class... Parts>
std::string concat(const Parts&... parts) {
  return concat({std::string_view(parts)...});
}

// Ends the invocation with `message`. Failures are built and thrown out of
// line: there are many call sites, and none of them is hot.
[[noreturn]] void fail(std::string_view message);

// Ends the invocation with "leading: Error(...)".
[[noreturn]] void fail(std::string_view leading, const ParseError& error);

// Rust's debug escaping of a string, quotes included: "a \"b\"\n".
std::string debug_quoted(std::string_view text);

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE
