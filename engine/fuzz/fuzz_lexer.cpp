// Bytes to tokens with both spacing rules, and as a template. Whatever the
// bytes, the lexer returns tokens or an error; tokens it returns form a well
// built stream, and rendering them gives source that lexes to the same
// tokens again (the tests compare outputs through that rendering). What the
// template lexer reads, the lexer reads alike.
#include <cstdio>
#include <cstdlib>
#include <optional>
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

// The same tokens, literals compared by the source they stand for.
bool same_rendered(const TokenStream& a, const TokenStream& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].delimiter != b[i].delimiter || !a[i].span.is_call_site()) return false;
    if (a[i].kind == TokenKind::Punct && a[i].spacing != b[i].spacing) return false;
    if (literal_source(a.text(i), a[i].literal_form) != literal_source(b.text(i), b[i].literal_form)) return false;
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
  // What the template lexer reads, the source lexer reads alike: the same
  // tokens, a string's value the one its source text stands for.
  std::optional<TokenStream> read;
  try {
    read = lex_template(source);
  } catch (const MacroPanic&) {
  }
  if (read) {
    const LexedSource lexed = lex(source, SpacingRule::Operators);
    if (lexed.error || !same_rendered(*read, lexed.tokens)) fault("lex_template reads what the lexer does not");
  }
  return 0;
}
