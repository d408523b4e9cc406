#include "model/tokens.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE {

std::uint32_t TokenStream::store(std::string_view text) {
  const auto offset = static_cast<std::uint32_t>(pool_.size());
  pool_.append(text);
  return offset;
}

// Fills in the text fields itself, so callers leave them unset in the token they pass.
void TokenStream::push(Token token, std::string_view text) {
  token.text_offset = store(text);
  token.text_size = static_cast<std::uint32_t>(text.size());
  tokens_.push_back(token);
}

void TokenStream::push_ident(std::string_view text, Span span) {
  push(Token{.span = span, .kind = TokenKind::Ident}, text);
}

void TokenStream::push_punct(char ch, Spacing spacing, Span span) {
  // The view of the parameter lasts only for this call, which is enough because store copies the
  // character into the pool.
  push(Token{.span = span, .kind = TokenKind::Punct, .spacing = spacing}, std::string_view(&ch, 1));
}

void TokenStream::push_literal(std::string_view text, LiteralForm form, Span span) {
  push(Token{.span = span, .kind = TokenKind::Literal, .literal_form = form}, text);
}

// A delimiter has no text; its offset is where the next text goes, so that
// every token's text starts where the one before it ends.
std::size_t TokenStream::open_group(Delimiter delimiter, Span span) {
  tokens_.push_back(Token{.text_offset = static_cast<std::uint32_t>(pool_.size()),
                          .span = span,
                          .kind = TokenKind::Open,
                          .delimiter = delimiter});
  // An index, not a pointer, since later pushes may move the vector. The caller hands it to
  // close_group, and until then the group's extent is not set.
  return tokens_.size() - 1;
}

void TokenStream::close_group(std::size_t open_index) {
  Token& open = tokens_[open_index];
  // Counted from the Open, so it stays right when the whole group is copied elsewhere: an Open at
  // 4 with one token inside has its Close at 6 and extent 2.
  open.extent = static_cast<std::uint32_t>(tokens_.size() - open_index);
  // The new token is built from `open` before push_back can reallocate; after this statement the
  // reference may dangle.
  tokens_.push_back(Token{.text_offset = static_cast<std::uint32_t>(pool_.size()),
                          .span = open.span,
                          .kind = TokenKind::Close,
                          .delimiter = open.delimiter});
}

void TokenStream::append(TokenRange range) {
  if (range.empty()) return;
  const TokenStream& from = *range.stream;
  if (&from == this) {
    // Copying out of ourselves would read a vector while it grows.
    TokenStream copy;
    // The copy is a different stream, so neither of these two calls comes back into this branch.
    copy.append(range);
    append(copy.all());
    return;
  }
  // Growing to the exact size would reallocate on every append, which makes
  // building an output of many small appends quadratic.
  if (tokens_.capacity() - tokens_.size() < range.size()) {
    // With capacity 16 and 14 tokens, appending 5 needs 19 and reserves 32, while appending 40
    // needs 54, more than double, and reserves exactly that.
    const std::size_t needed = tokens_.size() + range.size();
    tokens_.reserve(needed > 2 * tokens_.capacity() ? needed : 2 * tokens_.capacity());
  }
  // A stream is built front to back, each text stored after the one before,
  // so the texts of a range are one run of its pool: copied at once, and
  // every offset moved by where the run lands. Plain pointers: the vector's
  // accessors are calls in the engine's build (engine/README.md says how
  // much).
  const Token* const begin = from.tokens_.data() + range.begin;
  const Token* const end = from.tokens_.data() + range.end;
  const std::uint32_t from_offset = begin->text_offset;
  const std::uint32_t to_offset = static_cast<std::uint32_t>(pool_.size());
  // The run ends where the last token's text ends. This also holds when that token is a delimiter,
  // whose offset marks the end of the text before it.
  pool_.append(from.pool_.data() + from_offset, end[-1].text_offset + end[-1].text_size - from_offset);
  const std::size_t first = tokens_.size();
  tokens_.insert(tokens_.end(), begin, end);
  Token* const stop = tokens_.data() + tokens_.size();
  // A text at 14 in a run that starts at 10 and lands at 3 moves to 7. Extents need no such shift.
  for (Token* t = tokens_.data() + first; t != stop; ++t) t->text_offset = t->text_offset - from_offset + to_offset;
}

// `=>` becomes a Joint `=` and an Alone `>`, so punctuation appended afterwards does not fuse with
// the operator. An empty operator adds nothing.
void TokenStream::append_operator(std::string_view op) {
  for (std::size_t i = 0; i < op.size(); ++i) {
    push_punct(op[i], i + 1 < op.size() ? Spacing::Joint : Spacing::Alone);
  }
}

bool is_ident(const TokenStream& stream, std::size_t i, std::string_view text) {
  return i < stream.size() && stream[i].kind == TokenKind::Ident && stream.text(i) == text;
}

// An index past the end gives false, so callers may probe the next token without a check of their
// own. Reading the first byte suffices, as push_punct stores exactly one.
bool is_punct(const TokenStream& stream, std::size_t i, char ch) {
  return i < stream.size() && stream[i].kind == TokenKind::Punct && stream.text(i)[0] == ch;
}

// The index must be in range. The text is copied, so the Ident does not depend on the stream's
// lifetime.
Ident ident_at(const TokenStream& stream, std::size_t i) { return Ident{std::string(stream.text(i)), stream[i].span}; }

// Returns 0 for a None group, which to_string takes as no character to write.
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

namespace {

// Code points that no identifier holds: whitespace, the pattern syntax
// characters (punctuation, arrows, operators, box drawing, ...), currency
// signs, emoji, private use and specials. Letters and marks that the table
// leaves in are taken as identifier characters without a full XID check.
constexpr CodePointRange kNeverInIdent[] = {
    {0x0080, 0x00A9},   {0x00AB, 0x00B4},   {0x00B6, 0x00B6},    {0x00B8, 0x00B9}, {0x00BB, 0x00BF}, {0x00D7, 0x00D7},
    {0x00F7, 0x00F7},   {0x2000, 0x200B},   {0x200E, 0x203E},    {0x2041, 0x2053}, {0x2055, 0x206F}, {0x20A0, 0x20CF},
    {0x2190, 0x2BFF},   {0x2E00, 0x2E7F},   {0x3000, 0x3004},    {0x3008, 0x3020}, {0x3030, 0x3030}, {0xD800, 0xF8FF},
    {0xFD3E, 0xFD3F},   {0xFE10, 0xFE19},   {0xFE30, 0xFE32},    {0xFE35, 0xFE4C}, {0xFE50, 0xFE6B}, {0xFEFF, 0xFEFF},
    {0xFF01, 0xFF0F},   {0xFF1A, 0xFF20},   {0xFF3B, 0xFF3E},    {0xFF40, 0xFF40}, {0xFF5B, 0xFF64}, {0xFFF0, 0xFFFF},
    {0x1F000, 0x1FAFF}, {0xE0000, 0xE007F}, {0xF0000, 0x10FFFF},
};

// Identifier characters that may not begin one: combining marks, connector
// punctuation, the middle dot, joiners and fullwidth digits.
constexpr CodePointRange kNeverFirst[] = {
    {0x00B7, 0x00B7}, {0x0300, 0x036F}, {0x200C, 0x200D}, {0x203F, 0x2040}, {0x2054, 0x2054}, {0x20D0, 0x20FF},
    {0xFE20, 0xFE2F}, {0xFE33, 0xFE34}, {0xFE4D, 0xFE4F}, {0xFF10, 0xFF19}, {0xFF3F, 0xFF3F}, {0xE0100, 0xE01EF},
};

template <std::size_t N>
bool in_ranges(const CodePointRange (&ranges)[N], std::uint32_t cp) {
  for (const CodePointRange& r : ranges) {
    if (cp >= r.first && cp <= r.last) return true;
  }
  return false;
}

// Checks characters only, so keywords and a lone `_` pass. The ASCII shortcut must accept the same
// characters as ident_char_length.
bool is_plain_ident(std::string_view text) {
  if (text.empty()) return false;
  for (std::size_t i = 0; i < text.size();) {
    // ASCII letters, digits and `_` without a call: every identifier of the
    // input is checked.
    const char c = text[i];
    // Setting bit 0x20 folds upper case onto lower, and the unsigned cast makes anything below `a`
    // huge, so one comparison tests both ends: `Q` gives 16, `@` wraps round, `[` gives 26 and
    // fails.
    const bool letter = c == '_' || static_cast<unsigned>((c | 0x20) - 'a') < 26u;
    if (letter || (i > 0 && static_cast<unsigned>(c - '0') < 10u)) {
      ++i;
      continue;
    }
    const std::size_t len = ident_char_length(text, i, i == 0);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

}  // namespace

// Returns the character's length in bytes, or 0 if it is malformed or cut short; `at` must be
// inside `s`. On 0, `cp` may hold a partial value. For C3 A9 the lead byte leaves 3, and the next
// byte makes it 3 * 64 + 0x29 = 0xE9.
std::size_t decode_utf8(std::string_view s, std::size_t at, std::uint32_t& cp) {
  const unsigned char c = static_cast<unsigned char>(s[at]);
  std::size_t len = 0;
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  if (c >> 5 == 0x6) {
    len = 2;
    cp = c & 0x1F;
  } else if (c >> 4 == 0xE) {
    len = 3;
    cp = c & 0x0F;
  } else if (c >> 3 == 0x1E) {
    len = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  // Must come before the loop, which reads the continuation bytes without a bounds check.
  if (s.size() - at < len) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const unsigned char cc = static_cast<unsigned char>(s[at + k]);
    if (cc >> 6 != 0x2) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  // The bit patterns alone would let through a value spelled in more bytes than it needs, such as
  // C0 80 for 0, as well as surrogates and values above the Unicode limit.
  const bool overlong = (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

std::size_t utf8_valid_prefix(std::string_view text) {
  std::size_t i = 0;
  std::uint32_t cp = 0;
  while (i < text.size()) {
    const std::size_t len = decode_utf8(text, i, cp);
    if (len == 0) break;
    i += len;
  }
  return i;
}

// Returns a length in bytes so that callers can step by it; 0 covers the end of the text,
// malformed UTF-8 and a refused character alike. `first` also rules out digits and the kNeverFirst
// ranges.
std::size_t ident_char_length(std::string_view text, std::size_t at, bool first) {
  if (at >= text.size()) return 0;
  const unsigned char c = static_cast<unsigned char>(text[at]);
  if (c < 0x80) {
    const bool letter = c == '_' || static_cast<unsigned>((c | 0x20) - 'a') < 26u;
    return letter || (!first && static_cast<unsigned>(c - '0') < 10u) ? 1 : 0;
  }
  std::uint32_t cp = 0;
  const std::size_t len = decode_utf8(text, at, cp);
  if (len == 0 || in_ranges(kNeverInIdent, cp) || (first && in_ranges(kNeverFirst, cp))) return 0;
  return len;
}

bool is_valid_ident(std::string_view text) {
  if (text.starts_with("r#")) {
    const std::string_view rest = text.substr(2);
    // Rust has no raw form of these words, so `r#type` passes but `r#self` does not. A bare `r#`
    // fails because the rest is empty.
    return is_plain_ident(rest) && rest != "_" && rest != "crate" && rest != "self" && rest != "super" &&
           rest != "Self";
  }
  return is_plain_ident(text);
}

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE
