// The token buffers that cross between the Rust host and the engine, whose
// records host/talvex_wire.h describes byte by byte. Input tokens get span
// handles 0, 1, 2, ... in order (groups included, closes not); output tokens
// copied from the input are sent back as their handle alone. A group that
// carries an input span is a copy of that whole input group: only copying a
// range of the input makes one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>

#include "model/tokens.hpp"

namespace talvex::wire {

struct DecodeError {
  std::string message;
};

// Decodes `buffer` into `tokens`, which must be empty; returns why it is
// malformed, if it is.
std::optional<std::string> decode_into(std::span<const std::uint8_t> buffer, TokenStream& tokens);

// The same as one value, for the tests and tools. A template only so that it
// is compiled where it is called: the engine's own unit never compiles
// std::variant's machinery.
template <class Tokens = TokenStream>
std::variant<Tokens, DecodeError> decode(std::span<const std::uint8_t> buffer) {
  Tokens tokens;
  if (std::optional<std::string> error = decode_into(buffer, tokens)) return DecodeError{std::move(*error)};
  return tokens;
}

// The most bytes the encoding of `tokens` can take; then the encoding itself,
// in one pass, into a buffer of that size. Returns the bytes it wrote.
std::size_t encoded_size_bound(const TokenStream& tokens);
std::size_t encode(const TokenStream& tokens, std::uint8_t* out);

// The input encoding of a stream, as the host writes it; for tests and tools
// that drive the engine the way the host does.
std::string encode_input(const TokenStream& tokens);

}  // namespace talvex::wire
