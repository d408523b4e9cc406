// The token model shared by the lexer, the bridge, the item parser and the
// emitter: a token stream is one flat vector of tokens in which a group is an
// Open entry, its contents and a Close entry. The Open entry knows how far its
// Close is, so skipping a group is one addition and copying a range of whole
// groups needs no fix-up. Token texts live in a pool owned by the stream.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/talvex_version.h"
#include "host/talvex_wire.h"

namespace talvex::inline TALVEX_VERSION_NAMESPACE {

enum class TokenKind : std::uint8_t { Ident, Punct, Literal, Open, Close };

// A delimiter, a spacing and a literal form have the token buffers' values
// (host/talvex_wire.h), which wire::write_output writes as they are: the
// order of the enumerators means nothing.
enum class Delimiter : std::uint8_t {
  Parenthesis = TALVEX_DELIMITER_PARENTHESIS,
  Brace = TALVEX_DELIMITER_BRACE,
  Bracket = TALVEX_DELIMITER_BRACKET,
  None = TALVEX_DELIMITER_NONE,
};
enum class Spacing : std::uint8_t { Alone = TALVEX_SPACING_ALONE, Joint = TALVEX_SPACING_JOINT };

// How a literal token's text is to be read: as written in source, or as the
// value of a literal the emitter made (so the host can build it without
// parsing source text).
enum class LiteralForm : std::uint8_t {
  Source = TALVEX_FORM_SOURCE,
  String = TALVEX_FORM_STRING,
  UsizeSuffixed = TALVEX_FORM_USIZE_SUFFIXED,
  UsizeUnsuffixed = TALVEX_FORM_USIZE_UNSUFFIXED,
};

// A handle to where a token came from: an input token's position (bridge) or
// source location (lexer), or the macro's call site. The handles are the
// token buffers' own, so wire::write_output writes them as they are.
struct Span {
  static constexpr std::uint32_t kCallSite = TALVEX_CALL_SITE;
  std::uint32_t handle = kCallSite;

  static constexpr Span call_site() { return Span{}; }
  constexpr bool is_call_site() const { return handle == kCallSite; }
  friend constexpr bool operator==(Span, Span) = default;
};

// The characters a punctuation token can hold, the compiler's own set, which
// the token buffers carry (host/talvex_wire.h). The lexers read each of them
// as punctuation but the quote, which starts a lifetime or a character
// literal there (lexes_as_punctuation in model/lexer.hpp).
inline constexpr std::string_view kPunctuationChars = TALVEX_PUNCTUATION_CHARS;
constexpr bool is_punctuation_char(char c) { return c != '\0' && kPunctuationChars.find(c) != std::string_view::npos; }

struct Token {
  // Into the owning stream's pool, where the text of the token before ends:
  // the texts lie there in the order of their tokens, with nothing between.
  std::uint32_t text_offset = 0;
  std::uint32_t text_size = 0;
  std::uint32_t extent = 0;  // Open: distance to its Close
  Span span;
  TokenKind kind = TokenKind::Punct;
  Spacing spacing = Spacing::Alone;       // Punct
  Delimiter delimiter = Delimiter::None;  // Open and Close
  LiteralForm literal_form = LiteralForm::Source;
};

class TokenStream;

// A contiguous run of whole tokens of one stream: how the item model refers
// to types, expressions, visibilities and attributes without copying them.
struct TokenRange {
  const TokenStream* stream = nullptr;
  std::uint32_t begin = 0;
  std::uint32_t end = 0;

  bool empty() const { return begin == end; }
  std::uint32_t size() const { return end - begin; }
};

// Value types for building and inspecting single tokens.
struct Ident {
  std::string text;  // as written: a raw identifier keeps its `r#`
  Span span;

  bool is_raw() const { return text.starts_with("r#"); }
  // The text without a raw prefix.
  std::string_view name() const { return is_raw() ? std::string_view(text).substr(2) : text; }
  // Equal when their texts are, wherever they came from, as identifiers compare in Rust's token model.
  friend bool operator==(const Ident& a, const Ident& b) { return a.text == b.text; }
};

struct Punct {
  char ch = ',';
  Spacing spacing = Spacing::Alone;
  Span span;
};

struct Literal {
  std::string text;
  LiteralForm form = LiteralForm::Source;
  Span span;
};

class TokenStream {
 public:
  const std::vector<Token>& tokens() const { return tokens_; }
  std::size_t size() const { return tokens_.size(); }
  bool empty() const { return tokens_.empty(); }
  const Token& operator[](std::size_t i) const { return tokens_[i]; }
  std::string_view text(const Token& token) const {
    // Every token's text lies in the pool by construction: no bounds check.
    return std::string_view(pool_.data() + token.text_offset, token.text_size);
  }
  std::string_view text(std::size_t i) const { return text(tokens_[i]); }
  TokenRange all() const { return {this, 0, static_cast<std::uint32_t>(tokens_.size())}; }
  // The bytes of all the tokens' texts together.
  std::size_t text_bytes() const { return pool_.size(); }

  void push_ident(std::string_view text, Span span = {});
  void push_punct(char ch, Spacing spacing = Spacing::Alone, Span span = {});
  void push_literal(std::string_view text, LiteralForm form = LiteralForm::Source, Span span = {});
  // Opens a group; returns the index to hand to close_group.
  std::size_t open_group(Delimiter delimiter, Span span = {});
  void close_group(std::size_t open_index);

  void append(const Ident& ident) { push_ident(ident.text, ident.span); }
  void append(const Punct& punct) { push_punct(punct.ch, punct.spacing, punct.span); }
  void append(const Literal& literal) { push_literal(literal.text, literal.form, literal.span); }
  void append(const TokenStream& other) { append(other.all()); }
  void append(TokenRange range);
  // Appends a multi-character operator such as `::` or `=>`: every character
  // but the last is Joint.
  void append_operator(std::string_view op);

  void reserve(std::size_t tokens, std::size_t text_bytes) {
    tokens_.reserve(tokens);
    pool_.reserve(text_bytes);
  }

 private:
  std::uint32_t store(std::string_view text);
  void push(Token token, std::string_view text);

  std::vector<Token> tokens_;
  std::string pool_;
};

// Token views of one stream, for parsers and tests.
bool is_ident(const TokenStream& stream, std::size_t i, std::string_view text);
bool is_punct(const TokenStream& stream, std::size_t i, char ch);
Ident ident_at(const TokenStream& stream, std::size_t i);
// Index one past the token at i: past the Close for an Open.
inline std::size_t next_index(const TokenStream& stream, std::size_t i) {
  const Token& t = stream[i];
  return t.kind == TokenKind::Open ? i + t.extent + 1 : i + 1;
}

// The characters that open and close a group; 0 for an invisible group.
char open_char(Delimiter d);
char close_char(Delimiter d);

// Rust source text of a literal token: quotes and escapes for string values,
// the suffix for counts.
std::string literal_source(std::string_view text, LiteralForm form);
// Escapes text as the contents of a Rust string literal ("..." without quotes).
std::string escape_string_contents(std::string_view text);
// The Rust source of a string literal whose value is text: quotes, and
// escapes in between.
std::string string_literal_source(std::string_view text);

// Renders tokens as Rust source, one space between tokens except after a
// Joint punctuation; stable enough for tests to compare whole outputs.
std::string to_string(TokenRange range);
inline std::string to_string(const TokenStream& stream) { return to_string(stream.all()); }

// Whether text is a valid identifier for a new Ident (a leading `r#` makes a
// raw identifier of the rest).
bool is_valid_ident(std::string_view text);

// Decodes the UTF-8 character at `at` into `cp`; returns its length in
// bytes, or 0 when it is not valid UTF-8.
std::size_t decode_utf8(std::string_view text, std::size_t at, std::uint32_t& cp);

// Length in bytes of the longest prefix of text that is valid UTF-8.
std::size_t utf8_valid_prefix(std::string_view text);
inline bool is_valid_utf8(std::string_view text) { return utf8_valid_prefix(text) == text.size(); }

// Appends `\u{...}` for `cp`, in lowercase hex without leading zeros, as
// Rust writes it.
void append_unicode_escape(std::string& out, std::uint32_t cp);

// An inclusive range of code points, for the tables of character classes.
struct CodePointRange {
  std::uint32_t first;
  std::uint32_t last;
};

// Length in bytes of the identifier character that starts at `at` (as the
// first character of an identifier when `first`), or 0 when there is none:
// not a letter, digit or `_`, outside the text, or not UTF-8.
std::size_t ident_char_length(std::string_view text, std::size_t at, bool first);

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE
