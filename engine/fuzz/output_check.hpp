// Reads an output buffer of talvex_engine_expand the way the Rust bridge does
// and reports the first thing the bridge would reject: an unknown record, a
// token the compiler cannot build, unbalanced groups, or a copy that names no
// input token. Shared by the expand fuzz target and the engine's tests.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/talvex_wire.h"
#include "model/tokens.hpp"
#include "model/wire.hpp"

namespace talvex::fuzz {

// Per input span handle, whether it names a group; nothing when the input
// does not decode.
inline std::optional<std::vector<bool>> input_handles(std::span<const std::uint8_t> input) {
  auto decoded = wire::read_input(input);
  const TokenStream* tokens = std::get_if<TokenStream>(&decoded);
  if (tokens == nullptr) return std::nullopt;
  std::vector<bool> is_group;
  for (const Token& t : tokens->tokens()) {
    // A Close has no handle of its own, so it is passed over and does not advance the numbering.
    if (t.kind == TokenKind::Close) continue;
    // Handles must count up from 0 in token order, because the result is indexed by them. For `a (
    // b )` they are 0, 1 and 2, and the result is false, true, false.
    if (t.span.handle != is_group.size()) return std::nullopt;
    is_group.push_back(t.kind == TokenKind::Open);
  }
  return is_group;
}

namespace detail {

// Decimal digits only, up to the largest 64-bit value. That value has 20 digits, so a longer text
// is refused even when it only has leading zeros.
inline bool is_usize(std::string_view s) {
  if (s.empty() || s.size() > 20) return false;
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  // With equal lengths, comparing the text gives the same order as comparing the numbers, so
  // nothing has to be parsed and nothing can overflow: 18446744073709551616 fails on its last
  // digit.
  return s.size() < 20 || s <= "18446744073709551615";
}

}  // namespace detail

// The first fault of `output`, or nothing when the bridge accepts it.
inline std::optional<std::string> check_output(std::span<const std::uint8_t> output,
                                               const std::vector<bool>& input_is_group) {
  wire::Reader r(output);
  // A depth is enough to check the nesting: a close record is a bare tag without a delimiter, so
  // there is nothing to match against the open one.
  std::size_t open = 0;
  while (!r.done()) {
    // Taken before the tag is read, so that a message gives the start of the faulty record and not
    // the place where reading stopped.
    const std::string at = " at byte " + std::to_string(r.pos());
    std::uint8_t tag = 0;
    // The loop condition leaves at least one byte, so this read needs no check.
    r.byte(tag);
    switch (tag) {
      case TALVEX_TAG_IDENT: {
        std::uint8_t flags = 0;
        std::string_view text;
        if (!r.byte(flags) || !r.text(text)) return "truncated identifier" + at;
        if (flags != 0 && flags != TALVEX_FLAG_RAW) return "unknown identifier flags" + at;
        if (!is_valid_utf8(text)) return "identifier not UTF-8" + at;
        const bool raw = flags == TALVEX_FLAG_RAW;
        const std::string full = (raw ? "r#" : "") + std::string(text);
        // Rawness travels in the flag, never in the text. `type` with the raw flag is checked as
        // `r#type`, while a text that spells out `r#` without the flag is refused even if the
        // whole would be a valid identifier.
        if (!is_valid_ident(full) || (!raw && text.starts_with("r#"))) return "invalid identifier `" + full + "`" + at;
        break;
      }
      case TALVEX_TAG_PUNCT: {
        std::uint8_t ch = 0, spacing = 0;
        if (!r.byte(ch) || !r.byte(spacing)) return "truncated punctuation" + at;
        if (!is_punctuation_char(static_cast<char>(ch))) return "invalid punctuation" + at;
        if (spacing != TALVEX_SPACING_ALONE && spacing != TALVEX_SPACING_JOINT) return "unknown spacing" + at;
        break;
      }
      case TALVEX_TAG_LITERAL: {
        std::uint8_t form = 0;
        std::string_view text;
        if (!r.byte(form) || !r.text(text)) return "truncated literal" + at;
        if (!is_valid_utf8(text)) return "literal not UTF-8" + at;
        switch (form) {
          // This form passes with any UTF-8 text, the empty one included, unlike a source literal.
          case TALVEX_FORM_STRING: break;
          case TALVEX_FORM_USIZE_SUFFIXED:
          case TALVEX_FORM_USIZE_UNSUFFIXED:
            if (!detail::is_usize(text)) return "count is not a usize" + at;
            break;
          case TALVEX_FORM_SOURCE:
            if (text.empty()) return "empty source literal" + at;
            break;
          default: return "unknown literal form" + at;
        }
        break;
      }
      case TALVEX_TAG_OPEN: {
        std::uint8_t delimiter = 0;
        std::uint32_t span = 0;
        if (!r.byte(delimiter) || !r.u32(span)) return "truncated group" + at;
        switch (delimiter) {
          case TALVEX_DELIMITER_PARENTHESIS:
          case TALVEX_DELIMITER_BRACE:
          case TALVEX_DELIMITER_BRACKET:
          case TALVEX_DELIMITER_NONE: break;
          default: return "unknown delimiter" + at;
        }
        // The size is tested before the lookup, so an arbitrary span cannot index past the vector.
        // With the input `a ( b )` only handle 1 or the call site is accepted.
        if (span != TALVEX_CALL_SITE && (span >= input_is_group.size() || !input_is_group[span])) {
          return "group span " + std::to_string(span) + " names no input group" + at;
        }
        ++open;
        break;
      }
      case TALVEX_TAG_CLOSE:
        if (open == 0) return "close without open" + at;
        --open;
        break;
      case TALVEX_TAG_COPIED: {
        std::uint32_t handle = 0;
        if (!r.u32(handle)) return "truncated copy" + at;
        // Any handle of the input will do, a group's too; a copy is one complete record and leaves
        // the depth as it is.
        if (handle >= input_is_group.size()) {
          return "copy of handle " + std::to_string(handle) + ", the input has " +
                 std::to_string(input_is_group.size()) + at;
        }
        break;
      }
      default: return "unknown record tag " + std::to_string(tag) + at;
    }
  }
  // Too many closes are caught in the loop; missing ones only show once the whole buffer is read.
  if (open != 0) return std::to_string(open) + " group(s) left open";
  return std::nullopt;
}

}  // namespace talvex::fuzz
