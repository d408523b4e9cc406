// Writes the fuzzers' seed corpora and dictionaries from the repository's
// Rust fixtures: the real-compilation and compile-fail tests
// (tests/usage/tests/**/*.rs) and the string literals of the engine's tests
// (engine/tests/*.cpp). Each fixture is lexed and every struct, enum and union
// item in it is cut out with its attributes, then written
//   lexer/   whole fixtures, as source;
//   parser/  one item each, as source;
//   expand/  one item per macro: a byte that picks the macro, then the item encoded
//            as the host encodes it.
//
//   fuzz_seed REPO_ROOT OUT_DIR
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "file_lexer/file_lexer.hpp"
#include "host/registry.hpp"
#include "host/talvex_wire.h"
#include "model/wire.hpp"

namespace {

using namespace talvex;
namespace fs = std::filesystem;

// Binary mode keeps line ends as they are in the file. A file that cannot be opened gives an empty
// string, not an error.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A stable name for a corpus file, so reseeding does not duplicate units.
std::string content_name(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  // The cast keeps bytes from 0x80 up from being sign-extended, which would change the upper bits
  // of the hash, and so the names, on platforms where char is signed. The product wraps modulo
  // 2^64.
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  // Sixteen hexadecimal digits, zero padded, and the terminating null.
  char name[17];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
  return name;
}

void write_unit(const fs::path& dir, std::string_view bytes) {
  // Equal bytes get the same name, so writing a unit again replaces the file with the same
  // content. The directory must already exist.
  std::ofstream(dir / content_name(bytes), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// The string literals of a C++ source, adjacent ones joined as the compiler
// joins them. Enough of C++ for test files: plain and raw strings, escapes,
// comments, and character literals that might hold a quote.
std::vector<std::string> cpp_string_literals(std::string_view src) {
  std::vector<std::string> out;
  std::string current;
  // Set once a literal has been read, so that an empty literal still counts as one, while code
  // without literals adds nothing to the result.
  bool in_run = false;
  auto end_run = [&] {
    if (in_run) out.push_back(current);
    current.clear();
    in_run = false;
  };
  std::size_t i = 0;
  while (i < src.size()) {
    const char c = src[i];
    // White space and comments leave the run open, so `"ab" "cd"` gives the single string `abcd`,
    // also when the parts stand on separate lines.
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      ++i;
    } else if (src.substr(i, 2) == "//") {
      i = src.find('\n', i);
      // Leaving the loop still reaches the last end_run, so a run followed by a comment at the
      // very end of the source is kept.
      if (i == std::string_view::npos) break;
    } else if (src.substr(i, 2) == "/*") {
      i = src.find("*/", i);
      if (i == std::string_view::npos) break;
      i += 2;
    } else if (src.substr(i, 2) == "R\"") {
      const std::size_t paren = src.find('(', i);
      if (paren == std::string_view::npos) break;
      // The closing mark repeats the delimiter between the quote and the parenthesis. For
      // `R"rs(a)rs"` at 0 the parenthesis is at 4, the two characters from 2 are `rs`, and the
      // search is for `)rs"`. Backslashes and quotes before it are copied as they are.
      const std::string closing = ")" + std::string(src.substr(i + 2, paren - i - 2)) + "\"";
      const std::size_t end = src.find(closing, paren);
      if (end == std::string_view::npos) break;
      current += src.substr(paren + 1, end - paren - 1);
      in_run = true;
      i = end + closing.size();
    } else if (c == '"') {
      ++i;
      while (i < src.size() && src[i] != '"') {
        // A backslash that is the last character of the source has nothing to escape and is
        // copied, so the read of the next character stays in range.
        if (src[i] != '\\' || i + 1 >= src.size()) {
          current += src[i++];
          continue;
        }
        const char e = src[i + 1];
        i += 2;
        switch (e) {
          case 'n': current += '\n'; break;
          case 't': current += '\t'; break;
          case 'r': current += '\r'; break;
          case '0': current += '\0'; break;
          case 'x': {
            std::size_t k = i;
            while (k < src.size() && k < i + 2 && std::isxdigit(static_cast<unsigned char>(src[k]))) ++k;
            current += static_cast<char>(std::stoi(std::string(src.substr(i, k - i)), nullptr, 16));
            i = k;
            break;
          }
          // Covers `\\`, `\"` and `\'`, where the character after the backslash stands for itself.
          default: current += e;
        }
      }
      ++i;
      in_run = true;
    } else if (c == '\'') {
      end_run();
      // The search starts behind the character held, so that a quote in it is not taken for the
      // end. In `'\''` the closing quote is at offset 3, in `'"'` at offset 2. Without this branch
      // the double quote would open a string.
      const std::size_t end = src.find('\'', i + (src.substr(i + 1, 1) == "\\" ? 3 : 2));
      i = end == std::string_view::npos ? src.size() : end + 1;
    } else {
      // Anything else, such as a comma or a name, separates literals: `f("a", "b")` gives two
      // strings.
      end_run();
      ++i;
    }
  }
  end_run();
  return out;
}

// Every struct, enum or union item in the stream, with its attributes and
// visibility, at any depth (tests declare items inside functions).
std::vector<TokenRange> items_in(const TokenStream& s) {
  // For the index of a Close, the index of its Open; other entries stay 0 and mean nothing. The
  // stack is popped without a test, so the stream must be balanced, which main ensures by skipping
  // sources that do not lex.
  std::vector<std::size_t> open_of(s.size());
  std::vector<std::size_t> stack;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i].kind == TokenKind::Open) stack.push_back(i);
    if (s[i].kind == TokenKind::Close) {
      open_of[i] = stack.back();
      stack.pop_back();
    }
  }
  std::vector<TokenRange> items;
  // Goes token by token and not group by group, so an item inside a function body or inside
  // another item is found as well.
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    const bool keyword = is_ident(s, i, "struct") || is_ident(s, i, "enum") || is_ident(s, i, "union");
    // `union` is a keyword in Rust only where an item can start, so a name has to follow before
    // the word counts.
    if (!keyword || s[i + 1].kind != TokenKind::Ident) continue;
    std::size_t begin = i;
    if (begin >= 2 && s[begin - 1].kind == TokenKind::Close && s[begin - 1].delimiter == Delimiter::Parenthesis &&
        is_ident(s, open_of[begin - 1] - 1, "pub")) {
      // In `pub(crate) struct A` the keyword is at 4, the closing parenthesis at 3 and its Open at
      // 1, so the item begins at 0, on `pub`.
      begin = open_of[begin - 1] - 1;
    } else if (begin >= 1 && is_ident(s, begin - 1, "pub")) {
      begin -= 1;
    }
    // Walks back over one attribute per round. In `#[a] #[b] struct S` the beginning moves from 8
    // to 4 and then to 0. Visibility has to be taken first, since it stands between the attributes
    // and the keyword.
    while (begin >= 2 && s[begin - 1].kind == TokenKind::Close && s[begin - 1].delimiter == Delimiter::Bracket &&
           open_of[begin - 1] >= 1 && is_punct(s, open_of[begin - 1] - 1, '#')) {
      begin = open_of[begin - 1] - 1;
    }
    // The body: the first brace group at this level, or the `;` that ends a
    // unit or tuple struct.
    std::size_t end = i + 2;
    // Starts behind the keyword and the name. A Close here belongs to the surrounding group and
    // ends the item, so the range never cuts through a group.
    while (end < s.size() && s[end].kind != TokenKind::Close) {
      if (s[end].kind == TokenKind::Open && s[end].delimiter == Delimiter::Brace) {
        end = next_index(s, end);
        break;
      }
      if (is_punct(s, end, ';')) {
        ++end;
        break;
      }
      // Steps over parentheses and brackets whole, so the `;` in `struct A([u8; 4]);` that belongs
      // to the array type does not end the item.
      end = next_index(s, end);
    }
    // The range points into `s` and owns no tokens, so it must not outlive the stream.
    items.push_back(TokenRange{&s, static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)});
  }
  return items;
}

// A dictionary line for libFuzzer: printable ASCII as is, the rest escaped.
std::string dict_entry(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    const unsigned char u = static_cast<unsigned char>(c);
    // The quote would end the entry and the backslash would start an escape, so both are written
    // as hexadecimal: the bytes `"#` become `"\x22#"`.
    if (u >= 0x20 && u < 0x7f && c != '"' && c != '\\') {
      out += c;
    } else {
      // Room for `\x`, two digits and the terminating null.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    }
  }
  return out + "\"\n";
}

// Each word is also pushed as one identifier token for the expand dictionary, so an entry has to
// be a single name. Longer pieces of source belong in kSymbols.
const std::vector<std::string_view> kWords = {"struct",
                                              "enum",
                                              "union",
                                              "pub",
                                              "crate",
                                              "in",
                                              "where",
                                              "for",
                                              "dyn",
                                              "impl",
                                              "fn",
                                              "unsafe",
                                              "extern",
                                              "const",
                                              "mut",
                                              "self",
                                              "Self",
                                              "super",
                                              "as",
                                              "use",
                                              "async",
                                              "derive",
                                              "doc",
                                              "r#type",
                                              "r#match",
                                              "_",
                                              "Option",
                                              "Vec",
                                              "Box",
                                              "String",
                                              "u8",
                                              "usize",
                                              "T",
                                              "U",
                                              "value_enum",
                                              "skip",
                                              "cfg_display",
                                              "debug_fmt",
                                              "indent_nested",
                                              "path",
                                              "partial_clone",
                                              "partial",
                                              "default",
                                              "serde",
                                              "deserialize_default_on_error",
                                              "Clone",
                                              "Default"};
// Used as source text only, never as tokens, so an entry may be a fragment that does not lex
// alone, such as an open comment or half of a raw string.
const std::vector<std::string_view> kSymbols = {
    "::",  "->", "=>",  "#[",   "#![", "<",  ">",  "'a",  "'static", "&'a",   "?Sized", "~const",  "...",
    "..=", "r#", "b\"", "r#\"", "\"#", "/*", "*/", "///", "//!",     "'\\''", "= 1",    "[u8; 4]", "<T as Tr>::"};

void write_dictionaries(const fs::path& out) {
  std::string rust;
  for (const auto w : kWords) rust += dict_entry(w);
  for (const auto s : kSymbols) rust += dict_entry(s);
  std::ofstream(out / "lexer.dict") << rust;
  std::ofstream(out / "parser.dict") << rust;

  // Whole input records, so mutations splice tokens rather than bytes.
  std::string wire_dict;
  for (const auto w : kWords) {
    TokenStream t;
    t.push_ident(w);
    wire_dict += dict_entry(wire::write_input(t));
  }
  for (const char c : kPunctuationChars) {
    // Spacing is part of the token, so each character gets one entry for standing alone and one
    // for being joined to the next.
    for (const Spacing spacing : {Spacing::Alone, Spacing::Joint}) {
      TokenStream t;
      t.push_punct(c, spacing);
      wire_dict += dict_entry(wire::write_input(t));
    }
  }
  for (const Delimiter d : {Delimiter::Parenthesis, Delimiter::Brace, Delimiter::Bracket, Delimiter::None}) {
    TokenStream t;
    t.close_group(t.open_group(d));
    const std::string group = wire::write_input(t);
    // The encoding of an empty group ends with its one-byte close record. Dropping that byte
    // leaves the open record alone; the close is added once below, so that a mutation can insert
    // either half.
    wire_dict += dict_entry(group.substr(0, group.size() - 1));
  }
  wire_dict += dict_entry(std::string(1, static_cast<char>(TALVEX_TAG_CLOSE)));
  for (const std::string_view literal : {"1", "\"a\"", "'x'", "1usize", "b\"\\xff\""}) {
    TokenStream t;
    t.push_literal(literal);
    wire_dict += dict_entry(wire::write_input(t));
  }
  std::ofstream(out / "expand.dict") << wire_dict;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: fuzz_seed REPO_ROOT OUT_DIR\n";
    return 2;
  }
  const fs::path root = argv[1];
  const fs::path out = argv[2];
  for (const char* dir : {"lexer", "parser", "expand"}) fs::create_directories(out / dir);

  std::vector<std::string> fixtures;
  for (const auto& entry : fs::recursive_directory_iterator(root / "tests/usage/tests")) {
    if (entry.is_regular_file() && entry.path().extension() == ".rs") fixtures.push_back(read_file(entry.path()));
  }
  for (const auto& entry : fs::directory_iterator(root / "engine/tests")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
    // The source text is a temporary that is gone before the loop body runs; this works because
    // the returned strings own their characters.
    for (std::string& literal : cpp_string_literals(read_file(entry.path()))) {
      // Most test strings are not Rust items, and a literal without one of the three keywords
      // could not yield an item.
      if (literal.find("struct") != std::string::npos || literal.find("enum") != std::string::npos ||
          literal.find("union") != std::string::npos) {
        fixtures.push_back(std::move(literal));
      }
    }
  }

  // Keyed by rendered text and shared by all fixtures, so an item that occurs in several of them
  // is encoded and written once.
  std::set<std::string> items;
  for (const std::string& fixture : fixtures) {
    // Written before lexing, so a fixture the lexer refuses still serves as a seed for the lexer
    // target.
    write_unit(out / "lexer", fixture);
    const LexedSource lexed = lex(fixture);
    if (lexed.error) continue;
    for (const TokenRange range : items_in(lexed.tokens)) {
      // The item gets a stream of its own, so that it is rendered and encoded without the tokens
      // around it.
      TokenStream item;
      item.append(range);
      if (!items.insert(to_string(item)).second) continue;
      write_unit(out / "parser", to_string(item));
      const std::string encoded = wire::write_input(item);
      // The fuzz target runs the macro the first byte picks from the registry.
      for (std::size_t pick = 0; pick < macro_registry().size(); ++pick) {
        // fuzz_expand takes the first byte modulo the registry size. A pick is below that size and
        // so selects itself as long as it fits in one byte: with three macros the prefixes are 0,
        // 1 and 2.
        write_unit(out / "expand", static_cast<char>(pick) + encoded);
      }
    }
  }
  write_dictionaries(out);
  // Fixtures are counted with repeats, items without.
  std::cout << "seeded " << fixtures.size() << " fixtures, " << items.size() << " items\n";
  return 0;
}
