/*
 * Turns a token stream back into Rust text laid out for reading, or into a tab-separated listing
 * with one line per token. For source text, one forward pass takes each visible token, decides its
 * role, picks the gap before it from its neighbours and the groups now open, writes it, and then
 * updates the open groups and marks. That order matters, because the gap is chosen while the state
 * still describes the position just before the token. Gaps serve two ends: keeping tokens from
 * merging when the text is lexed again, then looks. Doc attributes are printed as `///` or `//!`
 * comments where that gives back the same tokens.
 */
#include "printer.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "file_lexer/doc_escape.hpp"
#include "keywords.hpp"

namespace talvex::tools {
namespace {

constexpr std::string_view kIndent = "    ";

// Only delimiters of kind `None` are invisible; whatever stands between them is still printed.
bool is_visible(const Token& t) {
  return (t.kind != TokenKind::Open && t.kind != TokenKind::Close) || t.delimiter != Delimiter::None;
}

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
    return;
  }
  // The lead byte's marker comes from one shift: `0xF00 >> 2` keeps 0xC0 in its low byte, `>> 3`
  // keeps 0xE0 and `>> 4` keeps 0xF0. U+00E9 takes two bytes: 0xC0 | 3 is 0xC3, then 0x80 | 0x29
  // is 0xA9. The caller has already ruled out surrogates and values above 0x10FFFF.
  const int length = cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
  out += static_cast<char>(((0xF00 >> length) & 0xFF) | (cp >> (6 * (length - 1))));
  for (int k = length - 2; k >= 0; --k) out += static_cast<char>(0x80 | ((cp >> (6 * k)) & 0x3F));
}

// The text of a doc comment that lexes to a string literal with this body,
// if there is one: one line without control characters, which rustc's
// escaping turns back into the body.
std::optional<std::string> doc_comment_text(std::string_view body) {
  std::string text;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\\') {
      text += body[i];
      continue;
    }
    // A backslash at the very end of the body yields `\0` here, which matches no branch and so
    // gives up on the comment form.
    const char escape = ++i < body.size() ? body[i] : '\0';
    if (escape == '\\' || escape == '\'' || escape == '"') {
      text += escape;
    } else if (escape == 't') {
      text += '\t';
    } else if (escape == 'u' && i + 1 < body.size() && body[i + 1] == '{') {
      const std::size_t close = body.find('}', i);
      // `i` is at the `u`, so `close - i - 2` is the number of digits and this limit admits at
      // most six. That also keeps `std::stoul` below from overflowing.
      if (close == std::string_view::npos || close - i > 8) return std::nullopt;
      const std::string digits(body.substr(i + 2, close - i - 2));
      if (digits.empty() || digits.find_first_not_of("0123456789abcdef") != std::string::npos) return std::nullopt;
      const std::uint32_t cp = static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
      // Surrogates and values past the last code point have no UTF-8 form, so they must not reach
      // `append_utf8`.
      if (cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return std::nullopt;
      append_utf8(text, cp);
      i = close;
    } else {
      return std::nullopt;
    }
  }
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) return std::nullopt;
  }
  if (escape_debug(text) != body) return std::nullopt;
  return text;
}

// What separates two printed tokens.
enum class Gap : std::uint8_t { Glue, Space, Line, Blank };

// How the printer read a token: the roles that decide the spacing around
// generics and closure parameters.
enum class Role : std::uint8_t { Plain, AngleOpen, AngleClose, PipeOpen, PipeClose };

// Two kinds of index run through this class: `k` counts visible tokens and `i` or `j` counts
// tokens of the stream, with `visible_[k]` leading from the first to the second. The stream is
// held by reference and must outlive the printer. Groups are expected to be balanced, as each
// close reads and pops the last frame unchecked.
class Printer {
 public:
  explicit Printer(const TokenStream& s) : s_(s), roles_(s.size(), Role::Plain) {
    // Invisible groups print as their contents alone.
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (is_visible(s[i])) visible_.push_back(i);
    }
  }

  // Moves the finished text out, so it serves for one call per printer. A stream without visible
  // tokens gives an empty string, with no final newline.
  std::string run() {
    for (std::size_t k = 0; k < visible_.size(); ++k) {
      const std::size_t b = visible_[k];
      // The role has to be set before `gap_before`, which asks for the role of this token as well
      // as the one before it. Tokens further on still read as `Plain`.
      roles_[b] = classify(k);
      std::optional<DocComment> doc = doc_comment(k);
      if (k > 0) {
        const Gap gap = gap_before(k);
        if (gap != Gap::Line && gap != Gap::Blank) doc.reset();  // a comment must start its line
        // A close token's frame is still on the stack here, as `advance` pops it only after the
        // token is written.
        const Frame* closing = s_[b].kind == TokenKind::Close ? &frames_.back() : nullptr;
        // Undoes the indent before the gap is written, so that `}` lines up with the line that
        // opened the block. The condition mirrors the one in `advance` that raises the indent;
        // changing one without the other would make the indentation drift.
        if (closing && closing->delimiter == Delimiter::Brace && !closing->empty && !closing->inline_braces) {
          --indent_;
        }
        write_gap(gap);
      }
      if (doc) {
        out_ += doc->inner ? "//!" : "///";
        out_ += doc->text;
        // The tokens of the attribute never pass through `advance`, so no frame is pushed or
        // popped for them. The three flags are set by hand to what its `]` would have left, and
        // `line_break` then puts the next token on a new line.
        k = doc->last;  // the attribute's `]`, after which a line break always comes
        last_closed_attribute_ = true;
        last_closed_repetition_ = false;
        last_closed_inline_ = false;
        continue;
      }
      write_token(b);
      advance(k);
    }
    if (!visible_.empty()) out_ += '\n';
    return std::move(out_);
  }

 private:
  struct Frame {
    Delimiter delimiter;
    bool empty;          // no visible token inside
    bool list;           // braces whose commas end lines: fields, variants, arms
    bool attribute;      // the brackets of `#[...]` or `#![...]`
    bool repetition;     // `$( ... )` in a macro
    bool inline_braces;  // braces inside generics: `{ N + 1 }`
  };

  struct DocComment {
    bool inner;
    std::string text;
    std::size_t last;
  };

  // `#[doc = "text"]` where a doc comment reads better and lexes back to the
  // same tokens: a string escaped as the lexer escapes doc comments, on one
  // line, where the printer ends the line after the attribute (and, as run()
  // checks, starts one before it). `///` followed by `/` would be an
  // ordinary comment.
  std::optional<DocComment> doc_comment(std::size_t k) const {
    // Inside parentheses, brackets or generics the next token could follow on the same line, and a
    // line comment would swallow it.
    const bool lines =
        frames_.empty() || (frames_.back().delimiter == Delimiter::Brace && !frames_.back().inline_braces);
    // The lexer gives the punctuation of a doc attribute `Alone` spacing, so a joint `#`, `!` or
    // `=` would not come back the same from a comment.
    if (!punct(k, '#') || joint(k) || !lines) {
      return std::nullopt;
    }
    const bool inner = k + 1 < visible_.size() && punct(k + 1, '!') && !joint(k + 1);
    const std::size_t open_at = k + (inner ? 2 : 1);
    // The bounds check must come first, since `at` does not check its index. Requiring a close
    // right after the literal rules out attributes with anything more in them.
    if (open_at + 4 >= visible_.size() || !open(open_at, Delimiter::Bracket) || !is_ident_text(open_at + 1, "doc") ||
        !punct(open_at + 2, '=') || joint(open_at + 2) || at(open_at + 3).kind != TokenKind::Literal ||
        at(open_at + 3).literal_form != LiteralForm::Source || !close(open_at + 4)) {
      return std::nullopt;
    }
    const std::string_view literal = s_.text(at(open_at + 3));
    if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') return std::nullopt;
    std::optional<std::string> text = doc_comment_text(literal.substr(1, literal.size() - 2));
    if (!text || (!inner && text->starts_with('/'))) return std::nullopt;
    return DocComment{inner, std::move(*text), open_at + 4};
  }

  // ---- token views --------------------------------------------------------
  const Token& at(std::size_t k) const { return s_[visible_[k]]; }
  // Empty when fewer than `n` visible tokens come before `k`. The overloads of `punct` and `ident`
  // that take an optional answer false for it, so callers can look back from the start of the
  // stream without a check.
  std::optional<std::size_t> before(std::size_t k, std::size_t n = 1) const {
    return k >= n ? std::optional(k - n) : std::nullopt;
  }
  bool punct(std::size_t k, char ch) const { return at(k).kind == TokenKind::Punct && s_.text(at(k))[0] == ch; }
  bool punct(std::optional<std::size_t> k, char ch) const { return k && punct(*k, ch); }
  bool joint(std::size_t k) const { return at(k).kind == TokenKind::Punct && at(k).spacing == Spacing::Joint; }
  bool word(std::size_t k) const { return at(k).kind == TokenKind::Ident || at(k).kind == TokenKind::Literal; }
  bool ident(std::size_t k) const { return at(k).kind == TokenKind::Ident; }
  bool ident(std::optional<std::size_t> k) const { return k && ident(*k); }
  bool keyword(std::size_t k) const { return ident(k) && is_syntax_keyword(s_.text(at(k))); }
  bool open(std::size_t k, std::optional<Delimiter> d = std::nullopt) const {
    return at(k).kind == TokenKind::Open && (!d || at(k).delimiter == *d);
  }
  bool close(std::size_t k) const { return at(k).kind == TokenKind::Close; }
  Role role(std::size_t k) const { return roles_[visible_[k]]; }

  // Whether the token at k stands where an operand begins, so that `&`, `*`,
  // `-`, `!`, `<` and `|` there are prefix forms.
  bool prefix_position(std::size_t k) const {
    std::optional<std::size_t> w = before(k);
    // The second character of `&&` or `||` stands where the first does.
    while (w && joint(*w)) {
      k = *w;
      w = before(k);
    }
    if (!w) return true;
    switch (at(*w).kind) {
      case TokenKind::Open: return true;
      case TokenKind::Punct: return role(*w) != Role::AngleClose && role(*w) != Role::PipeClose;
      case TokenKind::Ident: return keyword(*w);
      case TokenKind::Literal:
      case TokenKind::Close: return false;
    }
    return false;
  }

  // Generics and comparisons look alike; a `<` opens generics after a type
  // name (capitalised, by convention), the name an item declares, `::`,
  // `impl` or `for`, and where an operand begins (`<T as Trait>::f`).
  bool angle_open(std::size_t k) const {
    if (!punct(k, '<') || joint(k)) return false;  // `<=`, `<<`
    const std::optional<std::size_t> a = before(k);
    if (!a) return true;
    // A single colon does not count: `collect::<T>` has two before its `<`.
    if (punct(*a, ':')) return punct(before(*a), ':');
    if (!ident(*a)) return prefix_position(k);
    const std::string_view name = s_.text(at(*a));
    // `N < m` with a constant `N` is taken for generics as well. The mark it leaves in `angles_`
    // is dropped at the next `;` of that depth or when the group around it closes.
    if (name == "impl" || name == "for" || (name.front() >= 'A' && name.front() <= 'Z')) return true;
    const std::optional<std::size_t> z = before(*a);
    for (const std::string_view declares : {"fn", "struct", "enum", "union", "trait", "type"}) {
      if (z && is_ident_text(*z, declares)) return true;
    }
    return keyword(*a);
  }

  bool angle_close(std::size_t k) const {
    // A `>` closes only a `<` opened at the same group depth. In `Vec<Vec<u8>>` both marks have
    // the same depth and each `>` takes one.
    if (!punct(k, '>') || angles_.empty() || angles_.back() != frames_.size()) return false;
    const std::optional<std::size_t> a = before(k);
    if (a && joint(*a) && (punct(*a, '-') || punct(*a, '='))) return false;  // `->`, `=>`
    return !(joint(k) && k + 1 < visible_.size() && punct(k + 1, '='));      // `>=`
  }

  // ---- layout -------------------------------------------------------------
  Gap gap_before(std::size_t kb) const {
    const std::size_t ka = kb - 1;
    const Token& a = at(ka);
    const Token& b = at(kb);
    // `//` and `/*` would start a comment whatever the spacing says.
    if (punct(ka, '/') && (punct(kb, '/') || punct(kb, '*'))) return Gap::Space;
    // Joint punctuation is one operator or a lifetime, such as `::` or `'a`, so no line break or
    // space may come between its parts.
    if (joint(ka)) return Gap::Glue;
    if (const std::optional<Gap> line = line_break(ka, kb)) return *line;
    return spacing(ka, kb, a, b);
  }

  std::optional<Gap> line_break(std::size_t ka, std::size_t kb) const {
    const bool top = frames_.empty();
    const bool statements = top || frames_.back().delimiter == Delimiter::Brace;
    // `b` has not been read yet, so the last frame is the group it closes. After an open brace,
    // further down, the last frame is the group that `a` has just opened.
    if (close(kb) && at(kb).delimiter == Delimiter::Brace && !frames_.back().empty) {
      return frames_.back().inline_braces ? Gap::Space : Gap::Line;
    }
    if (open(ka, Delimiter::Brace)) {
      // Empty braces fall through to `spacing`, which glues the close to the open and prints `{}`.
      if (frames_.back().empty) return std::nullopt;
      return frames_.back().inline_braces ? Gap::Space : Gap::Line;
    }
    if (close(ka) && at(ka).delimiter == Delimiter::Brace && last_closed_inline_) return std::nullopt;
    if (close(ka) && at(ka).delimiter == Delimiter::Brace) {
      // `} else`, `},`, `};`, `})`, `} => ...` stay on the line.
      if (is_ident_text(kb, "else") || (at(kb).kind == TokenKind::Punct && !punct(kb, '#')) || close(kb)) {
        return std::nullopt;
      }
      return top ? Gap::Blank : Gap::Line;
    }
    // In `[u8; 4]` the innermost frame is a bracket, so that `;` ends no line.
    if (punct(ka, ';') && statements) return top ? Gap::Blank : Gap::Line;
    // A field such as `map: HashMap<K, V>,` breaks after its last comma only, as the inner one
    // falls between angle marks of the same depth.
    if (punct(ka, ',') && !top && frames_.back().list && !inside_angles_or_pipes()) return Gap::Line;
    // One line break and not a blank line, even at the top level, so that an attribute stays with
    // its item. On a parameter, inside parentheses, it stays on the line.
    if (close(ka) && last_closed_attribute_ && statements) return Gap::Line;
    return std::nullopt;
  }

  bool inside_angles_or_pipes() const {
    return (!angles_.empty() && angles_.back() == frames_.size()) ||
           (!pipes_.empty() && pipes_.back() == frames_.size());
  }

  bool is_ident_text(std::size_t k, std::string_view text) const { return ident(k) && s_.text(at(k)) == text; }

  Gap spacing(std::size_t ka, std::size_t kb, const Token& a, const Token& b) const {
    // What keeps the tokens apart when printed together.
    if (word(ka) && word(kb)) return Gap::Space;
    if (a.kind == TokenKind::Punct && b.kind == TokenKind::Punct) {
      // A lifetime's `'` never joins the punctuation before it.
      if (!(punct(kb, '\'') && joint(kb))) return Gap::Space;
    }
    if (ident(ka) && (punct(kb, '\'') || punct(kb, '#'))) return Gap::Space;  // b'x', r#x
    if (punct(ka, '\'')) return Gap::Space;
    if (a.kind == TokenKind::Literal && punct(kb, '.')) {
      // `1.` is a float unless a name or another `.` follows the dot.
      const bool safe = !s_.text(a).ends_with('.') && (joint(kb) || (kb + 1 < visible_.size() && ident(kb + 1)));
      if (!safe) return Gap::Space;
    }

    // The rest is for reading.
    if (close(kb) || open(ka)) return Gap::Glue;
    if (punct(kb, ',') || punct(kb, ';') || punct(kb, '.') || punct(kb, '?') || punct(ka, '.')) return Gap::Glue;
    if (punct(ka, '=') && punct(before(ka), '.') && joint(*before(ka))) return Gap::Glue;  // `..=`
    if (punct(kb, ':')) {
      if (!joint(kb)) return Gap::Glue;  // `x: u8`
      // `std::fmt` is glued, while the leading `::` in `use ::std` keeps its space after the
      // keyword.
      return ident(ka) && !keyword(ka) ? Gap::Glue : Gap::Space;
    }
    if (punct(ka, ':')) {
      const std::optional<std::size_t> z = before(ka);
      if (z && punct(*z, ':') && joint(*z)) return Gap::Glue;       // after `::`
      if (ident(z) && punct(before(ka, 2), '$')) return Gap::Glue;  // `$x:expr`
      return Gap::Space;
    }
    if (punct(ka, '#') && open(kb, Delimiter::Bracket)) return Gap::Glue;
    if (punct(ka, '!') && punct(before(ka), '#') && open(kb, Delimiter::Bracket)) return Gap::Glue;
    // `vec!` is glued, `a != b` has a joint `!` and gets a space, and so does `return !x`, where a
    // keyword comes first.
    if (punct(kb, '!')) return ident(ka) && !keyword(ka) && !joint(kb) ? Gap::Glue : Gap::Space;  // not `!=`
    if (punct(ka, '!')) {
      const std::optional<std::size_t> z = before(ka);
      const bool call = ident(z) && !keyword(*z);
      // Calls print as `vec![` and `println!(`, but with a space before a brace or a name, as in
      // `macro_rules! name`.
      if (call) return open(kb, Delimiter::Parenthesis) || open(kb, Delimiter::Bracket) ? Gap::Glue : Gap::Space;
      return prefix_position(ka) ? Gap::Glue : Gap::Space;
    }
    if (role(kb) == Role::AngleOpen) {
      // `impl<T>` and `for<'a>` are glued although both words are keywords; after others, as in
      // `return <T as Trait>::f()`, the space stays.
      const bool glued = ident(ka) && (!keyword(ka) || is_ident_text(ka, "impl") || is_ident_text(ka, "for"));
      return glued ? Gap::Glue : Gap::Space;
    }
    if (role(ka) == Role::AngleOpen || role(kb) == Role::AngleClose) return Gap::Glue;
    if (role(ka) == Role::AngleClose && open(kb, Delimiter::Parenthesis)) return Gap::Glue;
    if (role(ka) == Role::PipeOpen || role(kb) == Role::PipeClose) return Gap::Glue;
    // Binary uses such as `a - b` fail the prefix test and reach the plain space at the end.
    if ((punct(ka, '&') || punct(ka, '*') || punct(ka, '-')) && prefix_position(ka)) return Gap::Glue;
    if (punct(ka, '$')) return Gap::Glue;
    if (punct(ka, '@') && before(ka) && open(*before(ka))) return Gap::Glue;  // `(@rule ...)`
    if (close(ka) && last_closed_repetition_ && (punct(kb, '*') || punct(kb, '+') || punct(kb, '?'))) {
      return Gap::Glue;
    }
    if (ident(ka) && (open(kb, Delimiter::Parenthesis) || open(kb, Delimiter::Bracket))) {
      // In `&'a [u8]` the name before the bracket is a lifetime, and gluing would make it look
      // like indexing.
      const bool lifetime = punct(before(ka), '\'') && joint(*before(ka));
      // Calls and indexing are glued, and so are `fn(` and `pub(crate)`; `if (` and `match (` keep
      // their space.
      const bool glued = !lifetime && (!keyword(ka) || is_ident_text(ka, "fn") || is_ident_text(ka, "pub"));
      return glued ? Gap::Glue : Gap::Space;
    }
    if (close(ka) && (open(kb, Delimiter::Parenthesis) || open(kb, Delimiter::Bracket))) return Gap::Glue;
    return Gap::Space;
  }

  // Reads the token at k: records its role and the groups it opens or closes.
  void advance(std::size_t k) {
    const std::size_t i = visible_[k];
    const Token& t = s_[i];
    // These flags describe only the token read last, so they are cleared for each token and set
    // again by a close.
    last_closed_attribute_ = false;
    last_closed_repetition_ = false;
    last_closed_inline_ = false;
    if (t.kind == TokenKind::Open) {
      const bool braces = t.delimiter == Delimiter::Brace;
      // Braces between open angle or pipe marks of this depth are a const argument, as in `Foo<{ N
      // + 1 }>`, or a pattern in closure parameters. They stay on one line and do not indent.
      const bool inline_braces = braces && inside_angles_or_pipes();
      if (braces && !inline_braces) drop_marks(frames_.size());
      const bool empty = is_empty_group(i);
      const bool attribute = t.delimiter == Delimiter::Bracket &&
                             (punct(before(k), '#') || (punct(before(k), '!') && punct(before(k, 2), '#')));
      const bool repetition = t.delimiter == Delimiter::Parenthesis && punct(before(k), '$');
      // Pushing the frame raises the depth that marks are compared with, so everything above that
      // looks at the surroundings must run before it.
      frames_.push_back(Frame{t.delimiter, empty, braces && is_list(i), attribute, repetition, inline_braces});
      if (braces && !empty && !inline_braces) ++indent_;
      return;
    }
    if (t.kind == TokenKind::Close) {
      // Marks made inside the group must go before its frame does. In `(N < m)` the `<` leaves a
      // mark at the depth inside the parentheses; if it stayed, a `>` in the next group of that
      // depth would be taken for its close.
      drop_marks(frames_.size());
      last_closed_attribute_ = frames_.back().attribute;
      last_closed_repetition_ = frames_.back().repetition;
      last_closed_inline_ = frames_.back().inline_braces;
      frames_.pop_back();
      return;
    }
    switch (role(k)) {
      case Role::AngleOpen: angles_.push_back(frames_.size()); break;
      // Never pops an empty list: `classify` gives this role only when a mark of this depth
      // exists, and nothing changes the list between the two. The same holds for `PipeClose`.
      case Role::AngleClose: angles_.pop_back(); break;
      case Role::PipeOpen: pipes_.push_back(frames_.size()); break;
      case Role::PipeClose: pipes_.pop_back(); break;
      case Role::Plain:
        // A `;` ends whatever was open at this depth or deeper, but not outside it. In `Vec<[u8;
        // 4]>` the mark of `<` lies one level further out than the `;`, so it survives and the
        // final `>` still closes it.
        if (punct(k, ';')) drop_marks(frames_.size());
        break;
    }
  }

  Role classify(std::size_t k) const {
    if (angle_open(k)) return Role::AngleOpen;
    if (angle_close(k)) return Role::AngleClose;
    if (punct(k, '|')) {
      // With closure parameters open at this depth the next `|` ends them. Otherwise it opens some
      // only in prefix position: `(|x|` does, while the `|` in `A | B` follows a name and stays
      // `Plain`.
      if (!pipes_.empty() && pipes_.back() == frames_.size()) return Role::PipeClose;
      // `||` is an empty parameter list or an `or`, never an opening.
      const std::optional<std::size_t> a = before(k);
      const bool second_of_pair = a && punct(*a, '|') && joint(*a);
      if (!joint(k) && !second_of_pair && prefix_position(k)) return Role::PipeOpen;
    }
    return Role::Plain;
  }

  // Forgets the generics and closure parameters left open at this depth or
  // deeper: they were comparisons or patterns after all.
  void drop_marks(std::size_t depth) {
    while (!angles_.empty() && angles_.back() >= depth) angles_.pop_back();
    while (!pipes_.empty() && pipes_.back() >= depth) pipes_.pop_back();
  }

  bool is_empty_group(std::size_t open_index) const {
    // `extent` is the distance from an open token to its close. A group that holds only invisible
    // groups without visible contents counts as empty.
    const std::size_t close_index = open_index + s_[open_index].extent;
    for (std::size_t j = open_index + 1; j < close_index; ++j) {
      if (is_visible(s_[j])) return false;
    }
    return true;
  }

  // Braces that hold a list rather than statements or items.
  bool is_list(std::size_t open_index) const {
    const std::size_t close_index = open_index + s_[open_index].extent;
    for (std::size_t j = open_index + 1; j < close_index; j = next_index(s_, j)) {
      // A semicolon or a `fn` marks a body of statements or items, whose commas should not end
      // lines.
      if (is_punct(s_, j, ';') || is_ident(s_, j, "fn")) return false;
    }
    return true;
  }

  void write_gap(Gap gap) {
    switch (gap) {
      case Gap::Glue: return;
      case Gap::Space: out_ += ' '; return;
      // The first newline ends the line and the one below makes the blank line, with the indent
      // written after both so that the blank line has no trailing spaces.
      case Gap::Blank: out_ += '\n'; [[fallthrough]];
      case Gap::Line:
        out_ += '\n';
        for (int level = 0; level < indent_; ++level) out_ += kIndent;
        return;
    }
  }

  void write_token(std::size_t i) {
    const Token& t = s_[i];
    switch (t.kind) {
      case TokenKind::Ident:
      case TokenKind::Punct: out_ += s_.text(t); break;
      case TokenKind::Literal: out_ += literal_source(s_.text(t), t.literal_form); break;
      case TokenKind::Open: out_ += open_char(t.delimiter); break;
      case TokenKind::Close: out_ += close_char(t.delimiter); break;
    }
  }

  const TokenStream& s_;
  std::vector<std::size_t> visible_;
  // Indexed by position in the stream, not in `visible_`; tokens not yet classified hold `Plain`.
  std::vector<Role> roles_;
  std::vector<Frame> frames_;
  // Depths never decrease from front to back, since closing a group drops its marks first.
  // Comparing only the last entry with `frames_.size()` therefore tells whether a mark is open at
  // this depth.
  std::vector<std::size_t> angles_;  // the frame depth of each open `<`
  std::vector<std::size_t> pipes_;   // the frame depth of each open closure `|`
  bool last_closed_attribute_ = false;
  bool last_closed_repetition_ = false;
  bool last_closed_inline_ = false;
  int indent_ = 0;
  std::string out_;
};

std::string_view kind_name(TokenKind kind) {
  switch (kind) {
    case TokenKind::Ident: return "ident";
    case TokenKind::Punct: return "punct";
    case TokenKind::Literal: return "literal";
    case TokenKind::Open: return "open";
    case TokenKind::Close: return "close";
  }
  // Reached only for a value outside the enumeration.
  return "?";
}

// Keeps one token on one line of the listing.
void append_escaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      // A tab must be escaped too, since it separates the columns.
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
}

}  // namespace

std::string print_source(const TokenStream& tokens) { return Printer(tokens).run(); }

// Each line has four columns: kind, text, spacing and position, with `-` as the spacing of
// anything but punctuation. Unlike the source printer it lists invisible delimiters as well, as
// `none`.
std::string print_token_list(const TokenStream& tokens, std::span<const SourceLocation> locations) {
  std::string out;
  for (const Token& t : tokens.tokens()) {
    out += kind_name(t.kind);
    out += '\t';
    switch (t.kind) {
      case TokenKind::Ident:
      case TokenKind::Punct: out += tokens.text(t); break;
      case TokenKind::Literal: append_escaped(out, literal_source(tokens.text(t), t.literal_form)); break;
      case TokenKind::Open:
      case TokenKind::Close:
        if (t.delimiter == Delimiter::None) {
          out += "none";
        } else {
          out += t.kind == TokenKind::Open ? open_char(t.delimiter) : close_char(t.delimiter);
        }
        break;
    }
    out += '\t';
    if (t.kind == TokenKind::Punct) {
      out += t.spacing == Spacing::Joint ? "joint" : "alone";
    } else {
      out += '-';
    }
    out += '\t';
    // The call-site test comes first, so that such a span is named and its handle is not looked
    // up. A handle within `locations` prints as line and column, such as `3:5`; one beyond its
    // end, as with an empty list, prints as its bare number.
    if (t.span.is_call_site()) {
      out += "call-site";
    } else if (t.span.handle < locations.size()) {
      const SourceLocation at = locations[t.span.handle];
      out += std::to_string(at.line) + ":" + std::to_string(at.column);
    } else {
      out += "span " + std::to_string(t.span.handle);
    }
    out += '\n';
  }
  return out;
}

}  // namespace talvex::tools
