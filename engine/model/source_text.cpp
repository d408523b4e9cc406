// Tokens as Rust source text: the source of literals, the escapes of
// strings, and whole ranges rendered for the tests and tools. Nothing here
// is on an expansion's path but the escapes of a failure's message.
#include <cstdint>
#include <string>
#include <string_view>

#include "model/tokens.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE {
namespace {

// Works byte by byte: bytes of 0x80 and above are copied as they are, so multi-byte UTF-8
// characters come through whole. A single quote needs no escape inside a double-quoted literal.
void append_escaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative
        // there, pass the `< 0x20` test and be escaped as a control character.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          append_unicode_escape(out, static_cast<unsigned char>(c));
        } else {
          out += c;
        }
    }
  }
}

}  // namespace

void append_unicode_escape(std::string& out, std::uint32_t cp) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u{";
  int shift = 28;
  while (shift > 0 && (cp >> shift) == 0) shift -= 4;
  for (; shift >= 0; shift -= 4) out += kHex[(cp >> shift) & 0xF];
  out += '}';
}

std::string escape_string_contents(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped(out, text);
  return out;
}

std::string string_literal_source(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  append_escaped(out, text);
  out += '"';
  return out;
}

std::string literal_source(std::string_view text, LiteralForm form) {
  switch (form) {
    case LiteralForm::String: return string_literal_source(text);
    case LiteralForm::UsizeSuffixed: {
      std::string out(text);
      out += "usize";
      return out;
    }
    // Both texts already read as source, the second being bare digits, so they are returned
    // unchanged.
    case LiteralForm::Source:
    case LiteralForm::UsizeUnsuffixed: break;
  }
  return std::string(text);
}

std::string to_string(TokenRange range) {
  std::string out;
  if (range.empty()) return out;
  const TokenStream& s = *range.stream;
  bool glue = true;  // no space before the next token
  for (std::uint32_t i = range.begin; i < range.end; ++i) {
    const Token& t = s[i];
    // Keeps an empty group together, as `()`, while a filled one is spaced, as `( a )`. The check
    // against range.begin keeps the look back inside the range.
    const bool empty_group_close = t.kind == TokenKind::Close && i > range.begin && s[i - 1].kind == TokenKind::Open;
    if (!glue && !empty_group_close) out += ' ';
    glue = false;
    switch (t.kind) {
      case TokenKind::Ident: out += s.text(t); break;
      case TokenKind::Punct:
        out += s.text(t);
        // Two colons, the first Joint, come out as `::`; if the first is Alone they come out as `:
        // :`.
        glue = t.spacing == Spacing::Joint;
        break;
      case TokenKind::Literal: out += literal_source(s.text(t), t.literal_form); break;
      case TokenKind::Open:
        if (const char c = open_char(t.delimiter)) out += c;
        // An invisible group writes no character, and any space due was written before its Open,
        // so its first token must not add another.
        glue = t.delimiter == Delimiter::None;
        break;
      case TokenKind::Close:
        if (const char c = close_char(t.delimiter)) out += c;
        break;
    }
  }
  return out;
}

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE
