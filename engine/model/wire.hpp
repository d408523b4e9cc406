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
#include <string_view>
#include <utility>
#include <variant>

#include "model/tokens.hpp"

namespace talvex::wire {

// Reads the records of a buffer: a byte, a little-endian 32-bit word, a
// text after its length; each false, reading nothing, where the buffer ends
// too soon.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool done() const { return pos_ >= bytes_.size(); }
  std::size_t pos() const { return pos_; }
  bool byte(std::uint8_t& out) {
    if (pos_ >= bytes_.size()) return false;
    out = bytes_[pos_++];
    return true;
  }
  bool u32(std::uint32_t& out) {
    if (bytes_.size() - pos_ < 4) return false;
    out = std::uint32_t(bytes_[pos_]) | std::uint32_t(bytes_[pos_ + 1]) << 8 | std::uint32_t(bytes_[pos_ + 2]) << 16 |
          std::uint32_t(bytes_[pos_ + 3]) << 24;
    pos_ += 4;
    return true;
  }
  bool text(std::string_view& out) {
    std::uint32_t size = 0;
    if (!u32(size) || bytes_.size() - pos_ < size) return false;
    out = std::string_view(reinterpret_cast<const char*>(bytes_.data() + pos_), size);
    pos_ += size;
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

struct DecodeError {
  std::string message;
};

// Decodes `buffer` into `tokens`, which must be empty; returns why it is
// malformed, if it is.
std::optional<std::string> decode_into(std::span<const std::uint8_t> buffer, TokenStream& tokens);

// The same as one value, for the tests and tools: a template, compiled only
// where it is called, so that the engine's unit has no std::variant (see
// "What the engine's code does for its build" in engine/README.md).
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
