// The item parser's own declarations, shared by its three sources:
// parser.cpp (the entry points, attributes, visibility, the struct, enum and
// union items and their bodies), parse_types.cpp (generics, bounds, paths and
// types) and parse_expressions.cpp (expressions, blocks, statements, patterns
// and the items that stand in a block). Nothing else includes it: the
// parser's interface is in item.hpp.
//
// The cursor's accessors stay inline: every step of the parser goes through
// them. The parser's methods are defined out of line, a family of the
// grammar to a file, for the reader: the build compiles them all in its one
// unit.
//
// Nesting that the input controls never grows the stack without bound:
// - chains that need no delimiters are read in loops: prefix operators,
//   casts, `else if`, references, raw and function pointers in front of a
//   type, `&`, `box` and `x @` in front of a pattern; and the tails of an
//   expression (an operator's right operand, a closure's body, the value of
//   `return` or `break`, a range's end) by one loop with a stack of what is
//   left to do in pending_;
// - past kDeferDepth levels, a group or an angle-bracketed list whose
//   contents the grammar reads is stepped over and recorded in deferred_, and
//   its contents are read after the item, from depth 0. So they are checked
//   in full at any depth, but an error inside one is reported only when the
//   item has none outside it;
// - whatever else recurses (a `match` whose scrutinee is a `match`, a
//   trait object returning a trait object, ...) stops at kMaxDepth levels
//   with an error of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/talvex_version.h"
#include "model/item.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE::parsing {

constexpr int kMaxDepth = 128;
// Well below kMaxDepth, so that what cannot be deferred still has most of the
// levels wherever it stands.
constexpr int kDeferDepth = 32;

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

  // The keywords and operators the parser looks for are its own literals,
  // taken as C strings: a string_view made of one at each of the parser's
  // hundreds of calls is a call of its own in the engine's build (see "What
  // the engine's code does for its build" in engine/README.md).
  bool ident(const char* text, std::size_t ahead = 0) const;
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
  // `::`, `->`, `=>` and the like: adjacent punctuation, all but the last
  // Joint.
  bool op(const char* op) const;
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
  void item(ItemInput& item);
  std::size_t item_end(std::size_t begin, std::size_t end);
  void item_at(Cursor& c, ItemInput& item, bool kept = true);
  void struct_item(StructItem& item);

 private:
  static void expect_end(const Cursor& c);

  // ---- deferred contents, in parser.cpp -------------------------------------
  // Reads the contents of a group, or of an angle-bracketed list from its `<`
  // to its `>`, to the end of the cursor it is given.
  using Contents = void (Parser::*)(Cursor&);
  struct Deferred {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    Contents contents = nullptr;
  };
  bool deferring() const { return depth_ >= kDeferDepth; }
  void defer(const Cursor& range, Contents contents);
  void group_contents(Cursor& c, Contents contents);
  bool defer_angles(Cursor& c, Contents contents);
  std::size_t angle_end(const Cursor& c);
  void read_deferred();

  // ---- attributes and visibility, in parser.cpp -----------------------------
  std::vector<AttributeDecl> outer_attributes(Cursor& c);
  AttributeDecl attribute(Cursor& c, AttrStyle style);
  void attribute_body(Cursor& body, AttributeDecl& attr, bool in_unsafe = false);
  void attribute_body_later(Cursor& body);
  TokenRange visibility(Cursor& c);
  void mod_path(Cursor& c);
  Ident name(Cursor& c);
  static void check_name(const Cursor& c);
  static void check_lifetime_name(const Cursor& c, std::string_view what = "lifetimes");
  static void lifetime(Cursor& c, std::string_view what = "lifetimes");
  static void path_segment_name(const Cursor& c);

  // ---- generics, in parse_types.cpp -----------------------------------------
  GenericsDecl generics(Cursor& c, bool kept = false);
  void generics_later(Cursor& c);
  GenericParam generic_param(Cursor& c, bool kept);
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
  void argument_list(Cursor& c);
  void argument_list_later(Cursor& c);
  void generic_argument(Cursor& c);
  void binding_rest(Cursor& c);
  static bool at_literal(const Cursor& c, std::size_t ahead = 0);
  static bool at_const_argument(const Cursor& c);
  TokenRange const_argument(Cursor& c);
  TokenRange const_default(Cursor& c);

  // ---- types, in parse_types.cpp --------------------------------------------
  TypeDecl type(Cursor& c, bool allow_plus = true);
  TypeForm type_body(Cursor& c, bool allow_plus, TypeDecl& ty);
  TypeForm type_after_prefixes(Cursor& c, bool allow_plus, TypeDecl& ty);
  bool at_bound_start_after(const Cursor& c, std::size_t ahead) const;
  void bounds_or_one(Cursor& c, bool allow_plus);
  TypeForm paren_or_tuple(Cursor& c, bool allow_plus);
  void single_type(Cursor& c);
  TypeForm array_or_slice(Cursor& c);
  TypeForm array_or_slice_body(Cursor& c);
  void array_or_slice_later(Cursor& c);
  TypeForm qualified_path(Cursor& c, TypeDecl& ty, PathStyle rest_style = PathStyle::Type);
  std::size_t qualified_self(Cursor& c);
  void qualified_self_later(Cursor& c);
  bool fn_pointer_head(Cursor& c);
  void fn_pointer_parameters(Cursor& c);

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
  // What primary read: a whole operand, a block-like one, or the head of
  // one whose last part is an expression still to read (a closure's body,
  // the value of `return`, `break`, `yield` or `become`).
  enum class Primary : std::uint8_t { Plain, BlockLike, Head };
  // What is left of an expression when one of its tails has been read: the
  // postfix operators and binary operators after an operand whose last part
  // it was, or the binary operators after an operator's right operand.
  struct Pending {
    bool operand = false;
    bool comparison = false;  // the right operand of a comparison, which cannot be chained
    int min = 0;
  };
  enum class Step : std::uint8_t { Expression, Operators };
  static BinaryOperator binary_operator(const Cursor& c);
  static bool can_begin_expression(const Cursor& c);
  static bool expression_keyword(std::string_view t);
  TokenRange expression(Cursor& c);
  void expression_at(Cursor& c, int min, bool no_struct);
  void expression_steps(Cursor& c, int min, bool no_struct, Step step);
  static bool range_head(Cursor& c, bool no_struct);
  Primary operand(Cursor& c, bool no_struct);
  void postfix_rest(Cursor& c);
  void member(Cursor& c);
  void expression_list(Cursor& c);
  void index_contents(Cursor& c);
  Primary primary(Cursor& c, bool no_struct);
  bool group_expression(Cursor& c);
  void array_contents(Cursor& c);
  Primary keyword_or_path_expression(Cursor& c, bool no_struct);
  bool path_expression(Cursor& c, bool no_struct);
  void struct_literal_fields(Cursor& c);
  bool labeled(Cursor& c);
  bool if_expression(Cursor& c);
  void condition(Cursor& c);
  void loop_expression(Cursor& c);
  bool match_expression(Cursor& c);
  void match_arms(Cursor& c);
  Primary closure(Cursor& c);

  // ---- blocks and statements, in parse_expressions.cpp ----------------------
  void inner_attributes(Cursor& c);
  void block(Cursor& c);
  void block_contents(Cursor& c);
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
  void items(Cursor& c, ItemPlace place);
  void module_items(Cursor& c);
  void trait_items(Cursor& c);
  void impl_items(Cursor& c);
  void extern_items(Cursor& c);
  void use_declaration(Cursor& c);
  void use_tree(Cursor& c);
  void use_tree_list(Cursor& c);
  void type_alias(Cursor& c);
  void extern_crate(Cursor& c);
  void const_or_static(Cursor& c);
  void function(Cursor& c);
  void function_parameters(Cursor& c);
  bool self_parameter(Cursor& c);
  void trait_item(Cursor& c);
  void impl_item(Cursor& c);

  // ---- patterns, in parse_expressions.cpp -----------------------------------
  void pattern(Cursor& c);
  void pattern_no_alternatives(Cursor& c);
  bool path_pattern(Cursor& c);
  void range_pattern_rest(Cursor& c);
  void pattern_list(Cursor& c);
  void pattern_list_contents(Cursor& c);
  void struct_pattern_fields(Cursor& c);

  // ---- bodies, in parser.cpp ------------------------------------------------
  FieldSet struct_body(Cursor& c, GenericsDecl& g);
  FieldSet named_fields(Cursor& c);
  FieldSet unnamed_fields(Cursor& c);
  FieldSet fields(Cursor& c, FieldsKind kind);
  void field_list(Cursor& c, FieldSet& set);
  void named_fields_later(Cursor& c);
  void unnamed_fields_later(Cursor& c);
  std::vector<VariantDecl> enum_body(Cursor& c);
  std::vector<VariantDecl> variants(Cursor& c);
  void variants_later(Cursor& c);

  const TokenStream& tokens_;
  int depth_ = 0;
  // Where the argument list opened at a `<` ends, for lists parsed before,
  // by the index of the `<`; 0 for a list not parsed yet (none ends at 0).
  std::vector<std::uint32_t> argument_list_end_;
  // Where the `>` that balances a `<` is, by the index of the `<`, for the
  // `<` that angle_end has scanned past: 0 when not scanned, kUnbalanced
  // when nothing balances it.
  std::vector<std::uint32_t> angle_end_;
  std::vector<Deferred> deferred_;
  std::vector<Pending> pending_;
};

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE::parsing
