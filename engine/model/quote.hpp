// The code emitter. Output is written as a template in Rust source tokens,
// with `#name` interpolating a value and `#( ... )*` repeating once per
// element of the lists named inside (`#( ... ),*` puts the comma between
// elements only). Tokens written in the template get the call-site span;
// interpolated values keep the spans they carry.
//
//   quote("impl #name { const ALL: [Self; #count] = [ #( #element , )* ]; }",
//         {{"name", item.name}, {"count", n}, {"element", elements}});
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host/talvex_version.h"
#include "model/tokens.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE {

// A field position in a tuple, emitted as an unsuffixed integer: `self.0`.
struct TupleIndex {
  std::size_t value;
};

// How each kind of value becomes tokens.
void to_tokens(TokenStream& out, const Ident& v);
void to_tokens(TokenStream& out, const Punct& v);
void to_tokens(TokenStream& out, const Literal& v);
void to_tokens(TokenStream& out, const TokenStream& v);
void to_tokens(TokenStream& out, TokenRange v);
// Text computed at expansion time becomes a string literal.
void to_tokens(TokenStream& out, const std::string& v);
void to_tokens(TokenStream& out, std::string_view v);
// A count becomes a `usize`-suffixed integer.
void to_tokens(TokenStream& out, std::size_t v);
void to_tokens(TokenStream& out, TupleIndex v);

// One named value bound into a template: a single value, or a list that a
// repetition walks.
class Arg {
 public:
  template <class T>
  Arg(std::string_view name, const T& value)
      : name_(name),
        value_(&value),
        emit_([](TokenStream& out, const void* p, std::size_t) { to_tokens(out, *static_cast<const T*>(p)); }) {
    if constexpr (kIsTokens<T>) tokens_ = value.size();
  }

  template <class T>
  Arg(std::string_view name, const std::vector<T>& values)
      : name_(name),
        value_(&values),
        size_(values.size()),
        is_list_(true),
        emit_([](TokenStream& out, const void* p, std::size_t i) {
          to_tokens(out, (*static_cast<const std::vector<T>*>(p))[i]);
        }) {
    tokens_ = values.size();
    if constexpr (kIsTokens<T>) {
      tokens_ = 0;
      for (const T& value : values) tokens_ += value.size();
    }
  }

  // A list of one part of each of `values`, as the captureless `Project`
  // takes it out (the name of each variant, say), without a copy.
  template <class T, class Project>
  Arg(std::string_view name, const std::vector<T>& values, Project)
      : name_(name),
        value_(&values),
        size_(values.size()),
        is_list_(true),
        tokens_(values.size()),
        emit_([](TokenStream& out, const void* p, std::size_t i) {
          to_tokens(out, Project{}((*static_cast<const std::vector<T>*>(p))[i]));
        }) {}

  std::string_view name() const { return name_; }
  bool is_list() const { return is_list_; }
  std::size_t size() const { return size_; }
  // How many tokens its values make, streams and ranges counted whole, for
  // reserving the output.
  std::size_t tokens() const { return tokens_; }
  void emit(TokenStream& out, std::size_t index) const { emit_(out, value_, index); }

 private:
  // A stream or a range is its tokens, any other value one token.
  template <class T>
  static constexpr bool kIsTokens = std::is_same_v<T, TokenStream> || std::is_same_v<T, TokenRange>;

  std::string_view name_;
  const void* value_;
  std::size_t size_ = 1;
  bool is_list_ = false;
  std::size_t tokens_ = 1;
  void (*emit_)(TokenStream&, const void*, std::size_t);
};

using Args = std::initializer_list<Arg>;

// A template lexed once and expanded any number of times.
class Template {
 public:
  explicit Template(std::string_view source);
  TokenStream expand(Args args) const;
  void expand_into(TokenStream& out, Args args) const;

 private:
  TokenStream tokens_;
};

TokenStream quote(std::string_view source, Args args = {});

// An identifier made from text computed at expansion time, with the call-site
// span; text that is not an identifier ends the invocation.
Ident format_ident(std::string_view text);

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE
