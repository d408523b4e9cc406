// Failures inside the engine. A parse error is a value that parsers return;
// a MacroPanic is the one exception a generator throws to end its
// invocation, carrying the message the compiler will show.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/tokens.hpp"

namespace talvex {

struct ParseError {
  std::vector<std::string> messages;  // more than one when errors were combined
  Span span;

  ParseError() = default;
  ParseError(std::string message, Span at) : messages{std::move(message)}, span(at) {}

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

// Builds a message from pieces, the way the failure texts are written.
template <class... Parts>
std::string concat(const Parts&... parts) {
  std::string out;
  (out.append(std::string_view(parts)), ...);
  return out;
}

// Ends the invocation with `message`.
[[noreturn]] inline void fail(std::string message) { throw MacroPanic(std::move(message)); }

// Ends the invocation with "leading: Error(...)".
[[noreturn]] inline void fail(std::string_view leading, const ParseError& error) {
  fail(concat(leading, ": ", error.debug()));
}

// Rust's debug escaping of a string, quotes included: "a \"b\"\n".
std::string debug_quoted(std::string_view text);

}  // namespace talvex
