/*
 * Decodes the host's token buffer into a TokenStream and encodes streams as flat byte records
 * again. read_input_into walks the buffer once, checks each record before appending it, and
 * numbers the tokens as they arrive. write_output relies on those numbers: a token that still
 * carries one goes back as a five-byte reference instead of its text. Its buffer has to be sized
 * with output_size_bound beforehand, because the writer does not check for room. write_input
 * produces the layout that read_input_into reads.
 */
#include "model/wire.hpp"

#include <cstring>
#include <vector>

#include "host/talvex_wire.h"

namespace talvex::inline TALVEX_VERSION_NAMESPACE::wire {

// A returned string is the error and nullopt is success. After an error `out` still holds the
// tokens read before the bad record.
std::optional<std::string> read_input_into(std::span<const std::uint8_t> buffer, TokenStream& out) {
  auto bad = [](std::string_view why) -> std::optional<std::string> {
    std::string message = "malformed token buffer: ";
    message += why;
    return message;
  };
  // Token texts are stored at 32-bit offsets.
  if (buffer.size() > UINT32_MAX) return bad("larger than 4 GiB");
  // The first figure is an estimate, not a limit: a punctuation record takes 3 bytes, so 300 bytes
  // of them hold 100 tokens against an estimate of 75.
  out.reserve(buffer.size() / 4, buffer.size());
  std::vector<std::uint32_t> open;  // the Open of each group not closed yet
  Reader r(buffer);
  // For `a ( b )` the handles are a = 0, the group = 1 and b = 2; the close takes none.
  std::uint32_t handle = 0;
  while (!r.done()) {
    std::uint8_t tag = 0;
    r.byte(tag);
    switch (tag) {
      case TALVEX_TAG_IDENT: {
        std::uint8_t flags = 0;
        std::string_view text;
        if (!r.byte(flags) || !r.text(text)) return bad("truncated identifier");
        // The host marks a raw identifier, whose text keeps its `r#`. A
        // valid identifier is valid UTF-8 too.
        const bool raw_text = text.starts_with("r#");
        // Flag and text have to agree both ways: `r#type` needs exactly TALVEX_FLAG_RAW, `type`
        // needs 0, and any other value is refused.
        if (flags != (raw_text ? TALVEX_FLAG_RAW : 0) || !is_valid_ident(text)) return bad("invalid identifier");
        out.push_ident(text, Span{handle++});
        break;
      }
      case TALVEX_TAG_PUNCT: {
        std::uint8_t ch = 0, spacing = 0;
        if (!r.byte(ch) || !r.byte(spacing)) return bad("truncated punctuation");
        if (!is_punctuation_char(static_cast<char>(ch)) ||
            (spacing != TALVEX_SPACING_ALONE && spacing != TALVEX_SPACING_JOINT)) {
          return bad("invalid punctuation");
        }
        out.push_punct(static_cast<char>(ch), static_cast<Spacing>(spacing), Span{handle++});
        break;
      }
      case TALVEX_TAG_LITERAL: {
        std::string_view text;
        if (!r.text(text)) return bad("truncated literal");
        if (text.empty() || !is_valid_utf8(text)) return bad("invalid literal");
        out.push_literal(text, LiteralForm::Source, Span{handle++});
        break;
      }
      case TALVEX_TAG_OPEN: {
        std::uint8_t delimiter = 0;
        if (!r.byte(delimiter)) return bad("invalid group");
        // Checked before the cast below, so that no Delimiter holds a value outside these four.
        switch (delimiter) {
          case TALVEX_DELIMITER_PARENTHESIS:
          case TALVEX_DELIMITER_BRACE:
          case TALVEX_DELIMITER_BRACKET:
          case TALVEX_DELIMITER_NONE: break;
          default: return bad("invalid group");
        }
        // Every token takes at least one byte of a buffer whose size fits in 32 bits, so an index
        // into the tokens fits too.
        open.push_back(static_cast<std::uint32_t>(out.open_group(static_cast<Delimiter>(delimiter), Span{handle++})));
        break;
      }
      case TALVEX_TAG_CLOSE:
        // A close record names no delimiter, so it ends whichever group was opened last.
        if (open.empty()) return bad("unbalanced group");
        out.close_group(open.back());
        open.pop_back();
        break;
      default: return bad("unknown record");
    }
    // Tested after the handle has advanced, before another token can take the reserved value:
    // write_output would treat such a token as new rather than copied.
    if (handle == Span::kCallSite) return bad("too many tokens");
  }
  // A buffer cut between two records passes every check in the loop, so a missing close shows only
  // here.
  if (!open.empty()) return bad("unclosed group");
  return std::nullopt;
}

namespace {

// Appends without a capacity check; the caller's buffer must hold at least output_size_bound
// bytes.
class Writer {
 public:
  explicit Writer(std::uint8_t* out) : start_(out), out_(out) {}

  std::size_t written() const { return static_cast<std::size_t>(out_ - start_); }
  void byte(std::uint8_t b) { *out_++ = b; }
  // Low byte first whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
  void u32(std::uint32_t v) {
    out_[0] = static_cast<std::uint8_t>(v);
    out_[1] = static_cast<std::uint8_t>(v >> 8);
    out_[2] = static_cast<std::uint8_t>(v >> 16);
    out_[3] = static_cast<std::uint8_t>(v >> 24);
    out_ += 4;
  }
  void text(std::string_view t) {
    u32(static_cast<std::uint32_t>(t.size()));
    std::memcpy(out_, t.data(), t.size());
    out_ += t.size();
  }

 private:
  std::uint8_t* start_;
  std::uint8_t* out_;
};

// The largest record, an identifier's or a literal's, is a tag, a flag or
// form, a length and the text.
constexpr std::size_t kMostRecordBytes = 6;

}  // namespace

// A new identifier `foo` takes 1 + 1 + 4 + 3 = 9 bytes, exactly 6 * 1 + 3. An open also fills its
// 6 bytes; a copied token takes 5, punctuation 3 and a close 1.
std::size_t output_size_bound(const TokenStream& tokens) {
  return kMostRecordBytes * tokens.size() + tokens.text_bytes();
}

// A token with an input span is a copy of that input token; for a group, of
// the whole group, which the host then reuses as it came in.
std::size_t write_output(const TokenStream& tokens, std::uint8_t* out) {
  Writer sink(out);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (!t.span.is_call_site()) {
      sink.byte(TALVEX_TAG_COPIED);
      sink.u32(t.span.handle);
      // The extent leads from the Open to its Close, and the loop's own step then passes the
      // Close. With `( a )` at index 4 the extent is 2, so writing resumes at 7; without the jump
      // the contents would be sent twice.
      if (t.kind == TokenKind::Open) i += t.extent;
      continue;
    }
    const std::string_view text = tokens.text(t);
    switch (t.kind) {
      case TokenKind::Ident: {
        // By hand: string_view's members are calls in the engine's build
        // (engine/README.md says how much).
        const bool raw = text.size() >= 2 && text[0] == 'r' && text[1] == '#';
        sink.byte(TALVEX_TAG_IDENT);
        sink.byte(raw ? TALVEX_FLAG_RAW : 0);
        // Output carries rawness in the flag alone, so `r#type` is sent as the flag and `type`;
        // input records keep the prefix in the text.
        sink.text(raw ? std::string_view(text.data() + 2, text.size() - 2) : text);
        break;
      }
      case TokenKind::Punct:
        sink.byte(TALVEX_TAG_PUNCT);
        sink.byte(static_cast<std::uint8_t>(text[0]));
        sink.byte(static_cast<std::uint8_t>(t.spacing));
        break;
      case TokenKind::Literal:
        sink.byte(TALVEX_TAG_LITERAL);
        sink.byte(static_cast<std::uint8_t>(t.literal_form));
        sink.text(text);
        break;
      case TokenKind::Open:
        sink.byte(TALVEX_TAG_OPEN);
        sink.byte(static_cast<std::uint8_t>(t.delimiter));
        // Groups with an input span have left through the `continue` above, so this is the
        // call-site handle.
        sink.u32(t.span.handle);
        break;
      case TokenKind::Close: sink.byte(TALVEX_TAG_CLOSE); break;
    }
  }
  return sink.written();
}

std::string write_input(const TokenStream& tokens) {
  std::string out;
  auto put_u32 = [&](std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out += static_cast<char>(v >> (8 * k));
  };
  for (const Token& t : tokens.tokens()) {
    const std::string_view text = tokens.text(t);
    switch (t.kind) {
      case TokenKind::Ident:
        out += static_cast<char>(TALVEX_TAG_IDENT);
        out += static_cast<char>(text.starts_with("r#") ? TALVEX_FLAG_RAW : 0);
        put_u32(static_cast<std::uint32_t>(text.size()));
        out += text;
        break;
      case TokenKind::Punct:
        out += static_cast<char>(TALVEX_TAG_PUNCT);
        out += text[0];
        out += static_cast<char>(t.spacing);
        break;
      case TokenKind::Literal: {
        // Input literal records have no form byte, unlike output ones, so the text has to be
        // turned into source form first.
        const std::string source = literal_source(text, t.literal_form);
        out += static_cast<char>(TALVEX_TAG_LITERAL);
        put_u32(static_cast<std::uint32_t>(source.size()));
        out += source;
        break;
      }
      case TokenKind::Open:
        out += static_cast<char>(TALVEX_TAG_OPEN);
        out += static_cast<char>(t.delimiter);
        break;
      case TokenKind::Close: out += static_cast<char>(TALVEX_TAG_CLOSE); break;
    }
  }
  return out;
}

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE::wire
