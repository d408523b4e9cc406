#include "file_lexer/file_lexer.hpp"

#include "file_lexer/doc_escape.hpp"
#include "model/errors.hpp"

namespace talvex {
namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

class Lexer {
 public:
  Lexer(std::string_view src, SpacingRule spacing) : src_(src), spacing_(spacing) {}

  LexedSource run() {
    try {
      // Rust source is UTF-8. Bytes that are not would end up inside
      // literals and comments, where nothing reads them as characters.
      if (const std::size_t valid = utf8_valid_prefix(src_); valid < src_.size()) {
        advance(valid);
        error_at(valid, "invalid UTF-8");
      }
      // A shebang line is not part of the token stream; `#!` with a `[`
      // after it, spaced or not, starts an inner attribute instead.
      if (src_.starts_with("#!")) {
        const std::size_t next = src_.find_first_not_of(" \t\r\n", 2);
        if (next == std::string_view::npos || src_[next] != '[') skip_line();
      }
      lex_all();
    } catch (const LexError& e) {
      // What was read before the error may hold groups without their close.
      out_ = LexedSource{};
      out_.error = e;
    }
    return std::move(out_);
  }

 private:
  // ---- position bookkeeping -------------------------------------------
  bool at_end(std::size_t ahead = 0) const { return pos_ + ahead >= src_.size(); }
  char peek(std::size_t ahead = 0) const { return at_end(ahead) ? '\0' : src_[pos_ + ahead]; }

  SourceLocation location_of(std::size_t offset) {
    if (offset < line_start_) return earlier_location(offset);
    // Columns are counted forward from the last position asked for, so a
    // long line is walked once, not once per token.
    if (offset < col_pos_ || col_line_ != line_) {
      col_pos_ = line_start_;
      col_ = 1;
      col_line_ = line_;
    }
    for (; col_pos_ < offset; ++col_pos_) {
      if ((static_cast<unsigned char>(src_[col_pos_]) & 0xC0) != 0x80) ++col_;
    }
    return {line_, col_};
  }

  // A token or error that began on an earlier line than the one now read:
  // a string, comment or group that runs over several lines. Walks back over
  // that token only.
  SourceLocation earlier_location(std::size_t offset) const {
    std::uint32_t line = line_;
    for (std::size_t i = offset; i < line_start_; ++i) {
      if (src_[i] == '\n') --line;
    }
    std::size_t begin = offset;
    while (begin > 0 && src_[begin - 1] != '\n') --begin;
    std::uint32_t column = 1;
    for (std::size_t i = begin; i < offset; ++i) {
      if ((static_cast<unsigned char>(src_[i]) & 0xC0) != 0x80) ++column;
    }
    return {line, column};
  }

  std::size_t ident_char(std::size_t at, bool first) const { return ident_char_length(src_, at, first); }

  [[noreturn]] void error_at(std::size_t offset, std::string message) {
    throw LexError{std::move(message), location_of(offset)};
  }

  void advance(std::size_t n = 1) {
    for (std::size_t i = 0; i < n && pos_ < src_.size(); ++i) {
      if (src_[pos_] == '\n') {
        ++line_;
        line_start_ = pos_ + 1;
      }
      ++pos_;
    }
  }

  Span span_at(std::size_t offset) {
    out_.locations.push_back(location_of(offset));
    return Span{static_cast<std::uint32_t>(out_.locations.size() - 1)};
  }

  // ---- driver ----------------------------------------------------------
  void lex_all() {
    while (true) {
      skip_trivia();
      if (at_end()) break;
      lex_token();
    }
    if (!open_.empty()) {
      error_at(open_.back().offset, "unclosed delimiter");
    }
  }

  void skip_line() {
    while (!at_end() && peek() != '\n') advance();
  }

  bool skip_whitespace_char() {
    const unsigned char c = static_cast<unsigned char>(peek());
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
      advance();
      return true;
    }
    // U+0085, U+200E, U+200F, U+2028, U+2029 are whitespace to Rust too.
    // Compared byte by byte: this runs before every token.
    if (c == 0xC2 && peek(1) == '\x85') {
      advance(2);
      return true;
    }
    if (c == 0xE2 && peek(1) == '\x80') {
      const char last = peek(2);
      if (last == '\x8E' || last == '\x8F' || last == '\xA8' || last == '\xA9') {
        advance(3);
        return true;
      }
    }
    return false;
  }

  void skip_trivia() {
    while (!at_end()) {
      if (skip_whitespace_char()) continue;
      // A doc comment has become tokens in place; what follows it is trivia
      // all the same.
      if (peek() == '/' && peek(1) == '/') {
        line_comment();
        continue;
      }
      if (peek() == '/' && peek(1) == '*') {
        block_comment();
        continue;
      }
      return;
    }
  }

  // Returns true when the comment was a doc comment (now tokens).
  bool line_comment() {
    const std::size_t start = pos_;
    const bool outer_doc = peek(2) == '/' && peek(3) != '/';
    const bool inner_doc = peek(2) == '!';
    skip_line();
    if (!outer_doc && !inner_doc) return false;
    const std::string_view text = src_.substr(start + 3, pos_ - start - 3);
    refuse_bare_cr(start + 3, text, "bare CR not allowed in doc-comment");
    doc_attribute(start, inner_doc, text);
    return true;
  }

  bool block_comment() {
    const std::size_t start = pos_;
    const bool outer_doc = peek(2) == '*' && peek(3) != '*' && peek(3) != '/';
    const bool inner_doc = peek(2) == '!';
    advance(2);
    std::size_t depth = 1;
    while (depth > 0) {
      if (at_end()) error_at(start, "unterminated block comment");
      if (peek() == '/' && peek(1) == '*') {
        advance(2);
        ++depth;
      } else if (peek() == '*' && peek(1) == '/') {
        advance(2);
        --depth;
      } else {
        advance();
      }
    }
    if (!outer_doc && !inner_doc) return false;
    const std::string_view text = src_.substr(start + 3, pos_ - start - 5);
    refuse_bare_cr(start + 3, text, "bare CR not allowed in block doc-comment");
    doc_attribute(start, inner_doc, text);
    return true;
  }

  // A CR that no LF follows, which rustc refuses inside literals and doc
  // comments (the source has no CR LF left by now).
  void refuse_bare_cr(std::size_t offset, std::string_view text, std::string_view message) {
    if (const std::size_t cr = text.find('\r'); cr != std::string_view::npos)
      error_at(offset + cr, std::string(message));
  }

  // A doc comment becomes the attribute rustc makes of it, its text escaped
  // the way rustc escapes it.
  void doc_attribute(std::size_t offset, bool inner, std::string_view text) {
    TokenStream& t = out_.tokens;
    t.push_punct('#', Spacing::Alone, span_at(offset));
    if (inner) t.push_punct('!', Spacing::Alone, span_at(offset));
    const std::size_t group = t.open_group(Delimiter::Bracket, span_at(offset));
    t.push_ident("doc", span_at(offset));
    t.push_punct('=', Spacing::Alone, span_at(offset));
    t.push_literal("\"" + escape_debug(text) + "\"", LiteralForm::Source, span_at(offset));
    t.close_group(group);
  }

  void lex_token() {
    const char c = peek();
    const std::size_t start = pos_;
    switch (c) {
      case '(': return open(Delimiter::Parenthesis);
      case '[': return open(Delimiter::Bracket);
      case '{': return open(Delimiter::Brace);
      case ')': return close(Delimiter::Parenthesis, ')');
      case ']': return close(Delimiter::Bracket, ']');
      case '}': return close(Delimiter::Brace, '}');
      case '\'': return quote();
      case '"': return string_literal(start, 0);
      default: break;
    }
    if (is_ascii_digit(c)) return number();
    if (ident_char(pos_, true) > 0) return ident_or_prefixed_literal();
    if (lexes_as_punctuation(c)) return punct();
    error_at(start, unknown_token_start(src_, pos_));
  }

  // ---- groups ------------------------------------------------------------
  struct OpenGroup {
    std::size_t index;
    std::size_t offset;
    Delimiter delimiter;
  };

  void open(Delimiter d) {
    open_.push_back({out_.tokens.open_group(d, span_at(pos_)), pos_, d});
    advance();
  }

  void close(Delimiter d, char ch) {
    const std::string_view shown(&ch, 1);
    if (open_.empty()) error_at(pos_, concat("unexpected closing delimiter: `", shown, "`"));
    if (open_.back().delimiter != d) error_at(pos_, concat("mismatched closing delimiter: `", shown, "`"));
    out_.tokens.close_group(open_.back().index);
    open_.pop_back();
    advance();
  }

  // ---- identifiers, lifetimes, chars -------------------------------------
  std::size_t ident_end(std::size_t from) const {
    std::size_t end = from;
    while (const std::size_t len = ident_char(end, false)) end += len;
    return end;
  }

  void ident_or_prefixed_literal() {
    const std::size_t start = pos_;
    const char c = peek();
    const char n = peek(1);
    // Literal prefixes: b'x', b"..", br"..", c"..", cr"..", r"..", r#"..."#.
    if (c == 'b' && n == '\'') return char_literal(start, 1);
    if ((c == 'b' || c == 'c') && n == '"') return string_literal(start, 1);
    if ((c == 'b' || c == 'c') && n == 'r' && (peek(2) == '"' || peek(2) == '#')) return raw_string(start, 2);
    if (c == 'r' && (n == '"' || (n == '#' && (peek(2) == '"' || peek(2) == '#')))) return raw_string(start, 1);
    if (c == 'r' && n == '#' && ident_char(pos_ + 2, true) > 0) {
      const std::size_t end = ident_end(pos_ + 2);
      const std::string_view text = src_.substr(start, end - start);
      if (!is_valid_ident(text)) error_at(start, concat("`", text.substr(2), "` cannot be a raw identifier"));
      out_.tokens.push_ident(text, span_at(start));
      advance(end - start);
      return;
    }
    const std::size_t end = ident_end(pos_);
    out_.tokens.push_ident(src_.substr(start, end - start), span_at(start));
    advance(end - start);
  }

  void quote() {
    const std::size_t start = pos_;
    // '\x' is a char; 'x' followed by ' is a char; 'ident is a lifetime.
    if (peek(1) == '\\' || peek(1) == '\'') return char_literal(start, 0);
    const std::size_t after = utf8_length(pos_ + 1);
    if (peek(1 + after) == '\'' && peek(1) != '\n') return char_literal(start, 0);
    const char first = peek(1);
    if (ident_char(pos_ + 1, true) > 0) {
      std::size_t name_start = pos_ + 1;
      // `'r#` starts a raw name only where a name follows, as `r#` does elsewhere.
      const bool raw = first == 'r' && peek(2) == '#' && ident_char(pos_ + 3, true) > 0;
      std::size_t end = raw ? ident_end(pos_ + 3) : ident_end(name_start);
      const std::string_view name = src_.substr(name_start, end - name_start);
      if (raw && !is_valid_ident(name)) error_at(start, concat("`", name.substr(2), "` cannot be a raw lifetime"));
      out_.tokens.push_punct('\'', Spacing::Joint, span_at(start));
      out_.tokens.push_ident(name, span_at(name_start));
      advance(end - start);
      return;
    }
    error_at(start, "unterminated character literal");
  }

  std::size_t utf8_length(std::size_t at) const {
    if (at >= src_.size()) return 1;
    const unsigned char c = static_cast<unsigned char>(src_[at]);
    if (c < 0x80) return 1;
    if (c >> 5 == 0x6) return 2;
    if (c >> 4 == 0xE) return 3;
    if (c >> 3 == 0x1E) return 4;
    return 1;
  }

  void char_literal(std::size_t start, std::size_t prefix) {
    advance(prefix + 1);  // prefix and opening quote
    // Read as a char, `'''` would close at its second quote.
    if (peek() == '\'') error_at(start, "empty character literal");
    while (true) {
      if (at_end() || peek() == '\n') error_at(start, "unterminated character literal");
      if (peek() == '\r') error_at(pos_, "character constant must be escaped: `\\r`");
      if (peek() == '\\') {
        escape();
        continue;
      }
      if (peek() == '\'') break;
      advance();
    }
    advance();
    finish_literal(start);
  }

  // Steps over a backslash and the character it escapes. Escapes are not
  // checked, but for the one rustc refuses of a CR.
  void escape() {
    if (peek(1) == '\r') error_at(pos_ + 1, "unknown character escape: `\\r`");
    advance(2);
  }

  void string_literal(std::size_t start, std::size_t prefix) {
    advance(prefix + 1);
    while (true) {
      if (at_end()) error_at(start, "unterminated double quote string");
      if (peek() == '\r') error_at(pos_, "bare CR not allowed in string, use `\\r` instead");
      if (peek() == '\\') {
        escape();
        continue;
      }
      if (peek() == '"') break;
      advance();
    }
    advance();
    finish_literal(start);
  }

  void raw_string(std::size_t start, std::size_t prefix) {
    advance(prefix);
    std::size_t hashes = 0;
    while (peek() == '#') {
      ++hashes;
      advance();
    }
    if (peek() != '"') error_at(start, "found invalid character; only `#` is allowed in raw string delimitation");
    advance();
    std::string closing = "\"";
    closing.append(hashes, '#');
    const std::size_t end = src_.find(closing, pos_);
    if (end == std::string_view::npos) error_at(start, "unterminated raw string");
    refuse_bare_cr(pos_, src_.substr(pos_, end - pos_), "bare CR not allowed in raw string");
    advance(end + closing.size() - pos_);
    finish_literal(start);
  }

  void number() {
    const std::size_t start = pos_;
    const bool radix = peek() == '0' && (peek(1) == 'x' || peek(1) == 'o' || peek(1) == 'b');
    if (radix) {
      const bool hex = peek(1) == 'x';
      advance(2);
      while (!at_end() &&
             (is_ascii_digit(peek()) || peek() == '_' || (hex && ((peek() | 0x20) >= 'a' && (peek() | 0x20) <= 'f')))) {
        advance();
      }
      return finish_literal(start);
    }
    digits();
    // A fraction needs a digit-free follower check: `1.foo()` and `1..2` are
    // not floats.
    if (peek() == '.' && peek(1) != '.' && ident_char(pos_ + 1, true) == 0) {
      advance();
      digits();
    }
    if ((peek() == 'e' || peek() == 'E') &&
        (is_ascii_digit(peek(1)) || ((peek(1) == '+' || peek(1) == '-') && is_ascii_digit(peek(2))))) {
      advance(2);
      digits();
    }
    finish_literal(start);
  }

  void digits() {
    while (!at_end() && (is_ascii_digit(peek()) || peek() == '_')) advance();
  }

  // A suffix may follow any literal: 5usize, 1.0f32, "x"suffix.
  void finish_literal(std::size_t start) {
    if (ident_char(pos_, true) > 0) advance(ident_end(pos_) - pos_);
    out_.tokens.push_literal(src_.substr(start, pos_ - start), LiteralForm::Source, span_at(start));
  }

  // ---- punctuation -------------------------------------------------------
  void punct() {
    const std::size_t start = pos_;
    std::size_t end = pos_;
    // A comment ends the run: `a,// note` is `a` and `,`.
    while (end < src_.size() && lexes_as_punctuation(src_[end]) &&
           !(src_[end] == '/' && end + 1 < src_.size() && (src_[end + 1] == '/' || src_[end + 1] == '*'))) {
      ++end;
    }
    const std::string_view run = src_.substr(start, end - start);
    if (spacing_ == SpacingRule::Adjacency) {
      for (std::size_t i = 0; i < run.size(); ++i) {
        const bool joint = i + 1 < run.size();
        out_.tokens.push_punct(run[i], joint ? Spacing::Joint : Spacing::Alone, span_at(start + i));
      }
    } else {
      std::size_t i = 0;
      while (i < run.size()) {
        const std::size_t len = operator_length(run, i);
        for (std::size_t k = 0; k < len; ++k) {
          out_.tokens.push_punct(run[i + k], k + 1 < len ? Spacing::Joint : Spacing::Alone, span_at(start + i + k));
        }
        i += len;
      }
    }
    advance(run.size());
  }

  std::string_view src_;
  SpacingRule spacing_;
  LexedSource out_;
  std::vector<OpenGroup> open_;
  std::size_t pos_ = 0;
  std::uint32_t line_ = 1;
  std::size_t line_start_ = 0;
  // Column cache for location_of.
  std::size_t col_pos_ = 0;
  std::uint32_t col_ = 1;
  std::uint32_t col_line_ = 1;
};

// rustc reads a source file with every CR LF made LF before it lexes it, so
// a literal or doc comment over several lines of a checkout with Windows line
// ends holds LF only. A CR alone stays, for the lexer to refuse where rustc
// does. Line and column numbers are unchanged: only line ends lose a byte.
std::string without_cr_lf(std::string_view source) {
  std::string text;
  text.reserve(source.size());
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (source[i] != '\r' || i + 1 == source.size() || source[i + 1] != '\n') text += source[i];
  }
  return text;
}

}  // namespace

LexedSource lex(std::string_view source, SpacingRule spacing) {
  if (source.find("\r\n") == std::string_view::npos) return Lexer(source, spacing).run();
  const std::string text = without_cr_lf(source);
  return Lexer(text, spacing).run();
}

}  // namespace talvex
