/*
 * Walks an attribute's parenthesized list, passing each option's path to the caller's handler
 * along with the tokens left. The handler moves the start of that range past whatever it reads,
 * and the walk resumes there. The first error, from either side, ends it.
 */
#include "model/nested.hpp"

#include <string>

namespace talvex::inline TALVEX_VERSION_NAMESPACE {
namespace {

// `#[name(...)]`, the form the list errors show.
std::string expected_form(const AttributeDecl& attr) {
  std::string out = attr.style == AttrStyle::Inner ? "#![" : "#[";
  if (attr.leading_colon) out += "::";
  for (std::size_t i = 0; i < attr.path.size(); ++i) {
    if (i > 0) out += "::";
    out += attr.path[i].text;
  }
  out += "(...)]";
  return out;
}

// Both colons must lie before `end`, and the first must be Joint, so `: :` with a space is no
// separator.
bool is_path_separator(const TokenStream& s, std::size_t i, std::size_t end) {
  return i + 1 < end && is_punct(s, i, ':') && s[i].spacing == Spacing::Joint && is_punct(s, i + 1, ':');
}

}  // namespace

std::optional<ParseError> parse_nested(const AttributeDecl& attr, NestedHandler handler) {
  switch (attr.args) {
    case AttrArgs::Path: {
      // With no arguments to point at, the error takes the attribute's first token.
      const Span at = (*attr.tokens.stream)[attr.tokens.begin].span;
      return ParseError(concat({"expected attribute arguments in parentheses: ", expected_form(attr)}), at);
    }
    case AttrArgs::NameValue: {
      const Span at = (*attr.arguments.stream)[attr.arguments.begin].span;
      return ParseError(concat({"expected parentheses: ", expected_form(attr)}), at);
    }
    case AttrArgs::List: break;
  }
  const TokenStream& s = *attr.arguments.stream;
  std::size_t i = attr.arguments.begin;
  const std::size_t end = attr.arguments.end;
  // Stands in for a missing identifier, as after `a::`, where no token inside the list is left to
  // point at.
  const Span end_span = (*attr.tokens.stream)[attr.tokens.end - 1].span;
  auto expect_ident = [&](std::size_t at) -> std::optional<ParseError> {
    if (at >= end) return ParseError("expected nested attribute", end_span);
    // Only the token kind is tested, so keywords pass as names.
    if (s[at].kind == TokenKind::Ident) return std::nullopt;
    if (s[at].kind == TokenKind::Literal) {
      return ParseError("unexpected literal in nested attribute, expected ident", s[at].span);
    }
    return ParseError("unexpected token in nested attribute, expected ident", s[at].span);
  };
  while (i < end) {
    const std::size_t path_begin = i;
    if (is_path_separator(s, i, end)) i += 2;
    if (auto error = expect_ident(i)) return error;
    ++i;
    while (is_path_separator(s, i, end)) {
      if (auto error = expect_ident(i + 2)) return error;
      // Two colons and a name: in `a::b`, `i` goes from 1 to 4, one past the path.
      i += 3;
    }
    const NestedOption option{TokenRange{&s, static_cast<std::uint32_t>(path_begin), static_cast<std::uint32_t>(i)}};
    TokenRange rest{&s, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(end)};
    if (auto error = handler(option, rest)) return error;
    i = rest.begin;
    if (i >= end) return std::nullopt;
    if (!is_punct(s, i, ',')) return ParseError("expected `,`", s[i].span);
    // A trailing comma brings `i` to `end`, which finishes the loop without an error.
    i = next_index(s, i);
  }
  return std::nullopt;
}

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE
