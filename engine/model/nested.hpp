// Reads the options of a helper attribute, `#[name(a, b, c)]`, one at a time.
#pragma once

#include <optional>
#include <string_view>
#include <type_traits>

#include "host/talvex_version.h"
#include "model/item.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE {

struct NestedOption {
  TokenRange path;  // `a`, `::a` or `a::b`

  // The option's path is exactly the identifier `name`.
  bool is(std::string_view name) const { return path.size() == 1 && path.stream->text(path.begin) == name; }
  Span span() const { return (*path.stream)[path.begin].span; }
};

// A handler accepts an option (returning nothing), possibly after reading
// more of the list by advancing `rest.begin`, or returns the error that stops
// the parse. A non-owning reference to any such callable.
class NestedHandler {
 public:
  template <class F>
  NestedHandler(F&& f)  // NOLINT(google-explicit-constructor): used like a function parameter
      : object_(&f), call_([](void* o, const NestedOption& option, TokenRange& rest) {
          return (*static_cast<std::remove_reference_t<F>*>(o))(option, rest);
        }) {}

  std::optional<ParseError> operator()(const NestedOption& option, TokenRange& rest) const {
    return call_(object_, option, rest);
  }

 private:
  void* object_;
  std::optional<ParseError> (*call_)(void*, const NestedOption&, TokenRange&);
};

// Calls the handler once per option; returns the first error.
std::optional<ParseError> parse_nested(const AttributeDecl& attr, NestedHandler handler);

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE
