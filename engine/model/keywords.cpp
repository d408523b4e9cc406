#include "model/keywords.hpp"

#include <array>

namespace talvex {

namespace {

constexpr std::array<std::string_view, 51> kKeywords = {
    // strict
    "as", "async", "await", "break", "const", "continue", "crate", "dyn", "else", "enum", "extern", "false", "fn",
    "for", "if", "impl", "in", "let", "loop", "match", "mod", "move", "mut", "pub", "ref", "return", "self", "Self",
    "static", "struct", "super", "trait", "true", "type", "unsafe", "use", "where", "while",
    // reserved
    "abstract", "become", "box", "do", "final", "macro", "override", "priv", "try", "typeof", "unsized", "virtual",
    "yield"};

}  // namespace

bool is_keyword(std::string_view text) {
  for (const std::string_view keyword : kKeywords) {
    if (text == keyword) return true;
  }
  return false;
}

bool is_path_keyword(std::string_view text) {
  return text == "self" || text == "Self" || text == "super" || text == "crate";
}

}  // namespace talvex
