#include "model/keywords.hpp"

#include <array>
#include <cstdint>

namespace talvex::inline TALVEX_VERSION_NAMESPACE {

namespace {

// The strict keywords and the reserved ones, in byte order for the search.
constexpr std::array<std::string_view, 51> kKeywords = {
    "Self",   "abstract", "as",   "async",   "await",  "become", "box",   "break", "const",    "continue", "crate",
    "do",     "dyn",      "else", "enum",    "extern", "false",  "final", "fn",    "for",      "if",       "impl",
    "in",     "let",      "loop", "macro",   "match",  "mod",    "move",  "mut",   "override", "priv",     "pub",
    "ref",    "return",   "self", "static",  "struct", "super",  "trait", "true",  "try",      "type",     "typeof",
    "unsafe", "unsized",  "use",  "virtual", "where",  "while",  "yield"};

constexpr bool in_order() {
  for (std::size_t i = 1; i < kKeywords.size(); ++i) {
    if (!(kKeywords[i - 1] < kKeywords[i])) return false;
  }
  return true;
}
static_assert(in_order(), "the search needs the keywords in order");

// Where the keywords of each first letter start in the list, `a` to `z`,
// and where the last of them ends; `Self`, first in byte order, is not among
// them.
constexpr std::array<std::uint8_t, 27> kFirstOfLetter = [] {
  std::array<std::uint8_t, 27> first{};
  std::size_t k = 1;
  for (std::size_t letter = 0; letter < 26; ++letter) {
    while (k < kKeywords.size() && static_cast<std::size_t>(kKeywords[k][0] - 'a') < letter) ++k;
    first[letter] = static_cast<std::uint8_t>(k);
  }
  first[26] = static_cast<std::uint8_t>(kKeywords.size());
  return first;
}();

}  // namespace

bool is_keyword(std::string_view text) {
  if (text.size() < 2 || text.size() > 8) return false;  // most names, at once
  // All but `Self` begin with a lowercase letter, which settles the names of
  // types and variants without a search; the others are compared with the
  // few keywords of their first letter, lengths first.
  if (text[0] < 'a' || text[0] > 'z') return text == "Self";
  const std::size_t letter = static_cast<std::size_t>(text[0] - 'a');
  for (std::size_t k = kFirstOfLetter[letter]; k < kFirstOfLetter[letter + 1]; ++k) {
    const std::string_view keyword = kKeywords[k];
    if (keyword.size() != text.size()) continue;
    std::size_t i = 1;
    while (i < text.size() && keyword[i] == text[i]) ++i;
    if (i == text.size()) return true;
  }
  return false;
}

bool is_path_keyword(std::string_view text) {
  return text == "self" || text == "Self" || text == "super" || text == "crate";
}

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE
