// The item parser's own declarations, shared by its three sources:
// parser.cpp (the entry points, attributes, visibility, the struct, enum and
// union items and their bodies), parse_types.cpp (generics, bounds, paths and
// types) and parse_expressions.cpp (expressions, blocks, statements, patterns
// and the items that stand in a block). Nothing else includes it: the
// parser's interface is in item.hpp.
//
// The cursor's accessors stay inline: every step of the parser goes through
// them. The parser's methods are defined out of line, a family to a file, so
// that no translation unit holds the whole grammar and the build can spread
// it over its units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "model/item.hpp"

namespace talvex::parsing {

constexpr int kMaxDepth = 128;

class Cursor {
 public:
  Cursor(const TokenStream& s, std::size_t begin, std::size_t end) : s_(s), pos_(begin), end_(end) {}

  const TokenStream& stream() const { return s_; }
  std::size_t pos() const { return pos_; }
  std::size_t end() const { return end_; }
  bool at_end() const { return pos_ >= end_; }
  void seek(std::size_t pos) { pos_ = pos; }

  const Token* peek(std::size_t ahead = 0) const {
    std::size_t i = pos_;
    for (std::size_t k = 0; k < ahead && i < end_; ++k) i = next_index(s_, i);
    return i < end_ ? &s_[i] : nullptr;
  }
  std::size_t index_ahead(std::size_t ahead) const {
    std::size_t i = pos_;
    for (std::size_t k = 0; k < ahead && i < end_; ++k) i = next_index(s_, i);
    return i;
  }
  std::string_view text(std::size_t ahead = 0) const {
    const Token* t = peek(ahead);
    return t ? s_.text(*t) : std::string_view();
  }

  bool ident(std::string_view text, std::size_t ahead = 0) const {
    const Token* t = peek(ahead);
    return t && t->kind == TokenKind::Ident && s_.text(*t) == text;
  }
  bool any_ident(std::size_t ahead = 0) const {
    const Token* t = peek(ahead);
    return t && t->kind == TokenKind::Ident;
  }
  bool punct(char ch, std::size_t ahead = 0) const {
    const Token* t = peek(ahead);
    return t && t->kind == TokenKind::Punct && s_.text(*t)[0] == ch;
  }
  bool joint_punct(char ch, std::size_t ahead = 0) const {
    const Token* t = peek(ahead);
    return punct(ch, ahead) && t->spacing == Spacing::Joint;
  }
  // `::`, `->`, `=>` and the like: adjacent punctuation, the first Joint.
  // Out of line, unlike the accessors around it: its loop, inlined at every
  // call, made GCC's code for the parser some 15% larger, and expansions no
  // faster in the build's units.
  bool op(std::string_view op) const;
  bool group(Delimiter d, std::size_t ahead = 0) const {
    const Token* t = peek(ahead);
    return t && t->kind == TokenKind::Open && t->delimiter == d;
  }
  bool literal(std::size_t ahead = 0) const {
    const Token* t = peek(ahead);
    return t && t->kind == TokenKind::Literal;
  }
  bool lifetime(std::size_t ahead = 0) const { return joint_punct('\'', ahead) && any_ident(ahead + 1); }
  // A `:` that does not start a `::`.
  bool single_colon(std::size_t ahead = 0) const {
    return punct(':', ahead) && !(joint_punct(':', ahead) && punct(':', ahead + 1));
  }

  void bump(std::size_t n = 1) {
    for (std::size_t k = 0; k < n && pos_ < end_; ++k) pos_ = next_index(s_, pos_);
  }

  Span span() const { return at_end() ? Span::call_site() : s_[pos_].span; }

  [[noreturn]] void error(std::string_view message) const;
  // After an element of a comma-separated list: steps over the comma that
  // must follow it, unless the list ends there.
  void comma_unless_end() {
    if (at_end()) return;
    if (!punct(',')) error("expected `,`");
    bump();
  }

  // The inside of the group at the cursor, which must be a group.
  Cursor inside() const { return Cursor(s_, pos_ + 1, pos_ + s_[pos_].extent); }

  TokenRange range_from(std::size_t begin) const {
    return {&s_, static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(pos_)};
  }

 private:
  const TokenStream& s_;
  std::size_t pos_;
  std::size_t end_;
};

class DepthGuard {
 public:
  DepthGuard(int& depth, const Cursor& c);
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int& depth_;
};

class Parser {
 public:
  explicit Parser(const TokenStream& tokens) : tokens_(tokens) {}
  ItemInput item();
  std::size_t item_end(std::size_t begin, std::size_t end);
  ItemInput item_at(Cursor& c);
  StructItem struct_item();

 private:
  static void expect_end(const Cursor& c);

  // ---- attributes and visibility, in parser.cpp -----------------------------
  std::vector<AttributeDecl> outer_attributes(Cursor& c);
  AttributeDecl attribute(Cursor& c, AttrStyle style);
  void attribute_body(Cursor& body, AttributeDecl& attr);
  TokenRange visibility(Cursor& c);
  void mod_path(Cursor& c);
  Ident name(Cursor& c);
  static void check_name(const Cursor& c);
  static void check_lifetime_name(const Cursor& c, std::string_view what = "lifetimes");
  static void lifetime(Cursor& c, std::string_view what = "lifetimes");
  static void path_segment_name(const Cursor& c);

  // ---- generics, in parse_types.cpp -----------------------------------------
  GenericsDecl generics(Cursor& c);
  GenericParam generic_param(Cursor& c);
  std::size_t name_index(Cursor& c);
  TokenRange take(Cursor& c, std::size_t n);
  TokenRange lifetime_bounds(Cursor& c);
  std::optional<WhereClause> where_clause(Cursor& c);
  void higher_ranked(Cursor& c);

  // ---- bounds, in parse_types.cpp -------------------------------------------
  bool at_bound_start(const Cursor& c) const;
  TokenRange bounds(Cursor& c);
  void bound(Cursor& c);

  // ---- paths, in parse_types.cpp --------------------------------------------
  enum class PathStyle { Type, Expr };
  std::size_t path(Cursor& c, PathStyle style);
  void segment_arguments(Cursor& c, PathStyle style);
  void type_list(Cursor& c);
  void generic_arguments(Cursor& c);
  void generic_argument(Cursor& c);
  void binding_rest(Cursor& c);
  static bool at_literal(const Cursor& c, std::size_t ahead = 0);
  static bool at_const_argument(const Cursor& c);
  TokenRange const_argument(Cursor& c);
  TokenRange const_default(Cursor& c);

  // ---- types, in parse_types.cpp --------------------------------------------
  TypeDecl type(Cursor& c, bool allow_plus = true);
  TypeForm type_body(Cursor& c, bool allow_plus, TypeDecl& ty);
  bool at_bound_start_after(const Cursor& c, std::size_t ahead) const;
  void bounds_or_one(Cursor& c, bool allow_plus);
  TypeForm paren_or_tuple(Cursor& c, bool allow_plus);
  TypeForm array_or_slice(Cursor& c);
  TypeForm qualified_path(Cursor& c, TypeDecl& ty, PathStyle rest_style = PathStyle::Type);
  TypeForm fn_pointer(Cursor& c);

  // ---- expressions, in parse_expressions.cpp --------------------------------
  // Binding strength of binary operators, loosest first.
  enum Precedence : int {
    kAssign = 1,
    kRange,
    kOr,
    kAnd,
    kCompare,
    kBitOr,
    kBitXor,
    kBitAnd,
    kShift,
    kSum,
    kProduct,
    kCast,
  };
  struct BinaryOperator {
    std::size_t length = 0;  // 0: no binary operator at the cursor
    int precedence = 0;
    bool right_associative = false;
  };
  static BinaryOperator binary_operator(const Cursor& c);
  static bool can_begin_expression(const Cursor& c);
  static bool expression_keyword(std::string_view t);
  TokenRange expression(Cursor& c);
  void expression_at(Cursor& c, int min, bool no_struct);
  void binary_rest(Cursor& c, int min, bool no_struct);
  void range_rest(Cursor& c, bool no_struct);
  void unary(Cursor& c, bool no_struct);
  void postfix_rest(Cursor& c);
  void member(Cursor& c);
  void expression_list(Cursor& c);
  bool primary(Cursor& c, bool no_struct);
  bool group_expression(Cursor& c);
  bool keyword_or_path_expression(Cursor& c, bool no_struct);
  bool path_expression(Cursor& c, bool no_struct);
  void struct_literal_fields(Cursor& c);
  bool labeled(Cursor& c);
  bool if_expression(Cursor& c);
  void condition(Cursor& c);
  void loop_expression(Cursor& c);
  bool match_expression(Cursor& c);
  void closure(Cursor& c, bool no_struct);

  // ---- blocks and statements, in parse_expressions.cpp ----------------------
  void inner_attributes(Cursor& c);
  void block(Cursor& c);
  void statement(Cursor& c);
  bool statement_expression(Cursor& c, bool statement);
  void let_statement(Cursor& c);
  static bool at_nested_item(const Cursor& c);

  // ---- items inside blocks and their bodies, in parse_expressions.cpp -------
  enum class ItemPlace : std::uint8_t { Module, Trait, Impl, Extern };
  void nested_item(Cursor& c);
  void item_after_attributes(Cursor& c, ItemPlace place);
  static bool qualifier_or_fn(const Cursor& c, std::size_t ahead);
  static void macro_body(Cursor& c);
  static void expect_semicolon(Cursor& c);
  void item_list(Cursor& c, ItemPlace place);
  void use_declaration(Cursor& c);
  void use_tree(Cursor& c);
  void type_alias(Cursor& c);
  void extern_crate(Cursor& c);
  void const_or_static(Cursor& c);
  void function(Cursor& c);
  bool self_parameter(Cursor& c);
  void trait_item(Cursor& c);
  void impl_item(Cursor& c);

  // ---- patterns, in parse_expressions.cpp -----------------------------------
  void pattern(Cursor& c);
  void pattern_no_alternatives(Cursor& c);
  void path_pattern(Cursor& c);
  void range_pattern_rest(Cursor& c);
  void pattern_list(Cursor& c);
  void struct_pattern_fields(Cursor& c);

  // ---- bodies, in parser.cpp ------------------------------------------------
  FieldSet struct_body(Cursor& c, GenericsDecl& g);
  FieldSet named_fields(Cursor& c);
  FieldSet unnamed_fields(Cursor& c);
  FieldSet fields(Cursor& c, FieldsKind kind);
  std::vector<VariantDecl> enum_body(Cursor& c);

  const TokenStream& tokens_;
  int depth_ = 0;
  // Where the argument list opened at a `<` ends, for lists parsed before,
  // by the index of the `<`; 0 for a list not parsed yet (none ends at 0).
  std::vector<std::uint32_t> argument_list_end_;
};

}  // namespace talvex::parsing
