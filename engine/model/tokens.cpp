#include "model/tokens.hpp"

#include <stdexcept>

namespace talvex {

std::uint32_t TokenStream::store(std::string_view text) {
  const auto offset = static_cast<std::uint32_t>(pool_.size());
  pool_.append(text);
  return offset;
}

void TokenStream::push(Token token, std::string_view text) {
  token.text_offset = store(text);
  token.text_size = static_cast<std::uint32_t>(text.size());
  tokens_.push_back(token);
}

void TokenStream::push_ident(std::string_view text, Span span) {
  push(Token{.span = span, .kind = TokenKind::Ident}, text);
}

void TokenStream::push_punct(char ch, Spacing spacing, Span span) {
  push(Token{.span = span, .kind = TokenKind::Punct, .spacing = spacing}, std::string_view(&ch, 1));
}

void TokenStream::push_literal(std::string_view text, LiteralForm form, Span span) {
  push(Token{.span = span, .kind = TokenKind::Literal, .literal_form = form}, text);
}

std::size_t TokenStream::open_group(Delimiter delimiter, Span span) {
  tokens_.push_back(Token{.span = span, .kind = TokenKind::Open, .delimiter = delimiter});
  return tokens_.size() - 1;
}

void TokenStream::close_group(std::size_t open_index) {
  Token& open = tokens_[open_index];
  open.extent = static_cast<std::uint32_t>(tokens_.size() - open_index);
  tokens_.push_back(Token{.span = open.span, .kind = TokenKind::Close, .delimiter = open.delimiter});
}

void TokenStream::append(TokenRange range) {
  if (range.empty()) return;
  const TokenStream& from = *range.stream;
  if (&from == this) {
    // Copying out of ourselves would read a vector while it grows.
    const TokenStream copy = from;
    append(TokenRange{&copy, range.begin, range.end});
    return;
  }
  tokens_.reserve(tokens_.size() + range.size());
  for (std::uint32_t i = range.begin; i < range.end; ++i) {
    Token token = from.tokens_[i];
    token.text_offset = store(from.text(token));
    tokens_.push_back(token);
  }
}

void TokenStream::append_operator(std::string_view op) {
  for (std::size_t i = 0; i < op.size(); ++i) {
    push_punct(op[i], i + 1 < op.size() ? Spacing::Joint : Spacing::Alone);
  }
}

bool is_ident(const TokenStream& stream, std::size_t i, std::string_view text) {
  return i < stream.size() && stream[i].kind == TokenKind::Ident && stream.text(i) == text;
}

bool is_punct(const TokenStream& stream, std::size_t i, char ch) {
  return i < stream.size() && stream[i].kind == TokenKind::Punct && stream.text(i)[0] == ch;
}

Ident ident_at(const TokenStream& stream, std::size_t i) {
  return Ident{std::string(stream.text(i)), stream[i].span};
}

std::string escape_string_contents(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          out += "\\u{";
          if ((c >> 4) & 0xf) out += kHex[(c >> 4) & 0xf];
          out += kHex[c & 0xf];
          out += '}';
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string literal_source(std::string_view text, LiteralForm form) {
  switch (form) {
    case LiteralForm::StringValue: return "\"" + escape_string_contents(text) + "\"";
    case LiteralForm::UsizeSuffixed: return std::string(text) + "usize";
    case LiteralForm::Written:
    case LiteralForm::Unsuffixed: break;
  }
  return std::string(text);
}

namespace {

char open_char(Delimiter d) {
  switch (d) {
    case Delimiter::Parenthesis: return '(';
    case Delimiter::Brace: return '{';
    case Delimiter::Bracket: return '[';
    case Delimiter::None: break;
  }
  return 0;
}

char close_char(Delimiter d) {
  switch (d) {
    case Delimiter::Parenthesis: return ')';
    case Delimiter::Brace: return '}';
    case Delimiter::Bracket: return ']';
    case Delimiter::None: break;
  }
  return 0;
}

}  // namespace

std::string to_string(TokenRange range) {
  std::string out;
  if (range.empty()) return out;
  const TokenStream& s = *range.stream;
  bool glue = true;  // no space before the next token
  for (std::uint32_t i = range.begin; i < range.end; ++i) {
    const Token& t = s[i];
    const bool empty_group_close = t.kind == TokenKind::Close && s[i - 1].kind == TokenKind::Open;
    if (!glue && !empty_group_close) out += ' ';
    glue = false;
    switch (t.kind) {
      case TokenKind::Ident: out += s.text(t); break;
      case TokenKind::Punct:
        out += s.text(t);
        glue = t.spacing == Spacing::Joint;
        break;
      case TokenKind::Literal: out += literal_source(s.text(t), t.literal_form); break;
      case TokenKind::Open:
        if (const char c = open_char(t.delimiter)) out += c;
        glue = t.delimiter == Delimiter::None;
        break;
      case TokenKind::Close:
        if (const char c = close_char(t.delimiter)) out += c;
        break;
    }
  }
  return out;
}

namespace {

bool is_ident_start(unsigned char c) { return c == '_' || (c | 0x20) - 'a' < 26u || c >= 0x80; }
bool is_ident_continue(unsigned char c) { return is_ident_start(c) || c - '0' < 10u; }

bool is_plain_ident(std::string_view text) {
  if (text.empty() || !is_ident_start(static_cast<unsigned char>(text[0]))) return false;
  for (const char c : text) {
    if (!is_ident_continue(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

bool is_valid_ident(std::string_view text) {
  if (text.starts_with("r#")) {
    const std::string_view rest = text.substr(2);
    return is_plain_ident(rest) && rest != "_" && rest != "crate" && rest != "self" && rest != "super" &&
           rest != "Self";
  }
  return is_plain_ident(text);
}

}  // namespace talvex
