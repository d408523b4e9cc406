#include "expander.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "keywords.hpp"
#include "model/item.hpp"

namespace talvex::tools {
namespace {

// rustc's default recursion limit: an attribute macro whose output carries
// the attribute again is expanded again, at most this deep.
constexpr int kRecursionLimit = 128;

bool is_open(const TokenStream& s, std::size_t i, Delimiter d) {
  return i < s.size() && s[i].kind == TokenKind::Open && s[i].delimiter == d;
}

bool is_outer_attribute(const TokenStream& s, std::size_t i) {
  return is_punct(s, i, '#') && is_open(s, i + 1, Delimiter::Bracket);
}

bool is_inner_attribute(const TokenStream& s, std::size_t i) {
  return is_punct(s, i, '#') && is_punct(s, i + 1, '!') && is_open(s, i + 2, Delimiter::Bracket);
}

// The tokens of `name!(...)` and `macro_rules! name { ... }` are macro
// input, not items: the compiler expands nothing in them until the macro is
// called.
bool holds_macro_input(const TokenStream& s, std::size_t open) {
  if (open >= 2 && is_punct(s, open - 1, '!') && s[open - 2].kind == TokenKind::Ident) {
    return !is_syntax_keyword(s.text(open - 2));
  }
  return open >= 3 && s[open - 1].kind == TokenKind::Ident && is_punct(s, open - 2, '!') &&
         is_ident(s, open - 3, "macro_rules");
}

// An identifier's name as the compiler resolves it: `r#X` is `X`.
std::string_view plain_name(const TokenStream& s, std::size_t i) {
  std::string_view name = s.text(i);
  if (name.starts_with("r#")) name.remove_prefix(2);
  return name;
}

struct PathEnd {
  std::size_t last;  // the last segment's identifier
  std::size_t next;  // the token after the path
};

// A path `a::b::c`, optionally with a leading `::`, within [i, end).
std::optional<PathEnd> read_path(const TokenStream& s, std::size_t i, std::size_t end) {
  const auto colons = [&](std::size_t k) {
    return k + 1 < end && is_punct(s, k, ':') && s[k].spacing == Spacing::Joint && is_punct(s, k + 1, ':');
  };
  if (colons(i)) i += 2;
  if (i >= end || s[i].kind != TokenKind::Ident) return std::nullopt;
  std::size_t last = i++;
  while (colons(i) && i + 2 < end && s[i + 2].kind == TokenKind::Ident) {
    last = i + 2;
    i += 3;
  }
  return PathEnd{last, i};
}

struct MacroUse {
  const MacroEntry* entry;
  std::size_t name;  // the token that names the macro, where its failures are reported
};

// What one outer attribute asks of the library.
struct Attribute {
  std::size_t begin = 0;  // `#`
  std::size_t end = 0;    // past `]`
  std::size_t name = 0;   // the last segment of the attribute's path
  bool is_derive = false;
  std::vector<MacroUse> derives;  // the library's derives in the derive list, in its order
  std::optional<MacroUse> attribute_macro;
  bool key_value = false;  // `#[name = value]`
};

// The library's derives among the comma-separated paths in [i, end).
std::vector<MacroUse> derive_list(const TokenStream& s, std::size_t i, std::size_t end) {
  std::vector<MacroUse> uses;
  while (i < end) {
    const std::optional<PathEnd> path = read_path(s, i, end);
    if (path && (path->next == end || is_punct(s, path->next, ','))) {
      const MacroEntry* entry = find_macro(plain_name(s, path->last));
      if (entry != nullptr && !entry->is_attribute) uses.push_back({entry, path->last});
      i = path->next;
    }
    // Anything that is not a path is the compiler's to reject.
    while (i < end && !is_punct(s, i, ',')) i = next_index(s, i);
    if (i < end) ++i;
  }
  return uses;
}

Attribute read_attribute(const TokenStream& s, std::size_t begin) {
  Attribute attr;
  attr.begin = begin;
  const std::size_t open = begin + 1;
  attr.end = next_index(s, open);
  const std::size_t close = open + s[open].extent;
  const std::optional<PathEnd> path = read_path(s, open + 1, close);
  if (!path) return attr;
  attr.name = path->last;
  const std::size_t rest = path->next;
  const bool list = rest < close && s[rest].kind == TokenKind::Open && s[rest].delimiter != Delimiter::None &&
                    next_index(s, rest) == close;
  const std::string_view name = plain_name(s, path->last);
  if (name == "derive") {
    if (list && s[rest].delimiter == Delimiter::Parenthesis) {
      attr.is_derive = true;
      attr.derives = derive_list(s, rest + 1, rest + s[rest].extent);
    }
    return attr;
  }
  const MacroEntry* entry = find_macro(name);
  if (entry == nullptr || !entry->is_attribute) return attr;
  attr.key_value = rest < close && is_punct(s, rest, '=');
  if (rest == close || list || attr.key_value) attr.attribute_macro = MacroUse{entry, path->last};
  return attr;
}

// Whether the item after the attributes is a struct, enum or union: only
// those can derive.
bool starts_adt(const TokenStream& s, std::size_t i) {
  if (is_ident(s, i, "pub")) {
    ++i;
    if (is_open(s, i, Delimiter::Parenthesis)) i = next_index(s, i);
  }
  return is_ident(s, i, "struct") || is_ident(s, i, "enum") ||
         (is_ident(s, i, "union") && i + 1 < s.size() && s[i + 1].kind == TokenKind::Ident);
}

bool same_error(const ParseError& a, const ParseError& b) { return a.messages == b.messages && a.span == b.span; }

// How far the macros of an item that does not parse get to read. They fail
// on it with their own messages, and would fail the same way on the rest of
// the group; a shorter run serves when the parser fails on it with the very
// same error, so that a file of broken items is not copied once per item.
// Tried: the tokens up to the one the parser failed at, then the item's
// head up to its first `;` or brace group; each with more tokens after than
// the parser looks ahead.
std::size_t failing_input_end(const TokenStream& s, std::size_t begin, std::size_t from, std::size_t level_end,
                              const ParseError& error) {
  constexpr std::size_t kLookahead = 8;
  const auto plus_lookahead = [&](std::size_t i) {
    for (std::size_t n = 0; n < kLookahead && i < level_end; ++n) i = next_index(s, i);
    return i;
  };
  std::vector<std::size_t> candidates;
  if (!error.span.is_call_site()) {
    std::size_t i = from;
    for (bool found = false; i < level_end && !found;) {
      const std::size_t after = next_index(s, i);
      for (std::size_t j = i; j < after && !found; ++j) found = s[j].span == error.span;
      i = after;
    }
    candidates.push_back(plus_lookahead(i));
  }
  std::size_t head = from;
  while (head < level_end && !is_punct(s, head, ';') && !is_open(s, head, Delimiter::Brace)) head = next_index(s, head);
  if (head < level_end) candidates.push_back(plus_lookahead(next_index(s, head)));
  for (const std::size_t end : candidates) {
    if (end >= level_end) continue;
    const ParseResult<std::size_t> again = parse_item_end(s, begin, end);
    if (const auto* e = std::get_if<ParseError>(&again); e && same_error(*e, error)) return end;
  }
  return level_end;
}

TokenStream copy_of(const TokenStream& s, std::size_t begin, std::size_t end) {
  TokenStream out;
  out.append(TokenRange{&s, static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)});
  return out;
}

void copy(const TokenStream& s, std::size_t begin, std::size_t end, TokenStream& out) {
  out.append(TokenRange{&s, static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)});
}

std::string failure_message(const Expansion& expansion) {
  return expansion.out_of_memory ? std::string(kOutOfMemoryMessage) : *expansion.panic;
}

// Where a stream is being expanded: at the top of the file, or in the output
// of an attribute macro.
struct Scope {
  int depth = 0;
  // Derive attributes already expanded on the item an attribute macro
  // rewrote, by the span of their `#`: its output carries them again.
  std::vector<Span> applied_derives;
  // For failures at tokens that have no position in the file.
  SourceLocation fallback;
};

class Expander {
 public:
  Expander(const std::vector<SourceLocation>& locations, std::vector<Diagnostic>& errors)
      : locations_(locations), errors_(errors) {}

  // One pass over the flat stream; groups are entered in place, so nesting
  // costs no recursion.
  TokenStream run(const TokenStream& in, const Scope& scope) {
    TokenStream out;
    out.reserve(in.size(), 0);
    std::vector<std::size_t> open_groups;  // in `out`
    std::vector<std::size_t> outer_ends;   // level ends of the enclosing groups
    std::size_t level_end = in.size();
    std::size_t i = 0;
    while (i < in.size()) {
      const Token& t = in[i];
      if (t.kind == TokenKind::Close) {
        out.close_group(open_groups.back());
        open_groups.pop_back();
        level_end = outer_ends.back();
        outer_ends.pop_back();
        ++i;
      } else if (t.kind == TokenKind::Open && !holds_macro_input(in, i)) {
        open_groups.push_back(out.open_group(t.delimiter, t.span));
        outer_ends.push_back(level_end);
        level_end = i + t.extent;
        ++i;
      } else if (is_inner_attribute(in, i)) {
        const std::size_t end = next_index(in, i + 2);
        copy(in, i, end, out);
        i = end;
      } else if (is_outer_attribute(in, i)) {
        std::size_t attrs_end = i;
        while (attrs_end < level_end && is_outer_attribute(in, attrs_end)) attrs_end = next_index(in, attrs_end + 1);
        i = item(in, i, attrs_end, level_end, out, scope);
      } else {
        const std::size_t end = next_index(in, i);
        copy(in, i, end, out);
        i = end;
      }
    }
    return out;
  }

 private:
  // The item whose attributes are [begin, attrs_end), in a group that ends
  // at level_end. Appends what replaces it and returns where scanning goes on.
  std::size_t item(const TokenStream& in, std::size_t begin, std::size_t attrs_end, std::size_t level_end,
                   TokenStream& out, const Scope& scope) {
    std::vector<Attribute> attrs;
    bool uses_library = false;
    for (std::size_t i = begin; i < attrs_end; i = next_index(in, i + 1)) {
      Attribute attr = read_attribute(in, i);
      if (attr.is_derive && already_applied(in[i].span, scope)) attr.derives.clear();
      uses_library = uses_library || !attr.derives.empty() || attr.attribute_macro;
      attrs.push_back(std::move(attr));
    }
    if (!uses_library) {
      copy(in, begin, attrs_end, out);
      return attrs_end;
    }

    std::optional<std::size_t> end;
    std::size_t input_end = level_end;
    const ParseResult<std::size_t> parsed = parse_item_end(in, begin, level_end);
    if (const auto* index = std::get_if<std::size_t>(&parsed)) {
      end = *index;
      input_end = *index;
    } else {
      input_end = failing_input_end(in, begin, attrs_end, level_end, *std::get_if<ParseError>(&parsed));
    }
    const bool adt = end || starts_adt(in, attrs_end);

    // The compiler takes the attributes in order: derives add their output
    // after the item, the attribute macro replaces the item.
    TokenStream derived;
    std::vector<Span> applied = scope.applied_derives;
    for (const Attribute& attr : attrs) {
      if (!attr.derives.empty()) {
        if (!adt) {
          report(in, attr.name, scope, "`derive` may only be applied to `struct`s, `enum`s and `union`s");
          continue;
        }
        const TokenStream input = copy_of(in, begin, input_end);
        for (const MacroUse& use : attr.derives) {
          Expansion expansion = run_macro(*use.entry, input);
          if (expansion.panic || expansion.out_of_memory) {
            report(in, use.name, scope, failure_message(expansion));
          } else {
            derived.append(expansion.output);
          }
        }
        if (!in[attr.begin].span.is_call_site()) applied.push_back(in[attr.begin].span);
        continue;
      }
      if (!attr.attribute_macro) continue;
      const MacroUse& use = *attr.attribute_macro;
      if (attr.key_value) {
        report(in, use.name, scope, "key-value macro attributes are not supported");
        continue;
      }
      TokenStream input = copy_of(in, begin, attr.begin);
      copy(in, attr.end, input_end, input);
      Expansion expansion = run_macro(*use.entry, input);
      if (expansion.panic || expansion.out_of_memory) {
        report(in, use.name, scope, failure_message(expansion));
        break;
      }
      const Scope inner{scope.depth + 1, std::move(applied), locate(in[use.name].span, scope)};
      if (inner.depth > kRecursionLimit) {
        report(in, use.name, scope, concat("recursion limit reached while expanding `", use.entry->name, "`"));
        out.append(expansion.output);
      } else {
        out.append(run(expansion.output, inner));
      }
      out.append(derived);
      return input_end;
    }
    const std::size_t item_end = end.value_or(attrs_end);
    copy(in, begin, item_end, out);
    out.append(derived);
    return item_end;
  }

  static bool already_applied(Span span, const Scope& scope) {
    for (const Span applied : scope.applied_derives) {
      if (applied == span) return true;
    }
    return false;
  }

  SourceLocation locate(Span span, const Scope& scope) const {
    if (span.is_call_site() || span.handle >= locations_.size()) return scope.fallback;
    return locations_[span.handle];
  }

  void report(const TokenStream& in, std::size_t at, const Scope& scope, std::string message) {
    errors_.push_back({locate(in[at].span, scope), std::move(message)});
  }

  const std::vector<SourceLocation>& locations_;
  std::vector<Diagnostic>& errors_;
};

}  // namespace

Expanded expand_file(const LexedSource& source) {
  Expanded result;
  Expander expander(source.locations, result.errors);
  result.tokens = expander.run(source.tokens, Scope{});
  return result;
}

Expanded expand_item(const MacroEntry& entry, const LexedSource& source) {
  Expanded result;
  Expansion expansion = run_macro(entry, source.tokens);
  if (expansion.panic || expansion.out_of_memory) {
    const bool located = !source.tokens.empty() && source.tokens[0].span.handle < source.locations.size();
    const SourceLocation at = located ? source.locations[source.tokens[0].span.handle] : SourceLocation{};
    result.errors.push_back({at, failure_message(expansion)});
  } else {
    result.tokens = std::move(expansion.output);
  }
  return result;
}

}  // namespace talvex::tools
