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

#include "host/talvex_version.h"
#include "model/tokens.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE::wire {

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

struct InputError {
  std::string message;
};

// Reads the input records of `buffer` into `tokens`, which must be empty;
// returns why they are malformed, if they are.
std::optional<std::string> read_input_into(std::span<const std::uint8_t> buffer, TokenStream& tokens);

// The same as one value, for the tests and tools: a template, compiled only
// where it is called, so that the engine's unit has no std::variant (see
// "What the engine's code does for its build" in engine/README.md).
template <class Tokens = TokenStream>
std::variant<Tokens, InputError> read_input(std::span<const std::uint8_t> buffer) {
  Tokens tokens;
  if (std::optional<std::string> error = read_input_into(buffer, tokens)) return InputError{std::move(*error)};
  return tokens;
}

// The most bytes the output records of `tokens` can take; then the records
// themselves, written in one pass into a buffer of that size. Returns the
// bytes written.
std::size_t output_size_bound(const TokenStream& tokens);
std::size_t write_output(const TokenStream& tokens, std::uint8_t* out);

// The input records of a stream, as the host writes them; for tests and
// tools that drive the engine the way the host does.
std::string write_input(const TokenStream& tokens);

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE::wire
