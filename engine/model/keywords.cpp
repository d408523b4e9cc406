#include "model/keywords.hpp"

#include <array>

namespace talvex {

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

}  // namespace

bool is_keyword(std::string_view text) {
  if (text.size() < 2 || text.size() > 8) return false;  // most names, at once
  // All but `Self` begin with a lowercase letter, which settles the names of
  // types and variants without a search.
  if (text[0] < 'a' || text[0] > 'z') return text == "Self";
  std::size_t low = 0;
  std::size_t high = kKeywords.size();
  while (low < high) {
    const std::size_t mid = (low + high) / 2;
    if (kKeywords[mid] < text) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low < kKeywords.size() && kKeywords[low] == text;
}

bool is_path_keyword(std::string_view text) {
  return text == "self" || text == "Self" || text == "super" || text == "crate";
}

}  // namespace talvex
