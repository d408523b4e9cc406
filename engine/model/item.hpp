// The item model that generators read: what a derive or attribute macro
// receives, parsed into attributes, visibility, name, generics and fields.
// Syntax nodes are ranges of the parsed stream, which must outlive the model.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "host/talvex_version.h"
#include "model/errors.hpp"
#include "model/tokens.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE {

enum class AttrStyle : std::uint8_t { Outer, Inner };
enum class AttrArgs : std::uint8_t { Path, List, NameValue };

struct AttributeDecl {
  TokenRange tokens;  // the whole attribute, `#` to `]`
  AttrStyle style = AttrStyle::Outer;
  bool leading_colon = false;
  std::vector<Ident> path;
  AttrArgs args = AttrArgs::Path;
  Delimiter list_delimiter = Delimiter::Parenthesis;
  TokenRange arguments;  // inside the list's delimiters, or the value after `=`

  // The single-identifier test used for every attribute lookup.
  bool is(std::string_view name) const { return !leading_colon && path.size() == 1 && path.front().text == name; }
};

enum class TypeForm : std::uint8_t {
  Path,
  Reference,
  Pointer,
  Tuple,
  Paren,
  Array,
  Slice,
  FnPointer,
  TraitObject,
  ImplTrait,
  Never,
  Infer,
  Macro,
  Group,
};

struct TypeDecl {
  TokenRange tokens;
  TypeForm form = TypeForm::Path;
  std::optional<std::uint32_t> first_segment;  // index of the path's first identifier

  bool is_path() const { return form == TypeForm::Path; }
  std::optional<Ident> path_first_ident() const {
    if (!is_path() || !first_segment) return std::nullopt;
    return ident_at(*tokens.stream, *first_segment);
  }
};

enum class FieldsKind : std::uint8_t { Named, Unnamed, Unit };

struct FieldDecl {
  std::vector<AttributeDecl> attrs;
  TokenRange vis;
  std::optional<Ident> name;  // present exactly in a Named set
  TypeDecl ty;
};

struct FieldSet {
  FieldsKind kind = FieldsKind::Unit;
  std::vector<FieldDecl> fields;

  bool empty() const { return fields.empty(); }
};

struct VariantDecl {
  std::vector<AttributeDecl> attrs;
  Ident name;
  FieldSet fields;
  std::optional<TokenRange> discriminant;
};

enum class GenericParamKind : std::uint8_t { Lifetime, Type, Const };

struct GenericParam {
  GenericParamKind kind = GenericParamKind::Type;
  TokenRange attrs;
  TokenStream name;    // `'a` (two tokens) or the identifier
  TokenStream bounds;  // as written, `+` separators included, then appended ones
  TokenRange const_keyword;
  TokenRange const_type;
  TokenRange default_value;  // never rendered
  TokenStream comma;         // the comma that follows the parameter, if any
};

struct WherePredicate {
  TokenRange tokens;
  TokenStream comma;
};

struct WhereClause {
  TokenRange keyword;
  std::vector<WherePredicate> predicates;
};

struct GenericsDecl {
  std::vector<GenericParam> params;
  std::optional<WhereClause> where_clause;

  bool empty() const { return params.empty(); }
};

enum class ItemKind : std::uint8_t { Struct, Enum, Union };

struct ItemData {
  ItemKind kind = ItemKind::Struct;
  FieldSet fields;                    // Struct; a Union's named fields
  std::vector<VariantDecl> variants;  // Enum
};

struct ItemInput {
  std::vector<AttributeDecl> attrs;
  TokenRange vis;
  Ident name;
  GenericsDecl generics;
  ItemData data;
};

struct StructItem {
  std::vector<AttributeDecl> attrs;
  TokenRange vis;
  TokenRange struct_keyword;
  Ident name;
  GenericsDecl generics;
  FieldSet fields;
  TokenRange semicolon;
};

// The parser's entries. Each fills in its result and returns nothing, or
// returns the error that stopped it, leaving the result as far as it got.
//
// The stream must hold exactly one struct, enum or union item.
std::optional<ParseError> read_item(const TokenStream& tokens, ItemInput& item);
// One struct, enum or union item (its outer attributes included) that starts
// at `begin` and ends before `end`, which must be the end of the stream or
// the Close of the group around `begin`: `after` is the index after it.
// Tokens after it are not looked at.
std::optional<ParseError> read_item_end(const TokenStream& tokens, std::size_t begin, std::size_t end,
                                        std::size_t& after);
// The stream must hold exactly one struct item.
std::optional<ParseError> read_struct_item(const TokenStream& tokens, StructItem& item);

// Parses a derive input or ends the invocation with "leading: Error(...)".
ItemInput parse_item_or_fail(const TokenStream& tokens, std::string_view leading);

// The same entries for callers that take the result or the error as one
// value, the tests and tools: templates, compiled only where they are
// called, so that the engine's unit has no std::variant (see "What the
// engine's code does for its build" in engine/README.md).
template <class T>
using ParseResult = std::variant<T, ParseError>;

template <class Item = ItemInput>
ParseResult<Item> parse_item(const TokenStream& tokens) {
  Item item;
  if (std::optional<ParseError> error = read_item(tokens, item)) return std::move(*error);
  return item;
}
ParseResult<ItemInput> parse_item(const TokenStream&& tokens) = delete;

template <class Index = std::size_t>
ParseResult<Index> parse_item_end(const TokenStream& tokens, std::size_t begin, std::size_t end) {
  Index after = 0;
  if (std::optional<ParseError> error = read_item_end(tokens, begin, end, after)) return std::move(*error);
  return after;
}

template <class Item = StructItem>
ParseResult<Item> parse_struct_item(const TokenStream& tokens) {
  Item item;
  if (std::optional<ParseError> error = read_struct_item(tokens, item)) return std::move(*error);
  return item;
}
ParseResult<StructItem> parse_struct_item(const TokenStream&& tokens) = delete;

inline void to_tokens(TokenStream& out, const AttributeDecl& attr) { out.append(attr.tokens); }
inline void to_tokens(TokenStream& out, const TypeDecl& ty) { out.append(ty.tokens); }

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE
