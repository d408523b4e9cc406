#include "model/lexer.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/errors.hpp"
#include "model/out_of_line.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE {
namespace {

// Bit c is set for each punctuation character c, all ASCII: a test of one
// bit rather than a search, on every punctuation mark of every template. A
// quote starts a lifetime there, never a punctuation token.
constexpr std::array<std::uint64_t, 2> kPunctMask = [] {
  std::array<std::uint64_t, 2> mask{};
  for (const char c : kPunctuationChars) {
    if (c != '\'') mask[c / 64] |= std::uint64_t{1} << (c % 64);
  }
  return mask;
}();

constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_ident_start(char c) { return c == '_' || static_cast<unsigned>((c | 0x20) - 'a') < 26u; }
constexpr bool is_ascii_ident_continue(char c) { return is_ascii_ident_start(c) || is_ascii_digit(c); }

// Multi-character operators, longest first, for the operator spacing rule.
constexpr std::array<std::string_view, 24> kOperators = {
    "...", "..=", "<<=", ">>=", "::", "->", "=>", "==", "!=", "<=", ">=", "&&",
    "||",  "+=",  "-=",  "*=",  "/=", "%=", "^=", "&=", "|=", "<<", ">>", ".."};

// Compared by hand, character by character: templates are lexed on every
// expansion, and the engine is built at a level that calls string_view's
// members rather than inlining them (engine/README.md says how much).
bool has_at(std::string_view run, std::size_t i, std::string_view op) {
  if (run.size() - i < op.size()) return false;
  for (std::size_t k = 0; k < op.size(); ++k) {
    if (run[i + k] != op[k]) return false;
  }
  return true;
}

// The value of a plain "..." literal with simple escapes, so that template
// strings reach the host as values rather than source text.
TALVEX_NOINLINE std::optional<std::string> simple_string_value(std::string_view text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
  std::string value;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] != '\\') {
      value += text[i];
      continue;
    }
    switch (++i < text.size() - 1 ? text[i] : '\0') {
      case 'n': value += '\n'; break;
      case 't': value += '\t'; break;
      case 'r': value += '\r'; break;
      case '0': value += '\0'; break;
      case '\\': value += '\\'; break;
      case '"': value += '"'; break;
      case '\'': value += '\''; break;
      default: return std::nullopt;
    }
  }
  return value;
}

// Reads a template front to back in one loop, each token pushed as it is
// read; a mistake ends it with the message and where it stands.
class TemplateReader {
 public:
  explicit TemplateReader(std::string_view src) : src_(src) {
    // A token for every two or three characters: reserved once.
    out_.reserve(src.size() / 2 + 1, src.size());
  }

  TokenStream read() {
    while (i_ < src_.size()) {
      const char c = src_[i_];
      if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
        ++i_;
      } else if (is_ascii_ident_start(c)) {
        ident();
      } else if (is_ascii_digit(c)) {
        number();
      } else if (c == '"') {
        string_literal();
      } else if (c == '\'') {
        quote();
      } else if (c == '(' || c == '[' || c == '{') {
        const Delimiter d = c == '(' ? Delimiter::Parenthesis : c == '[' ? Delimiter::Bracket : Delimiter::Brace;
        open_.push_back(static_cast<std::uint32_t>(out_.open_group(d)));
        open_at_.push_back(static_cast<std::uint32_t>(i_++));
      } else if (c == ')' || c == ']' || c == '}') {
        close(c);
      } else if (lexes_as_punctuation(c)) {
        punct();
      } else {
        error_at(i_, unknown_token_start(src_, i_));
      }
    }
    if (!open_.empty()) error_at(open_at_.back(), "unclosed delimiter");
    return std::move(out_);
  }

 private:
  std::size_t ident_end(std::size_t from) const {
    while (from < src_.size() && is_ascii_ident_continue(src_[from])) ++from;
    return from;
  }

  // A name, or a raw one: `r#match`.
  void ident() {
    const std::size_t start = i_;
    std::size_t end = ident_end(i_ + 1);
    if (end - start == 1 && src_[start] == 'r' && end < src_.size() && src_[end] == '#' && end + 1 < src_.size() &&
        is_ascii_ident_start(src_[end + 1])) {
      end = ident_end(end + 1);
      const std::string_view text = src_.substr(start, end - start);
      if (!is_valid_ident(text)) error_at(start, concat({"`", text.substr(2), "` cannot be a raw identifier"}));
    } else if (end < src_.size() && (src_[end] == '"' || src_[end] == '\'' || src_[end] == '#')) {
      error_at(start, "literal prefixes are not read in templates");
    }
    out_.push_ident(src_.substr(start, end - start));
    i_ = end;
  }

  // Digits, a fraction when a digit follows the point, and a suffix; a
  // radix prefix reads as the start of the suffix.
  TALVEX_NOINLINE void number() {
    const std::size_t start = i_;
    std::size_t end = ident_end(i_);
    if (end + 1 < src_.size() && src_[end] == '.' && is_ascii_digit(src_[end + 1])) end = ident_end(end + 1);
    out_.push_literal(src_.substr(start, end - start));
    i_ = end;
  }

  TALVEX_NOINLINE void string_literal() {
    const std::size_t start = i_;
    std::size_t end = i_ + 1;
    while (end < src_.size() && src_[end] != '"') end += src_[end] == '\\' ? 2 : 1;
    if (end >= src_.size()) error_at(start, "unterminated double quote string");
    const std::string_view text = src_.substr(start, end + 1 - start);
    if (std::optional<std::string> value = simple_string_value(text)) {
      out_.push_literal(*value, LiteralForm::String);
    } else {
      out_.push_literal(text);
    }
    i_ = end + 1;
  }

  // A character literal (`'x'`, `'\n'`), or a lifetime: `'` Joint, then its
  // name.
  TALVEX_NOINLINE void quote() {
    const std::size_t start = i_;
    std::size_t at = i_ + 1;
    if (at < src_.size() && src_[at] == '\\') {
      at += 2;
      while (at < src_.size() && src_[at] != '\'' && src_[at] != '\n') ++at;
    } else if (at < src_.size() && is_ascii_ident_start(src_[at]) && (at + 1 >= src_.size() || src_[at + 1] != '\'')) {
      const std::size_t end = ident_end(at);
      out_.push_punct('\'', Spacing::Joint);
      out_.push_ident(src_.substr(at, end - at));
      i_ = end;
      return;
    } else if (at < src_.size()) {
      std::uint32_t cp = 0;
      const std::size_t length = decode_utf8(src_, at, cp);
      at += length == 0 ? 1 : length;
    }
    if (at >= src_.size() || src_[at] != '\'') error_at(start, "unterminated character literal");
    out_.push_literal(src_.substr(start, at + 1 - start));
    i_ = at + 1;
  }

  TALVEX_NOINLINE void close(char c) {
    const std::string_view shown(&c, 1);
    if (open_.empty()) error_at(i_, concat({"unexpected closing delimiter: `", shown, "`"}));
    if (close_char(out_[open_.back()].delimiter) != c) {
      error_at(i_, concat({"mismatched closing delimiter: `", shown, "`"}));
    }
    out_.close_group(open_.back());
    open_.pop_back();
    open_at_.pop_back();
    ++i_;
  }

  // A run of punctuation, Joint only inside Rust's operators.
  void punct() {
    std::size_t end = i_;
    for (; end < src_.size() && lexes_as_punctuation(src_[end]); ++end) {
      if (src_[end] == '/' && end + 1 < src_.size() && (src_[end + 1] == '/' || src_[end + 1] == '*')) {
        error_at(end, "comments are not read in templates");
      }
    }
    const std::string_view run = src_.substr(i_, end - i_);
    for (std::size_t k = 0; k < run.size();) {
      const std::size_t len = operator_length(run, k);
      for (std::size_t m = 0; m < len; ++m) out_.push_punct(run[k + m], m + 1 < len ? Spacing::Joint : Spacing::Alone);
      k += len;
    }
    i_ = end;
  }

  // Line and column (in characters) of `offset`, counted from the start:
  // only a mistake asks.
  [[noreturn]] TALVEX_NOINLINE void error_at(std::size_t offset, std::string_view message) const {
    std::uint32_t line = 1, column = 1;
    for (std::size_t k = 0; k < offset; ++k) {
      if (src_[k] == '\n') {
        ++line;
        column = 1;
      } else if ((static_cast<unsigned char>(src_[k]) & 0xC0) != 0x80) {
        ++column;
      }
    }
    fail(concat({"malformed template at ", std::to_string(line), ":", std::to_string(column), ": ", message}));
  }

  std::string_view src_;
  std::size_t i_ = 0;
  TokenStream out_;
  // Each open group's index in the output, and its offset in the template.
  std::vector<std::uint32_t> open_;
  std::vector<std::uint32_t> open_at_;
};

}  // namespace

bool lexes_as_punctuation(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 128 && ((kPunctMask[u / 64] >> (u % 64)) & 1) != 0;
}

std::size_t operator_length(std::string_view run, std::size_t i) {
  if (run.size() - i == 1) return 1;  // most marks stand alone
  for (const std::string_view op : kOperators) {
    if (has_at(run, i, op)) return op.size();
  }
  return 1;
}

std::string unknown_token_start(std::string_view text, std::size_t at) {
  const unsigned char c = static_cast<unsigned char>(text[at]);
  if (c >= 0x20 && c < 0x7f) return concat({"unknown start of token: ", text.substr(at, 1)});
  std::uint32_t cp = c;
  if (c >= 0x80 && decode_utf8(text, at, cp) == 0) return "invalid UTF-8";
  std::string out = "unknown start of token: ";
  append_unicode_escape(out, cp);
  return out;
}

TokenStream lex_template(std::string_view source) { return TemplateReader(source).read(); }

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE
