#include "model/quote.hpp"

#include <cstdint>
#include <optional>

#include "model/errors.hpp"
#include "model/lexer.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE {

void to_tokens(TokenStream& out, const Ident& v) { out.append(v); }
void to_tokens(TokenStream& out, const Punct& v) { out.append(v); }
void to_tokens(TokenStream& out, const Literal& v) { out.append(v); }
void to_tokens(TokenStream& out, const TokenStream& v) { out.append(v); }
void to_tokens(TokenStream& out, TokenRange v) { out.append(v); }
void to_tokens(TokenStream& out, const std::string& v) { out.push_literal(v, LiteralForm::String); }
void to_tokens(TokenStream& out, std::string_view v) { out.push_literal(v, LiteralForm::String); }
void to_tokens(TokenStream& out, std::size_t v) { out.push_literal(std::to_string(v), LiteralForm::UsizeSuffixed); }
void to_tokens(TokenStream& out, TupleIndex v) {
  out.push_literal(std::to_string(v.value), LiteralForm::UsizeUnsuffixed);
}

namespace {

// The element a repetition's pass binds its lists to; none outside one.
using Element = std::optional<std::size_t>;

class Expander {
 public:
  Expander(const TokenStream& tpl, Args args, TokenStream& out) : tpl_(tpl), args_(args), out_(out) {}

  void run() { expand(0, tpl_.size(), std::nullopt); }

  // At least the tokens run() makes, for reserving the output once: every
  // template token and value once, and a repetition's body again for each
  // pass after its first (its lists' elements are all counted already).
  std::size_t output_size() const {
    std::size_t size = tpl_.size();
    for (const Arg& arg : args_) size += arg.tokens();
    // A repetition is a `#` before a parenthesis; testing for the group
    // first keeps the walk over the other tokens to one comparison each.
    const Token* const tokens = tpl_.tokens().data();
    const std::size_t end = tpl_.size();
    for (std::size_t i = 0; i + 1 < end; ++i) {
      if (tokens[i + 1].kind != TokenKind::Open || !is_repetition_start(i, end)) continue;
      const std::size_t inner_end = i + 1 + tokens[i + 1].extent;
      const std::size_t count = repetition_count(i + 2, inner_end);
      if (count > 1) size += (count - 1) * pass_size(i + 2, inner_end);
      i = inner_end;
    }
    return size;
  }

 private:
  const Arg& lookup(std::string_view name) const {
    for (const Arg& arg : args_) {
      if (arg.name() == name) return arg;
    }
    fail(concat({"template names `#", name, "` but no value is bound to it"}));
  }

  // A test of the token at hand, not a call of is_punct: it runs on every
  // token of every template.
  bool is_hash(const Token& t) const { return t.kind == TokenKind::Punct && tpl_.text(t)[0] == '#'; }

  // At least the tokens one pass of a repetition's body adds beyond its
  // lists' elements: its own tokens, single values, and a separator.
  std::size_t pass_size(std::size_t begin, std::size_t end) const {
    std::size_t size = end - begin + 1;
    for (std::size_t i = begin; i + 1 < end; ++i) {
      if (!is_hash(tpl_[i]) || tpl_[i + 1].kind != TokenKind::Ident) continue;
      const Arg& arg = lookup(tpl_.text(i + 1));
      if (!arg.is_list()) size += arg.tokens();
    }
    return size;
  }

  bool is_repetition_start(std::size_t i, std::size_t end) const {
    return is_hash(tpl_[i]) && i + 1 < end && tpl_[i + 1].kind == TokenKind::Open &&
           tpl_[i + 1].delimiter == Delimiter::Parenthesis;
  }

  // The template's own tokens between interpolations, whole groups with
  // none inside included, are copied a run at a time.
  void expand(std::size_t begin, std::size_t end, Element element) {
    std::size_t run = begin;
    for (std::size_t i = begin; i < end;) {
      const Token& t = tpl_[i];
      if (is_hash(t) && i + 1 < end && tpl_[i + 1].kind == TokenKind::Ident) {
        copy(run, i);
        interpolate(tpl_.text(i + 1), element);
        run = i += 2;
      } else if (is_repetition_start(i, end)) {
        copy(run, i);
        run = i = repeat(i + 1, end, element);
      } else if (t.kind == TokenKind::Open && holds_hash(i)) {
        copy(run, i);
        const std::size_t group = out_.open_group(t.delimiter);
        expand(i + 1, i + t.extent, element);
        out_.close_group(group);
        run = i += t.extent + 1;
      } else {
        i = next_index(tpl_, i);
      }
    }
    copy(run, end);
  }

  void copy(std::size_t begin, std::size_t end) {
    out_.append(TokenRange{&tpl_, static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)});
  }

  // Whether the group that opens at i holds a `#` at any depth.
  bool holds_hash(std::size_t open) const {
    const std::size_t close = open + tpl_[open].extent;
    for (std::size_t i = open + 1; i < close; ++i) {
      if (is_hash(tpl_[i])) return true;
    }
    return false;
  }

  void interpolate(std::string_view name, Element element) {
    const Arg& arg = lookup(name);
    if (!arg.is_list()) return arg.emit(out_, 0);
    if (!element) fail(concat({"template list `#", name, "` used outside a repetition"}));
    arg.emit(out_, *element);
  }

  // `group` is the index of the repetition's parenthesis; returns the index
  // after the closing `*`.
  std::size_t repeat(std::size_t group, std::size_t end, Element element) {
    if (element) fail("template repetitions do not nest");
    const std::size_t inner_begin = group + 1;
    const std::size_t inner_end = group + tpl_[group].extent;
    std::size_t next = inner_end + 1;
    char separator = 0;  // none
    if (next < end && tpl_[next].kind == TokenKind::Punct && !is_punct(tpl_, next, '*')) {
      separator = tpl_.text(next)[0];
      ++next;
    }
    if (!is_punct(tpl_, next, '*') || next >= end) fail("template repetition must end with `*`");
    const std::size_t count = repetition_count(inner_begin, inner_end);
    for (std::size_t k = 0; k < count; ++k) {
      if (separator != 0 && k > 0) out_.push_punct(separator);
      expand(inner_begin, inner_end, k);
    }
    return next + 1;
  }

  // Every list named inside a repetition must have the same length.
  std::size_t repetition_count(std::size_t begin, std::size_t end) const {
    std::optional<std::size_t> count;
    for (std::size_t i = begin; i + 1 < end; ++i) {
      if (!is_punct(tpl_, i, '#') || tpl_[i + 1].kind != TokenKind::Ident) continue;
      const Arg& arg = lookup(tpl_.text(i + 1));
      if (!arg.is_list()) continue;
      if (count && *count != arg.size()) fail("template repetition over lists of different lengths");
      count = arg.size();
    }
    if (!count) fail("template repetition names no list");
    return *count;
  }

  const TokenStream& tpl_;
  Args args_;
  TokenStream& out_;
};

}  // namespace

Template::Template(std::string_view source) : tokens_(lex_template(source)) {}

void Template::expand_into(TokenStream& out, Args args) const { Expander(tokens_, args, out).run(); }

TokenStream Template::expand(Args args) const {
  // Reserved once, for every token the expansion makes: an output of many
  // repetitions would otherwise grow by doubling, the old block and the new
  // one both live while it moves.
  TokenStream out;
  Expander expander(tokens_, args, out);
  const std::size_t tokens = expander.output_size();
  out.reserve(tokens, tokens * 6);
  expander.run();
  return out;
}

TokenStream quote(std::string_view source, Args args) { return Template(source).expand(args); }

Ident format_ident(std::string_view text) {
  if (!is_valid_ident(text)) fail(concat({debug_quoted(text), " is not a valid Ident"}));
  return Ident{std::string(text), Span::call_site()};
}

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE
