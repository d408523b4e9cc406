// Bytes to tokens with both spacing rules, and as a template. Whatever the
// bytes, the lexer returns tokens or an error; tokens it returns form a well
// built stream, and rendering them gives source that lexes to the same
// tokens again (the tests compare outputs through that rendering); every
// identifier is one the compiler accepts. Of text in the template language,
// the template lexer reads what the lexer reads.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "file_lexer/file_lexer.hpp"
#include "model/errors.hpp"

namespace {

using namespace talvex;

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "fuzz_lexer: %s\n", what);
  std::abort();
}

void check_stream(const LexedSource& lexed) {
  const TokenStream& s = lexed.tokens;
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const Token& t = s[i];
    if (t.span.handle >= lexed.locations.size()) fault("span without a location");
    if (t.kind == TokenKind::Open) open.push_back(i);
    if (t.kind == TokenKind::Close) {
      if (open.empty()) fault("close without open");
      const Token& o = s[open.back()];
      if (open.back() + o.extent != i || o.delimiter != t.delimiter) fault("group extent or delimiter wrong");
      open.pop_back();
    }
    if ((t.kind == TokenKind::Ident || t.kind == TokenKind::Punct || t.kind == TokenKind::Literal) &&
        s.text(t).empty()) {
      fault("empty token text");
    }
    if (t.kind == TokenKind::Ident && !is_valid_ident(s.text(t))) fault("an identifier the compiler refuses");
  }
  // A failed lex may stop inside a group; a successful one may not.
  if (!lexed.error && !open.empty()) fault("unclosed group without an error");
}

bool same_tokens(const TokenStream& a, const TokenStream& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a.text(i) != b.text(i) || a[i].delimiter != b[i].delimiter) return false;
    if (a[i].kind == TokenKind::Punct && a[i].spacing != b[i].spacing) return false;
  }
  return true;
}

// The value of a string literal's source, when its escapes are all of the
// one-character kind (`\n`, `\"`); characters between them stand for
// themselves, control characters too.
std::optional<std::string> simple_string_value(std::string_view source) {
  if (source.size() < 2 || source.front() != '"' || source.back() != '"') return std::nullopt;
  std::string value;
  for (std::size_t i = 1; i + 1 < source.size(); ++i) {
    if (source[i] != '\\') {
      value += source[i];
      continue;
    }
    switch (source[++i]) {
      case 'n': value += '\n'; break;
      case 't': value += '\t'; break;
      case 'r': value += '\r'; break;
      case '0': value += '\0'; break;
      case '\\':
      case '"':
      case '\'': value += source[i]; break;
      default: return std::nullopt;
    }
  }
  return value;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_digit_or_underscore(char c) { return is_digit(c) || c == '_'; }
bool is_suffix_char(char c) { return is_digit_or_underscore(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::size_t skip_while(std::string_view text, std::size_t at, bool (*in_run)(char)) {
  while (at < text.size() && in_run(text[at])) ++at;
  return at;
}

// Whether what a character literal holds is one character or one escape
// (`\n`, `\'`, `\u{e9}`), as the compiler asks; the source lexer does not
// read escapes.
bool is_one_character(std::string_view inside) {
  if (inside.starts_with('\\')) return inside.size() >= 2 && inside.find_first_of("\\'", 2) == std::string_view::npos;
  std::uint32_t code_point = 0;
  return !inside.empty() && decode_utf8(inside, 0, code_point) == inside.size();
}

// Whether a literal is of the forms templates are written in, which the
// template lexer reads by Rust's rules: a string without a suffix, a
// character of one character without a suffix, or a number of decimal
// digits, a fraction when a digit follows the point, and a suffix. Text
// outside them (`2.`, `1e+5`, `"a"x`, `'\'\''`) it reads by simpler rules of
// its own, where no template holds such a literal.
bool is_template_literal(std::string_view text) {
  switch (text[0]) {
    case '"': return text.size() >= 2 && text.back() == '"';
    case '\'': return text.size() >= 3 && text.back() == '\'' && is_one_character(text.substr(1, text.size() - 2));
    default: break;
  }
  if (!is_digit(text[0])) return false;
  std::size_t at = skip_while(text, 0, is_digit_or_underscore);
  if (at < text.size() && text[at] == '.') {
    if (at + 1 >= text.size() || !is_digit(text[at + 1])) return false;
    at = skip_while(text, at + 1, is_digit_or_underscore);
  }
  return skip_while(text, at, is_suffix_char) == text.size();
}

// Whether the tokens are of the forms templates are written in: their
// literals, and no lifetime with a raw name (`'r#a`).
bool in_template_language(const TokenStream& s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i].kind == TokenKind::Literal && s[i].literal_form != LiteralForm::String &&
        !is_template_literal(s.text(i))) {
      return false;
    }
    if (is_punct(s, i, '\'') && i + 1 < s.size() && s[i + 1].kind == TokenKind::Ident &&
        s.text(i + 1).starts_with("r#")) {
      return false;
    }
  }
  return true;
}

// The bytes as a template holds them. What is a file's, only the source
// lexer reads, as it does a byte order mark: a shebang line, which it skips at
// the start (behind a space no text is at a file's start), and CR LF line
// ends, which it reads as LF (here no CR is left before an LF, so that none
// is made of `\r\r\n` either).
std::string template_text(std::string_view source) {
  std::string text = " ";
  for (const char c : source) {
    if (c == '\n') {
      while (text.back() == '\r') text.pop_back();
    }
    text += c;
  }
  return text;
}

// The same tokens, a string read as its value against the value of the
// source it was read from, other literals compared by their source.
bool same_as_template(const TokenStream& read, const TokenStream& lexed) {
  if (read.size() != lexed.size()) return false;
  for (std::size_t i = 0; i < read.size(); ++i) {
    const Token& r = read[i];
    const Token& l = lexed[i];
    if (r.kind != l.kind || r.delimiter != l.delimiter || !r.span.is_call_site()) return false;
    if (r.kind == TokenKind::Punct && r.spacing != l.spacing) return false;
    if (r.literal_form == LiteralForm::String) {
      if (simple_string_value(lexed.text(i)) != read.text(i)) return false;
    } else if (literal_source(read.text(i), r.literal_form) != literal_source(lexed.text(i), l.literal_form)) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  for (const SpacingRule rule : {SpacingRule::Adjacency, SpacingRule::Operators}) {
    const LexedSource lexed = lex(source, rule);
    check_stream(lexed);
    if (lexed.error) continue;
    // The leading space keeps a rendered `#! ...` from reading as a shebang.
    const LexedSource again = lex(" " + to_string(lexed.tokens), rule);
    if (again.error || !same_tokens(lexed.tokens, again.tokens)) fault("rendered tokens do not lex back alike");
  }
  // Of text in the template language, the template lexer reads what the
  // source lexer reads: the same tokens, a string's value the one its source
  // text stands for. That language is Rust's tokens, the source lexer reading
  // them without an error, with literals of the forms templates are written
  // in. Outside it the template lexer reads by simpler rules, and a template
  // that is not Rust is the engine's own mistake, which its tests show.
  const std::string text = template_text(source);
  std::optional<TokenStream> read;
  try {
    read = lex_template(text);
  } catch (const MacroPanic&) {
  }
  if (!read || !in_template_language(*read)) return 0;
  const LexedSource lexed = lex(text, SpacingRule::Operators);
  if (lexed.error || !in_template_language(lexed.tokens)) return 0;
  if (!same_as_template(*read, lexed.tokens)) fault("lex_template reads what the lexer does not");
  return 0;
}
