// The item parser: a cursor over the flat token stream. Failures throw a
// ParseError inside the parser and come out of the entry points as values.
// Nesting that the input controls is bounded, so no input can exhaust the
// stack.
#include <string>
#include <vector>

#include "model/item.hpp"
#include "model/keywords.hpp"

namespace talvex {
namespace {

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
  bool op(std::string_view op) const {
    for (std::size_t k = 0; k < op.size(); ++k) {
      if (!punct(op[k], k)) return false;
      if (k + 1 < op.size() && peek(k)->spacing != Spacing::Joint) return false;
    }
    return true;
  }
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

  [[noreturn]] void error(std::string_view message) const {
    if (at_end()) throw ParseError(concat("unexpected end of input, ", message), span());
    throw ParseError(message, span());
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
  // The message is the same wherever the limit is hit, the end of the input included.
  DepthGuard(int& depth, const Cursor& c) : depth_(depth) {
    if (depth_ == kMaxDepth) {
      throw ParseError(concat("nesting too deep: more than ", std::to_string(kMaxDepth), " levels"), c.span());
    }
    ++depth_;
  }
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int& depth_;
};

TokenStream copy_of(TokenRange r) {
  TokenStream out;
  out.append(r);
  return out;
}

class Parser {
 public:
  explicit Parser(const TokenStream& tokens) : tokens_(tokens) {}

  ItemInput item() {
    Cursor c(tokens_, 0, tokens_.size());
    ItemInput item = item_at(c);
    expect_end(c);
    return item;
  }

  // One item at the front of [begin, end), for callers that look for items
  // inside a larger stream: returns the index after it.
  std::size_t item_end(std::size_t begin, std::size_t end) {
    Cursor c(tokens_, begin, end);
    item_at(c);
    return c.pos();
  }

  ItemInput item_at(Cursor& c) {
    ItemInput item;
    item.attrs = outer_attributes(c);
    item.vis = visibility(c);
    if (c.ident("struct")) {
      c.bump();
      item.data.kind = ItemKind::Struct;
      item.name = name(c);
      item.generics = generics(c);
      item.data.fields = struct_body(c, item.generics);
    } else if (c.ident("enum")) {
      c.bump();
      item.data.kind = ItemKind::Enum;
      item.name = name(c);
      item.generics = generics(c);
      item.generics.where_clause = where_clause(c);
      item.data.variants = enum_body(c);
    } else if (c.ident("union") && c.any_ident(1)) {
      c.bump();
      item.data.kind = ItemKind::Union;
      item.name = name(c);
      item.generics = generics(c);
      item.generics.where_clause = where_clause(c);
      if (!c.group(Delimiter::Brace)) c.error("expected `{`");
      item.data.fields = named_fields(c);
    } else {
      c.error("expected one of: `struct`, `enum`, `union`");
    }
    return item;
  }

  StructItem struct_item() {
    Cursor c(tokens_, 0, tokens_.size());
    StructItem item;
    item.attrs = outer_attributes(c);
    item.vis = visibility(c);
    if (!c.ident("struct")) c.error("expected `struct`");
    const std::size_t keyword = c.pos();
    c.bump();
    item.struct_keyword = c.range_from(keyword);
    item.name = name(c);
    item.generics = generics(c);
    const std::size_t before = c.pos();
    item.fields = struct_body(c, item.generics);
    if (item.fields.kind != FieldsKind::Named && c.pos() > before) {
      item.semicolon =
          TokenRange{&tokens_, static_cast<std::uint32_t>(c.pos() - 1), static_cast<std::uint32_t>(c.pos())};
    }
    expect_end(c);
    return item;
  }

 private:
  static void expect_end(const Cursor& c) {
    if (!c.at_end()) c.error("unexpected token");
  }

  // ---- attributes and visibility ---------------------------------------
  std::vector<AttributeDecl> outer_attributes(Cursor& c) {
    std::vector<AttributeDecl> attrs;
    while (c.punct('#') && c.group(Delimiter::Bracket, 1)) attrs.push_back(attribute(c, AttrStyle::Outer));
    return attrs;
  }

  AttributeDecl attribute(Cursor& c, AttrStyle style) {
    AttributeDecl attr;
    attr.style = style;
    const std::size_t begin = c.pos();
    c.bump(style == AttrStyle::Inner ? 2 : 1);
    // `#[$meta]` from a macro_rules expansion: the meta comes in an invisible
    // group.
    const Cursor brackets = c.inside();
    Cursor body = brackets.group(Delimiter::None) && brackets.peek(1) == nullptr ? brackets.inside() : brackets;
    attribute_body(body, attr);
    c.bump();
    attr.tokens = c.range_from(begin);
    return attr;
  }

  // What the brackets of an attribute hold: its path and its arguments.
  void attribute_body(Cursor& body, AttributeDecl& attr) {
    if (body.op("::")) {
      attr.leading_colon = true;
      body.bump(2);
    }
    while (true) {
      // `unsafe(...)` wraps a whole attribute.
      const bool unsafe_wrapper =
          attr.path.empty() && !attr.leading_colon && body.ident("unsafe") && body.group(Delimiter::Parenthesis, 1);
      if (!unsafe_wrapper) path_segment_name(body);
      attr.path.push_back(ident_at(tokens_, body.pos()));
      body.bump();
      if (unsafe_wrapper) {
        Cursor wrapped = body.inside();
        AttributeDecl inner;
        attribute_body(wrapped, inner);
        break;
      }
      if (!body.op("::")) break;
      body.bump(2);
    }
    if (body.at_end()) {
      attr.args = AttrArgs::Path;
    } else if (const Token* t = body.peek(); t->kind == TokenKind::Open && t->delimiter != Delimiter::None) {
      attr.args = AttrArgs::List;
      attr.list_delimiter = t->delimiter;
      const Cursor args = body.inside();
      attr.arguments =
          TokenRange{&tokens_, static_cast<std::uint32_t>(args.pos()), static_cast<std::uint32_t>(args.end())};
      body.bump();
      expect_end(body);
    } else if (body.punct('=')) {
      attr.args = AttrArgs::NameValue;
      body.bump();
      attr.arguments = expression(body);
      expect_end(body);
    } else {
      body.error("expected `(`, `[`, `{` or `=` after the attribute path");
    }
  }

  TokenRange visibility(Cursor& c) {
    const std::size_t begin = c.pos();
    // `$vis` from a macro_rules expansion comes in an invisible group, an
    // empty one when it matched nothing. Any other invisible group here is a
    // `$ty` and stays for the type.
    if (c.group(Delimiter::None)) {
      DepthGuard guard(depth_, c);
      Cursor in = c.inside();
      if (in.at_end() || (!visibility(in).empty() && in.at_end())) c.bump();
      return c.range_from(begin);
    }
    if (!c.ident("pub")) return c.range_from(begin);
    c.bump();
    if (c.group(Delimiter::Parenthesis)) {
      const Cursor in = c.inside();
      const bool single = in.peek(1) == nullptr;
      const bool restricted =
          (single && (in.ident("crate") || in.ident("self") || in.ident("super"))) || in.ident("in");
      if (restricted) {
        if (in.ident("in")) {
          Cursor path = in;
          path.bump();
          mod_path(path);
          expect_end(path);
        }
        c.bump();
      }
    }
    return c.range_from(begin);
  }

  void mod_path(Cursor& c) {
    if (c.op("::")) c.bump(2);
    while (true) {
      path_segment_name(c);
      c.bump();
      if (!c.op("::")) return;
      c.bump(2);
    }
  }

  Ident name(Cursor& c) { return ident_at(tokens_, name_index(c)); }

  // The identifier at the cursor must be a name: no keyword, unless raw.
  static void check_name(const Cursor& c) {
    if (!c.any_ident()) c.error("expected identifier");
    if (c.text() == "_") c.error("expected identifier, found reserved identifier `_`");
    if (is_keyword(c.text())) c.error(concat("expected identifier, found keyword `", c.text(), "`"));
  }

  // A lifetime or a label, `'name`, at the cursor: no keyword but `static`
  // may name it, unless raw.
  static void check_lifetime_name(const Cursor& c, std::string_view what = "lifetimes") {
    const std::string_view name = c.text(1);
    if (name != "static" && is_keyword(name)) c.error(concat(what, " cannot use keyword names"));
  }

  static void lifetime(Cursor& c, std::string_view what = "lifetimes") {
    check_lifetime_name(c, what);
    c.bump(2);
  }

  // A path segment may also be `self`, `Self`, `super` or `crate`.
  static void path_segment_name(const Cursor& c) {
    if (!c.any_ident() || !is_path_keyword(c.text())) check_name(c);
  }

  // ---- generics ----------------------------------------------------------
  GenericsDecl generics(Cursor& c) {
    GenericsDecl g;
    if (!c.punct('<')) return g;
    c.bump();
    while (!c.punct('>')) {
      GenericParam p = generic_param(c);
      if (c.punct(',')) {
        p.comma =
            copy_of(TokenRange{&tokens_, static_cast<std::uint32_t>(c.pos()), static_cast<std::uint32_t>(c.pos() + 1)});
        c.bump();
        g.params.push_back(std::move(p));
        continue;
      }
      g.params.push_back(std::move(p));
      if (!c.punct('>')) c.error("expected `,` or `>`");
    }
    c.bump();
    return g;
  }

  GenericParam generic_param(Cursor& c) {
    GenericParam p;
    const std::size_t attrs_begin = c.pos();
    outer_attributes(c);
    p.attrs = c.range_from(attrs_begin);
    if (c.lifetime()) {
      p.kind = GenericParamKind::Lifetime;
      check_lifetime_name(c);
      p.name = copy_of(take(c, 2));
      if (c.punct(':')) {
        c.bump();
        p.bounds = copy_of(lifetime_bounds(c));
      }
    } else if (c.ident("const")) {
      p.kind = GenericParamKind::Const;
      p.const_keyword = take(c, 1);
      p.name.append(ident_at(tokens_, name_index(c)));
      if (!c.punct(':')) c.error("expected `:`");
      c.bump();
      p.const_type = type(c).tokens;
      if (c.punct('=')) {
        c.bump();
        p.default_value = const_default(c);
      }
    } else if (c.any_ident()) {
      p.kind = GenericParamKind::Type;
      p.name.append(ident_at(tokens_, name_index(c)));
      if (c.punct(':')) {
        c.bump();
        p.bounds = copy_of(bounds(c));
      }
      if (c.punct('=')) {
        c.bump();
        p.default_value = type(c).tokens;
      }
    } else {
      c.error("expected generic parameter");
    }
    return p;
  }

  std::size_t name_index(Cursor& c) {
    check_name(c);
    const std::size_t i = c.pos();
    c.bump();
    return i;
  }

  TokenRange take(Cursor& c, std::size_t n) {
    const std::size_t begin = c.pos();
    c.bump(n);
    return c.range_from(begin);
  }

  TokenRange lifetime_bounds(Cursor& c) {
    const std::size_t begin = c.pos();
    while (c.lifetime()) {
      lifetime(c);
      if (!c.punct('+')) break;
      c.bump();
    }
    return c.range_from(begin);
  }

  std::optional<WhereClause> where_clause(Cursor& c) {
    if (!c.ident("where")) return std::nullopt;
    WhereClause w;
    w.keyword = take(c, 1);
    while (!c.at_end() && !c.group(Delimiter::Brace) && !c.punct(';')) {
      WherePredicate pred;
      const std::size_t begin = c.pos();
      if (c.lifetime()) {
        lifetime(c);
        if (!c.punct(':')) c.error("expected `:`");
        c.bump();
        lifetime_bounds(c);
      } else {
        if (c.ident("for")) higher_ranked(c);
        type(c);
        if (!c.punct(':')) c.error("expected `:`");
        c.bump();
        bounds(c);
      }
      pred.tokens = c.range_from(begin);
      const bool more = c.punct(',');
      if (more) pred.comma = copy_of(take(c, 1));
      w.predicates.push_back(std::move(pred));
      if (!more) break;
    }
    return w;
  }

  // `for<'a, 'b>`
  void higher_ranked(Cursor& c) {
    c.bump();
    if (!c.punct('<')) c.error("expected `<`");
    generics(c);
  }

  // ---- bounds --------------------------------------------------------------
  bool at_bound_start(const Cursor& c) const {
    if (c.lifetime() || c.punct('?') || c.punct('~') || c.op("::") || c.group(Delimiter::Parenthesis) ||
        c.group(Delimiter::Bracket) || c.group(Delimiter::None)) {
      return true;
    }
    return c.any_ident() && !c.ident("where");
  }

  TokenRange bounds(Cursor& c) {
    const std::size_t begin = c.pos();
    DepthGuard guard(depth_, c);
    while (at_bound_start(c)) {
      bound(c);
      if (!c.punct('+')) break;
      c.bump();
    }
    return c.range_from(begin);
  }

  void bound(Cursor& c) {
    if (c.lifetime()) return lifetime(c);
    if (c.group(Delimiter::None)) return c.bump();  // a `$bound:path` from a macro_rules expansion
    if (c.group(Delimiter::Parenthesis)) {
      DepthGuard guard(depth_, c);
      Cursor in = c.inside();
      bound(in);
      expect_end(in);
      return c.bump();
    }
    if (c.group(Delimiter::Bracket)) c.bump();  // `[const] Trait`
    if (c.punct('~')) {                         // `~const Trait`
      c.bump();
      if (!c.ident("const")) c.error("expected `const`");
    }
    if (c.ident("const") || c.ident("async")) c.bump();
    if (c.punct('?')) c.bump();
    if (c.ident("for")) higher_ranked(c);
    if (c.ident("use") && c.punct('<', 1)) {  // precise capturing: use<'a, T>
      c.bump();
      generic_arguments(c);
      return;
    }
    path(c, PathStyle::Type);
  }

  // ---- paths -------------------------------------------------------------
  enum class PathStyle { Type, Expr };

  // Returns the index of the first segment's identifier.
  std::size_t path(Cursor& c, PathStyle style) {
    if (c.op("::")) c.bump(2);
    if (!c.any_ident()) c.error("expected identifier");
    const std::size_t first = c.pos();
    while (true) {
      // A bare `dyn` is a type name still, as it was before it became a keyword.
      if (!(style == PathStyle::Type && c.ident("dyn"))) path_segment_name(c);
      c.bump();
      segment_arguments(c, style);
      if (c.op("::") && c.punct('<', 2)) {  // turbofish written in a type: `Vec::<u8>`
        c.bump(2);
        generic_arguments(c);
      }
      if (!c.op("::") || !c.any_ident(2)) break;
      c.bump(2);
    }
    return first;
  }

  void segment_arguments(Cursor& c, PathStyle style) {
    if (style == PathStyle::Expr) return;
    if (c.punct('<') && !c.op("<=")) {
      generic_arguments(c);
    } else if (c.group(Delimiter::Parenthesis)) {
      // Fn(A, B) -> C sugar
      Cursor in = c.inside();
      type_list(in);
      c.bump();
      if (c.op("->")) {
        c.bump(2);
        type(c, false);
      }
    }
  }

  void type_list(Cursor& c) {
    while (!c.at_end()) {
      type(c);
      if (c.at_end()) break;
      if (!c.punct(',')) c.error("expected `,`");
      c.bump();
    }
  }

  void generic_arguments(Cursor& c) {
    // An argument list can be parsed twice: generic_argument tries an
    // argument as a binding first, and a higher-ranked `for<...>` as
    // arguments first. Without the record of where each list ended, nested
    // lists would double the work at every level.
    const std::size_t begin = c.pos();
    if (begin < argument_list_end_.size() && argument_list_end_[begin] != 0) return c.seek(argument_list_end_[begin]);
    DepthGuard guard(depth_, c);
    c.bump();  // `<`
    while (!c.punct('>')) {
      generic_argument(c);
      if (c.punct(',')) {
        c.bump();
        continue;
      }
      if (!c.punct('>')) c.error("expected `,` or `>`");
    }
    c.bump();
    if (argument_list_end_.empty()) argument_list_end_.resize(tokens_.size());
    argument_list_end_[begin] = static_cast<std::uint32_t>(c.pos());
  }

  void generic_argument(Cursor& c) {
    if (c.lifetime()) return lifetime(c);
    if (at_const_argument(c)) {
      const_argument(c);
      return;
    }
    // Associated item bindings: `Item = T`, `Item: Bound`, `Item<'a> = T`.
    if (c.any_ident() && ((c.punct('=', 1) && !c.op("==")) || c.single_colon(1))) {
      c.bump();
      return binding_rest(c);
    }
    if (c.any_ident() && c.punct('<', 1)) {
      const std::size_t save = c.pos();
      c.bump();
      generic_arguments(c);
      if (c.punct('=') || c.single_colon()) return binding_rest(c);
      c.seek(save);
    }
    type(c);
  }

  void binding_rest(Cursor& c) {
    if (c.punct('=')) {
      c.bump();
      if (at_const_argument(c)) {
        const_argument(c);
      } else {
        type(c);
      }
    } else {
      c.bump();
      bounds(c);
    }
  }

  // `true` and `false` are identifiers to the token model but literals here.
  static bool at_literal(const Cursor& c, std::size_t ahead = 0) {
    return c.literal(ahead) || c.ident("true", ahead) || c.ident("false", ahead);
  }

  static bool at_const_argument(const Cursor& c) {
    return at_literal(c) || c.group(Delimiter::Brace) || (c.punct('-') && at_literal(c, 1));
  }

  // A const generic argument that cannot be read as a type: a literal, a
  // negated literal or a block. Any other expression needs the braces.
  TokenRange const_argument(Cursor& c) {
    const std::size_t begin = c.pos();
    if (c.group(Delimiter::Brace)) {
      block(c);
    } else if (at_literal(c)) {
      c.bump();
    } else if (c.punct('-') && at_literal(c, 1)) {
      c.bump(2);
    } else {
      c.error("expected a const argument");
    }
    return c.range_from(begin);
  }

  // A const parameter's default: a const argument or a single name.
  TokenRange const_default(Cursor& c) {
    if (at_const_argument(c)) return const_argument(c);
    const std::size_t begin = c.pos();
    check_name(c);
    c.bump();
    return c.range_from(begin);
  }

  // ---- types ---------------------------------------------------------------
  TypeDecl type(Cursor& c, bool allow_plus = true) {
    DepthGuard guard(depth_, c);
    TypeDecl ty;
    const std::size_t begin = c.pos();
    ty.form = type_body(c, allow_plus, ty);
    ty.tokens = c.range_from(begin);
    return ty;
  }

  TypeForm type_body(Cursor& c, bool allow_plus, TypeDecl& ty) {
    if (c.at_end()) c.error("expected type");
    if (c.group(Delimiter::Parenthesis)) return paren_or_tuple(c, allow_plus);
    if (c.group(Delimiter::Bracket)) return array_or_slice(c);
    if (c.group(Delimiter::None)) {
      c.bump();
      return TypeForm::Group;
    }
    if (c.punct('&')) {
      const bool double_ref = c.joint_punct('&') && c.punct('&', 1);
      c.bump(double_ref ? 2 : 1);
      if (c.lifetime()) lifetime(c);
      if (c.ident("mut")) c.bump();
      type(c, false);
      return TypeForm::Reference;
    }
    if (c.punct('*')) {
      c.bump();
      if (!c.ident("const") && !c.ident("mut")) c.error("expected `mut` or `const` keyword in raw pointer type");
      c.bump();
      type(c, false);
      return TypeForm::Pointer;
    }
    if (c.punct('!')) {
      c.bump();
      return TypeForm::Never;
    }
    if (c.punct('<')) return qualified_path(c, ty);
    if (c.ident("_")) {
      c.bump();
      return TypeForm::Infer;
    }
    if (c.ident("for")) {
      higher_ranked(c);
      if (c.ident("fn") || c.ident("unsafe") || c.ident("extern")) return fn_pointer(c);
      bounds(c);
      return TypeForm::TraitObject;
    }
    if (c.ident("fn") || c.ident("unsafe") || c.ident("extern")) return fn_pointer(c);
    if (c.ident("dyn") && at_bound_start_after(c, 1)) {
      c.bump();
      bounds_or_one(c, allow_plus);
      return TypeForm::TraitObject;
    }
    if (c.ident("impl")) {
      c.bump();
      if (!at_bound_start(c)) c.error("at least one trait must be specified");
      bounds_or_one(c, allow_plus);
      return TypeForm::ImplTrait;
    }
    if (c.punct('?')) {
      bounds(c);
      return TypeForm::TraitObject;
    }
    if (c.any_ident() || c.op("::")) {
      if (c.any_ident() && !c.ident("dyn") && !is_path_keyword(c.text()) && is_keyword(c.text())) {
        c.error(concat("expected type, found keyword `", c.text(), "`"));
      }
      const std::size_t first = path(c, PathStyle::Type);
      if (c.punct('!') &&
          (c.group(Delimiter::Parenthesis, 1) || c.group(Delimiter::Bracket, 1) || c.group(Delimiter::Brace, 1))) {
        c.bump(2);
        return TypeForm::Macro;
      }
      if (allow_plus && c.punct('+')) {
        c.bump();
        bounds(c);
        return TypeForm::TraitObject;
      }
      ty.first_segment = static_cast<std::uint32_t>(first);
      return TypeForm::Path;
    }
    c.error("expected type");
  }

  bool at_bound_start_after(const Cursor& c, std::size_t ahead) const {
    return c.lifetime(ahead) || c.punct('?', ahead) || c.any_ident(ahead) || c.punct(':', ahead) ||
           c.group(Delimiter::Parenthesis, ahead);
  }

  // Behind `&` a trait object takes one bound: `&dyn A + B` is not a type.
  void bounds_or_one(Cursor& c, bool allow_plus) {
    if (allow_plus) {
      bounds(c);
      return;
    }
    DepthGuard guard(depth_, c);
    bound(c);
  }

  TypeForm paren_or_tuple(Cursor& c, bool allow_plus) {
    Cursor in = c.inside();
    c.bump();
    if (in.at_end()) return TypeForm::Tuple;
    std::size_t count = 0;
    bool trailing_comma = false;
    while (!in.at_end()) {
      type(in);
      ++count;
      trailing_comma = false;
      if (in.at_end()) break;
      if (!in.punct(',')) in.error("expected `,`");
      in.bump();
      trailing_comma = true;
    }
    if (count == 1 && !trailing_comma) {
      // `(Trait) + Send` is a trait object.
      if (allow_plus && c.punct('+')) {
        c.bump();
        bounds(c);
        return TypeForm::TraitObject;
      }
      return TypeForm::Paren;
    }
    return TypeForm::Tuple;
  }

  TypeForm array_or_slice(Cursor& c) {
    Cursor in = c.inside();
    c.bump();
    type(in);
    if (in.at_end()) return TypeForm::Slice;
    if (!in.punct(';')) in.error("expected `;` or `]`");
    in.bump();
    expression(in);
    expect_end(in);
    return TypeForm::Array;
  }

  // `<T as Tr>::X` or `<T>::X`. Its path starts at the trait, `Tr::X`, or
  // after the angle brackets, `X`: that segment is the first one.
  TypeForm qualified_path(Cursor& c, TypeDecl& ty, PathStyle rest_style = PathStyle::Type) {
    c.bump();  // `<`
    type(c);
    std::optional<std::size_t> first;
    if (c.ident("as")) {
      c.bump();
      first = path(c, PathStyle::Type);
    }
    if (!c.punct('>')) c.error("expected `>`");
    c.bump();
    if (!c.op("::")) c.error("expected `::`");
    c.bump(2);
    const std::size_t rest = path(c, rest_style);
    ty.first_segment = static_cast<std::uint32_t>(first.value_or(rest));
    return TypeForm::Path;
  }

  TypeForm fn_pointer(Cursor& c) {
    if (c.ident("unsafe")) c.bump();
    if (c.ident("extern")) {
      c.bump();
      if (c.literal()) c.bump();
    }
    if (!c.ident("fn")) c.error("expected `fn`");
    c.bump();
    if (!c.group(Delimiter::Parenthesis)) c.error("expected `(`");
    Cursor in = c.inside();
    c.bump();
    while (!in.at_end()) {
      outer_attributes(in);
      if (in.op("...")) {
        in.bump(3);
        break;
      }
      // Named arguments: `fn(x: u8)`, `fn(_: u8)`.
      if (in.any_ident() && in.punct(':') && !in.joint_punct(':')) in.bump(2);
      if (in.any_ident() && in.punct(':', 1) && !in.joint_punct(':', 1)) in.bump(2);
      type(in);
      if (in.at_end()) break;
      if (!in.punct(',')) in.error("expected `,`");
      in.bump();
    }
    if (c.op("->")) {
      c.bump(2);
      type(c, false);
    }
    return TypeForm::FnPointer;
  }

  // ---- expressions ---------------------------------------------------------
  // Expressions are read for their extent and validity only: no tree is
  // built, so precedence matters just where the grammar forbids a form, as
  // in chained comparisons, ranges of ranges and struct literals in
  // conditions.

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

  static BinaryOperator binary_operator(const Cursor& c) {
    if (c.ident("as")) return {1, kCast, false};
    const Token* t = c.peek();
    if (t == nullptr || t->kind != TokenKind::Punct || c.op("=>") || c.op("->")) return {};
    struct Entry {
      std::string_view op;
      int precedence;
    };
    // Longest first, so that `<<=` is not read as `<`.
    static constexpr Entry kOperators[] = {
        {"<<=", kAssign}, {">>=", kAssign}, {"...", kRange},  {"..=", kRange},  {"..", kRange},   {"&&", kAnd},
        {"||", kOr},      {"==", kCompare}, {"!=", kCompare}, {"<=", kCompare}, {">=", kCompare}, {"<<", kShift},
        {">>", kShift},   {"+=", kAssign},  {"-=", kAssign},  {"*=", kAssign},  {"/=", kAssign},  {"%=", kAssign},
        {"^=", kAssign},  {"&=", kAssign},  {"|=", kAssign},  {"=", kAssign},   {"<", kCompare},  {">", kCompare},
        {"+", kSum},      {"-", kSum},      {"*", kProduct},  {"/", kProduct},  {"%", kProduct},  {"^", kBitXor},
        {"&", kBitAnd},   {"|", kBitOr},
    };
    const char first = c.text()[0];
    for (const Entry& e : kOperators) {
      if (e.op[0] == first && c.op(e.op)) return {e.op.size(), e.precedence, e.precedence == kAssign};
    }
    return {};
  }

  // Whether the token at the cursor can start an expression.
  static bool can_begin_expression(const Cursor& c) {
    const Token* t = c.peek();
    if (t == nullptr) return false;
    switch (t->kind) {
      case TokenKind::Literal:
      case TokenKind::Open: return true;
      case TokenKind::Close: return false;
      case TokenKind::Ident: return !is_keyword(c.text()) || expression_keyword(c.text());
      case TokenKind::Punct: break;
    }
    if (c.op("..") || c.op("::") || c.lifetime()) return true;
    for (const char ch : std::string_view("!-*&|<#")) {
      if (c.punct(ch)) return true;
    }
    return false;
  }

  static bool expression_keyword(std::string_view t) {
    for (const std::string_view k :
         {"async",  "become", "box",  "break", "const",  "continue", "crate",  "do",   "false",
          "for",    "if",     "let",  "loop",  "match",  "move",     "return", "self", "Self",
          "static", "super",  "true", "try",   "unsafe", "while",    "yield"}) {
      if (t == k) return true;
    }
    return false;
  }

  // One whole expression at the cursor; what follows it is the caller's.
  TokenRange expression(Cursor& c) {
    const std::size_t begin = c.pos();
    if (c.at_end()) c.error("expected an expression");
    expression_at(c, kAssign, false);
    return c.range_from(begin);
  }

  // An expression whose binary operators bind at least as tightly as `min`.
  // `no_struct`: `Path {` does not open a struct literal, as in a condition.
  void expression_at(Cursor& c, int min, bool no_struct) {
    DepthGuard guard(depth_, c);
    if (c.op("..")) return range_rest(c, no_struct);
    unary(c, no_struct);
    binary_rest(c, min, no_struct);
  }

  void binary_rest(Cursor& c, int min, bool no_struct) {
    while (true) {
      if (c.op("<-")) c.error("unexpected token: `<-`");
      const BinaryOperator op = binary_operator(c);
      if (op.length == 0 || op.precedence < min) return;
      if (op.precedence == kCast) {
        c.bump();
        type(c, false);
        continue;
      }
      // Nothing binds to a range from the outside: `a..b..c` and `a.. + 1`
      // are no expressions.
      if (op.precedence == kRange) return range_rest(c, no_struct);
      c.bump(op.length);
      expression_at(c, op.right_associative ? op.precedence : op.precedence + 1, no_struct);
      if (op.precedence == kCompare && binary_operator(c).precedence == kCompare) {
        c.error("comparison operators cannot be chained");
      }
    }
  }

  // `..` or `..=` at the cursor, and the end of the range if there is one.
  void range_rest(Cursor& c, bool no_struct) {
    if (c.op("...")) c.error("unexpected token: `...`");
    const bool inclusive = c.op("..=");
    c.bump(inclusive ? 3 : 2);
    if (can_begin_expression(c) && !(no_struct && c.group(Delimiter::Brace))) {
      expression_at(c, kRange + 1, no_struct);
    } else if (inclusive) {
      c.error("inclusive range with no end");
    }
  }

  void unary(Cursor& c, bool no_struct) {
    outer_attributes(c);
    if (c.punct('-') || c.punct('!') || c.punct('*') || c.punct('&')) {
      if (c.punct('&')) {
        c.bump(c.op("&&") ? 2 : 1);
        if (c.ident("raw") && (c.ident("const", 1) || c.ident("mut", 1))) {
          c.bump(2);
        } else if (c.ident("mut")) {
          c.bump();
        }
      } else {
        c.bump();
      }
      DepthGuard guard(depth_, c);
      return unary(c, no_struct);
    }
    primary(c, no_struct);
    postfix_rest(c);
  }

  // Calls, indexing, fields, method calls, `.await` and `?`.
  void postfix_rest(Cursor& c) {
    while (true) {
      if (c.punct('?')) {
        c.bump();
      } else if (c.group(Delimiter::Parenthesis)) {
        Cursor in = c.inside();
        c.bump();
        expression_list(in);
      } else if (c.group(Delimiter::Bracket)) {
        Cursor in = c.inside();
        c.bump();
        expression(in);
        expect_end(in);
      } else if (c.punct('.') && !c.op("..")) {
        c.bump();
        member(c);
      } else {
        return;
      }
    }
  }

  // What follows a `.`: a field, a tuple index, a method or `await`.
  void member(Cursor& c) {
    if (c.ident("await")) return c.bump();
    if (c.literal()) {
      // `t.0`, and `t.0.1`, which the lexer reads as one float. A number
      // with a suffix is no index.
      const std::string_view index = c.text();
      const bool hex = index.starts_with("0x");
      const bool number =
          index[0] >= '0' && index[0] <= '9' &&
          index.find_first_not_of(hex ? "0123456789abcdefABCDEF_x" : "0123456789_.eE+-") == std::string_view::npos;
      if (!number) c.error(concat("unexpected token: `", index, "`"));
      return c.bump();
    }
    check_name(c);
    c.bump();
    if (c.op("::") && c.punct('<', 2)) {
      c.bump(2);
      generic_arguments(c);
      if (!c.group(Delimiter::Parenthesis)) c.error("field expressions cannot have generic arguments");
    }
  }

  // Comma-separated expressions filling the rest of a group, a trailing
  // comma allowed.
  void expression_list(Cursor& c) {
    while (!c.at_end()) {
      expression(c);
      if (c.at_end()) return;
      if (!c.punct(',')) c.error("expected `,`");
      c.bump();
    }
  }

  // An operand. Returns whether it is block-like (a block, `if`, `match`, a
  // loop, or a macro call in braces), which ends a statement or a match arm
  // without a `;` or `,`.
  bool primary(Cursor& c, bool no_struct) {
    const Token* t = c.peek();
    if (t == nullptr) c.error("expected an expression");
    switch (t->kind) {
      case TokenKind::Literal: c.bump(); return false;
      case TokenKind::Open: return group_expression(c);
      case TokenKind::Close: break;
      case TokenKind::Punct:
        if (c.lifetime()) return labeled(c);
        if (c.punct('|')) {
          closure(c, no_struct);
          return false;
        }
        if (c.punct('<') || c.op("::")) return path_expression(c, no_struct);
        break;
      case TokenKind::Ident: return keyword_or_path_expression(c, no_struct);
    }
    c.error("expected an expression");
  }

  bool group_expression(Cursor& c) {
    const Delimiter d = c.peek()->delimiter;
    if (d == Delimiter::None) {  // an `$e:expr` from a macro_rules expansion
      c.bump();
      return false;
    }
    if (d == Delimiter::Brace) {
      block(c);
      return true;
    }
    Cursor in = c.inside();
    c.bump();
    if (d == Delimiter::Parenthesis || in.at_end()) {
      expression_list(in);
      return false;
    }
    expression(in);  // `[a, b]` or `[a; n]`
    if (in.punct(';')) {
      in.bump();
      expression(in);
      expect_end(in);
    } else if (!in.at_end()) {
      if (!in.punct(',')) in.error("expected `,`");
      in.bump();
      expression_list(in);
    }
    return false;
  }

  bool keyword_or_path_expression(Cursor& c, bool no_struct) {
    const std::string_view t = c.text();
    if (t == "true" || t == "false" || t == "_") {
      c.bump();
      return false;
    }
    if (t == "if") return if_expression(c);
    if (t == "match") return match_expression(c);
    if (t == "loop" || t == "while" || t == "for") {
      if (t == "for" && c.punct('<', 1)) {  // `for<'a> |x: &'a u8| ...`
        closure(c, no_struct);
        return false;
      }
      loop_expression(c);
      return true;
    }
    if ((t == "unsafe" || t == "const" || t == "try") && c.group(Delimiter::Brace, 1)) {
      c.bump();
      block(c);
      return true;
    }
    if (t == "async") {
      const std::size_t after = c.ident("move", 1) ? 2 : 1;
      if (c.group(Delimiter::Brace, after)) {
        c.bump(after);
        block(c);
        return false;
      }
    }
    if (t == "async" || t == "move" || t == "static") {
      closure(c, no_struct);
      return false;
    }
    if (t == "break" || t == "continue" || t == "return" || t == "yield" || t == "become") {
      c.bump();
      if (t != "return" && t != "yield" && t != "become" && c.lifetime()) lifetime(c, "labels");
      const bool value = t != "continue" && can_begin_expression(c) && !(no_struct && c.group(Delimiter::Brace));
      if (value || t == "become") expression_at(c, kAssign, no_struct);
      return false;
    }
    if (t == "let") c.error("expected expression, found `let` statement");
    if (t == "box") c.error("`box_syntax` has been removed");
    if (is_keyword(t) && !is_path_keyword(t)) c.error(concat("expected expression, found keyword `", t, "`"));
    return path_expression(c, no_struct);
  }

  // A path, a macro call, or a struct literal. Returns whether it was a
  // macro call in braces.
  bool path_expression(Cursor& c, bool no_struct) {
    if (c.punct('<')) {
      TypeDecl ignored;
      qualified_path(c, ignored, PathStyle::Expr);
    } else {
      path(c, PathStyle::Expr);
    }
    if (c.punct('!') && !c.op("!=")) {
      c.bump();
      if (!c.group(Delimiter::Parenthesis) && !c.group(Delimiter::Bracket) && !c.group(Delimiter::Brace)) {
        c.error("expected one of `(`, `[` or `{`");
      }
      const bool braces = c.group(Delimiter::Brace);
      c.bump();
      return braces;
    }
    if (!no_struct && c.group(Delimiter::Brace)) struct_literal_fields(c);
    return false;
  }

  // `{ a, b: 1, 0: x, ..base }`
  void struct_literal_fields(Cursor& c) {
    Cursor in = c.inside();
    c.bump();
    while (!in.at_end()) {
      outer_attributes(in);
      if (in.op("..")) {
        in.bump(2);
        if (!in.at_end()) expression(in);
        if (in.punct(',')) in.error("cannot use a comma after the base struct");
        return expect_end(in);
      }
      const bool numbered = in.literal();
      if (numbered) {
        in.bump();
      } else {
        name(in);
      }
      if (numbered || in.single_colon()) {
        if (!in.single_colon()) in.error("expected `:`");
        in.bump();
        expression(in);
      }
      if (in.at_end()) return;
      if (!in.punct(',')) in.error("expected `,`");
      in.bump();
    }
  }

  // `'label: loop`, `while`, `for` or a block.
  bool labeled(Cursor& c) {
    lifetime(c, "labels");
    const bool labelable =
        c.group(Delimiter::Brace, 1) || c.ident("loop", 1) || c.ident("while", 1) || c.ident("for", 1);
    if (!c.single_colon() || !labelable) c.error("expected `while`, `for`, `loop` or `{` after a label");
    c.bump();
    if (c.group(Delimiter::Brace)) {
      block(c);
    } else {
      loop_expression(c);
    }
    return true;
  }

  // `if`, with its `else if` chain read in a loop rather than by recursion.
  bool if_expression(Cursor& c) {
    while (true) {
      c.bump();  // `if`
      condition(c);
      block(c);
      if (!c.ident("else")) return true;
      c.bump();
      if (!c.ident("if")) {
        block(c);
        return true;
      }
    }
  }

  // The condition of `if` or `while`: an expression, or one `let` (edition
  // 2021 has no chains of them).
  void condition(Cursor& c) {
    if (!c.ident("let")) return expression_at(c, kAssign, true);
    c.bump();
    pattern(c);
    if (!c.punct('=') || c.op("==")) c.error("expected `=`");
    c.bump();
    expression_at(c, kCompare, true);
    if (c.op("&&")) c.error("let chains are only allowed in Rust 2024 or later");
    if (c.op("||")) c.error("`||` operators are not supported in let chain conditions");
  }

  void loop_expression(Cursor& c) {
    if (c.ident("while")) {
      c.bump();
      condition(c);
    } else if (c.ident("for")) {
      c.bump();
      pattern(c);
      if (!c.ident("in")) c.error("expected `in`");
      c.bump();
      expression_at(c, kAssign, true);
    } else {
      c.bump();  // `loop`
    }
    block(c);
  }

  bool match_expression(Cursor& c) {
    c.bump();
    expression_at(c, kAssign, true);
    if (!c.group(Delimiter::Brace)) c.error("expected `{`");
    Cursor in = c.inside();
    c.bump();
    inner_attributes(in);
    while (!in.at_end()) {
      outer_attributes(in);
      pattern(in);
      const bool guard = in.ident("if");
      if (guard) {
        in.bump();
        expression(in);
      }
      if (!in.op("=>")) {
        // An arm without a body parses (`Some(!)` needs none); the compiler
        // rejects the others after expansion.
        if (in.at_end()) break;
        if (!guard || !in.punct(',')) in.error("expected `=>`");
        in.bump();
        continue;
      }
      in.bump(2);
      const bool block_like = statement_expression(in, false);
      if (in.at_end()) break;
      if (in.punct(',')) {
        in.bump();
      } else if (!block_like) {
        in.error("expected `,` following `match` arm");
      }
    }
    return true;
  }

  // `|a, (b, c): (u8, u8)| body`, `move || body`, `|x| -> T { ... }`, with
  // `for<...>`, `static`, `async` and `move` in front as written.
  void closure(Cursor& c, bool no_struct) {
    if (c.ident("for")) higher_ranked(c);
    for (const std::string_view qualifier : {"static", "async", "move"}) {
      if (c.ident(qualifier)) c.bump();
    }
    if (c.op("||")) {
      c.bump(2);
    } else {
      if (!c.punct('|')) c.error("expected one of `|` or `||`");
      c.bump();
      while (!c.punct('|')) {
        outer_attributes(c);
        pattern_no_alternatives(c);
        if (c.single_colon()) {
          c.bump();
          type(c);
        }
        if (c.punct(',')) {
          c.bump();
        } else if (!c.punct('|')) {
          c.error("expected `,` or `|`");
        }
      }
      c.bump();
    }
    if (c.op("->")) {
      c.bump(2);
      type(c, false);
      return block(c);
    }
    expression_at(c, kAssign, no_struct);
  }

  // ---- blocks and statements -------------------------------------------------
  void inner_attributes(Cursor& c) {
    while (c.punct('#') && c.punct('!', 1) && c.group(Delimiter::Bracket, 2)) attribute(c, AttrStyle::Inner);
  }

  void block(Cursor& c) {
    if (!c.group(Delimiter::Brace)) c.error("expected `{`");
    DepthGuard guard(depth_, c);
    Cursor in = c.inside();
    c.bump();
    inner_attributes(in);
    while (!in.at_end()) statement(in);
  }

  void statement(Cursor& c) {
    if (c.punct(';')) return c.bump();
    if (!outer_attributes(c).empty() && c.at_end()) c.error("expected statement after outer attribute");
    if (c.ident("let")) return let_statement(c);
    if (at_nested_item(c)) return nested_item(c);
    if (statement_expression(c, true) || c.at_end()) return;
    if (!c.punct(';')) c.error("expected `;`");
    c.bump();
  }

  // An expression where a statement or a match arm's body stands: one that
  // starts block-like ends there, unless a method call, a field or `?`
  // follows. A macro call in braces is block-like as a statement only.
  // Returns whether it ended block-like.
  bool statement_expression(Cursor& c, bool statement) {
    if (c.op("..") || c.punct('-') || c.punct('!') || c.punct('*') || c.punct('&') || c.punct('#')) {
      expression_at(c, kAssign, false);
      return false;
    }
    const bool path =
        c.punct('<') || c.op("::") || (c.any_ident() && (is_path_keyword(c.text()) || !is_keyword(c.text())));
    DepthGuard guard(depth_, c);
    const bool block_like = primary(c, false) && (statement || !path);
    if (block_like && !c.punct('?') && !(c.punct('.') && !c.op(".."))) return true;
    postfix_rest(c);
    binary_rest(c, kAssign, false);
    return false;
  }

  void let_statement(Cursor& c) {
    c.bump();
    pattern_no_alternatives(c);
    if (c.punct('|') && !c.op("||")) c.error("`let` bindings require top-level or-patterns in parentheses");
    if (c.single_colon()) {
      c.bump();
      type(c);
    }
    if (c.punct('=') && !c.op("==")) {
      c.bump();
      expression(c);
      if (c.ident("else")) {
        c.bump();
        block(c);
      }
    }
    if (!c.punct(';')) c.error("expected `;`");
    c.bump();
  }

  static bool at_nested_item(const Cursor& c) {
    if (c.ident("pub")) return true;
    for (const std::string_view keyword : {"fn", "struct", "enum", "trait", "impl", "mod", "use", "type", "extern"}) {
      if (c.ident(keyword)) return true;
    }
    if (c.ident("union")) return c.any_ident(1);
    if (c.ident("auto")) return c.ident("trait", 1);
    if (c.ident("macro_rules")) return c.punct('!', 1) && c.any_ident(2);
    if (c.ident("static")) return c.any_ident(1) && !c.ident("move", 1) && !c.ident("async", 1);
    if (c.ident("const") || c.ident("unsafe")) return !c.group(Delimiter::Brace, 1);
    if (c.ident("async")) return c.ident("fn", 1) || c.ident("unsafe", 1);
    return false;
  }

  // ---- items inside blocks and their bodies ----------------------------------
  enum class ItemPlace : std::uint8_t { Module, Trait, Impl, Extern };

  // An item where a statement stands, its outer attributes read.
  void nested_item(Cursor& c) { item_after_attributes(c, ItemPlace::Module); }

  void item_after_attributes(Cursor& c, ItemPlace place) {
    const std::size_t begin = c.pos();
    visibility(c);
    if (place == ItemPlace::Module && (c.ident("struct") || c.ident("enum") || (c.ident("union") && c.any_ident(1)))) {
      c.seek(begin);
      item_at(c);
      return;
    }
    if (place == ItemPlace::Impl && c.ident("default") && !c.punct('!', 1)) c.bump();
    if (c.ident("use")) return use_declaration(c);
    if (c.ident("type")) return type_alias(c);
    if (c.ident("mod")) {
      c.bump();
      name(c);
      if (c.punct(';')) return c.bump();
      return item_list(c, ItemPlace::Module);
    }
    if (c.ident("extern") && c.ident("crate", 1)) return extern_crate(c);
    if (c.ident("macro_rules") && c.punct('!', 1)) {
      c.bump(2);
      name(c);
      return macro_body(c);
    }
    if (c.ident("const") && !qualifier_or_fn(c, 1)) return const_or_static(c);
    // Qualifiers of functions, traits, impls and extern blocks, in their
    // order.
    for (const std::string_view qualifier : {"const", "async", "unsafe", "safe", "auto", "extern"}) {
      if (!c.ident(qualifier) || !qualifier_or_fn(c, 0)) continue;
      c.bump();
      if (qualifier == "extern" && c.literal()) c.bump();  // the ABI
    }
    if (c.ident("static")) return const_or_static(c);
    if (c.ident("fn")) return function(c);
    if (c.ident("trait")) return trait_item(c);
    if (c.ident("impl")) return impl_item(c);
    if (c.group(Delimiter::Brace)) return item_list(c, ItemPlace::Extern);
    if (c.any_ident() || c.op("::")) {  // a macro call
      path(c, PathStyle::Expr);
      if (!c.punct('!')) c.error("expected `!`");
      c.bump();
      return macro_body(c);
    }
    c.error("expected item");
  }

  static bool qualifier_or_fn(const Cursor& c, std::size_t ahead) {
    for (const std::string_view keyword : {"const", "async", "unsafe", "extern", "fn"}) {
      if (c.ident(keyword, ahead)) return true;
    }
    return (c.ident("safe", ahead) && (c.ident("fn", ahead + 1) || c.ident("static", ahead + 1))) ||
           (c.ident("auto", ahead) && c.ident("trait", ahead + 1));
  }

  // The delimited body of a macro call or `macro_rules!` item: braces, or
  // another group and a `;`.
  static void macro_body(Cursor& c) {
    if (!c.group(Delimiter::Parenthesis) && !c.group(Delimiter::Bracket) && !c.group(Delimiter::Brace)) {
      c.error("expected one of `(`, `[` or `{`");
    }
    const bool braces = c.group(Delimiter::Brace);
    c.bump();
    if (!braces) expect_semicolon(c);
  }

  static void expect_semicolon(Cursor& c) {
    if (!c.punct(';')) c.error("expected `;`");
    c.bump();
  }

  // The braced items of a module, trait, impl or extern block.
  void item_list(Cursor& c, ItemPlace place) {
    if (!c.group(Delimiter::Brace)) c.error("expected `{`");
    DepthGuard guard(depth_, c);
    Cursor in = c.inside();
    c.bump();
    inner_attributes(in);
    while (!in.at_end()) {
      outer_attributes(in);
      item_after_attributes(in, place);
    }
  }

  void use_declaration(Cursor& c) {
    c.bump();
    use_tree(c);
    expect_semicolon(c);
  }

  // `a::b`, `a::b as c`, `a::*`, `a::{b, c::d}`, `::{...}`
  void use_tree(Cursor& c) {
    DepthGuard guard(depth_, c);
    if (c.op("::")) c.bump(2);
    while (!c.punct('*') && !c.group(Delimiter::Brace)) {
      path_segment_name(c);
      c.bump();
      if (!c.op("::")) {
        if (!c.ident("as")) return;
        c.bump();
        if (c.ident("_")) return c.bump();
        name(c);
        return;
      }
      c.bump(2);
    }
    if (c.punct('*')) return c.bump();
    Cursor in = c.inside();
    c.bump();
    while (!in.at_end()) {
      use_tree(in);
      if (in.at_end()) return;
      if (!in.punct(',')) in.error("expected `,`");
      in.bump();
    }
  }

  void type_alias(Cursor& c) {
    c.bump();
    name(c);
    generics(c);
    if (c.single_colon()) {
      c.bump();
      bounds(c);
    }
    where_clause(c);
    if (c.punct('=')) {
      c.bump();
      type(c);
    }
    where_clause(c);
    expect_semicolon(c);
  }

  void extern_crate(Cursor& c) {
    c.bump(2);
    path_segment_name(c);  // `self` too
    c.bump();
    if (c.ident("as")) {
      c.bump();
      if (c.ident("_")) {
        c.bump();
      } else {
        name(c);
      }
    }
    expect_semicolon(c);
  }

  // `const X: T = e;`, `const _: T = e;`, `static mut X: T = e;`, the value
  // left out in traits and extern blocks.
  void const_or_static(Cursor& c) {
    const bool is_static = c.ident("static");
    c.bump();
    if (is_static && c.ident("mut")) c.bump();
    if (!is_static && c.ident("_")) {
      c.bump();
    } else {
      name(c);
    }
    if (!c.single_colon()) c.error("missing type for item");
    c.bump();
    type(c);
    if (c.punct('=')) {
      c.bump();
      expression(c);
    }
    expect_semicolon(c);
  }

  void function(Cursor& c) {
    c.bump();  // `fn`
    name(c);
    generics(c);
    if (!c.group(Delimiter::Parenthesis)) c.error("expected `(`");
    Cursor in = c.inside();
    c.bump();
    for (bool first = true; !in.at_end(); first = false) {
      outer_attributes(in);
      if (in.op("...")) {
        in.bump(3);  // C variadics
      } else if (!first || !self_parameter(in)) {
        pattern_no_alternatives(in);
        if (!in.single_colon()) in.error("expected `:`");
        in.bump();
        type(in);
      }
      if (in.at_end()) break;
      if (!in.punct(',')) in.error("expected `,`");
      in.bump();
    }
    if (c.op("->")) {
      c.bump(2);
      type(c);
    }
    where_clause(c);
    if (c.punct(';')) return c.bump();
    block(c);
  }

  // `self`, `mut self`, `&self`, `&'a mut self`, `self: Box<Self>`: read
  // when the parameter is one. Only a `self` by value may have a type.
  bool self_parameter(Cursor& c) {
    std::size_t k = 0;
    if (c.punct('&')) k = c.lifetime(1) ? 3 : 1;
    if (c.ident("mut", k)) ++k;
    const bool path = c.punct(':', k + 1) && !c.single_colon(k + 1);  // `self::X`
    if (!c.ident("self", k) || path) return false;
    const bool reference = c.punct('&');
    c.bump(k + 1);
    if (!reference && c.single_colon()) {
      c.bump();
      type(c);
    }
    return true;
  }

  void trait_item(Cursor& c) {
    c.bump();
    name(c);
    generics(c);
    if (c.single_colon()) {
      c.bump();
      bounds(c);
    }
    if (c.punct('=')) {  // a trait alias
      c.bump();
      bounds(c);
      where_clause(c);
      return expect_semicolon(c);
    }
    where_clause(c);
    item_list(c, ItemPlace::Trait);
  }

  // `impl<T> Type`, `impl<T> Trait for Type`, `impl !Trait for Type`
  void impl_item(Cursor& c) {
    c.bump();
    if (c.punct('<')) generics(c);
    if (c.ident("const")) c.bump();
    const bool negative = c.punct('!');
    if (negative) c.bump();
    const TypeDecl first = type(c);
    if (c.ident("for")) {
      if (first.form != TypeForm::Path) c.error("expected a trait, found type");
      c.bump();
      type(c);
    } else if (negative) {
      c.error("inherent impls cannot be negative");
    }
    where_clause(c);
    item_list(c, ItemPlace::Impl);
  }

  // ---- patterns --------------------------------------------------------------
  // A pattern with alternatives, `A | B`, and an optional leading `|`.
  void pattern(Cursor& c) {
    if (c.punct('|') && !c.op("||")) c.bump();
    while (true) {
      pattern_no_alternatives(c);
      if (!c.punct('|') || c.op("||")) return;
      c.bump();
    }
  }

  void pattern_no_alternatives(Cursor& c) {
    DepthGuard guard(depth_, c);
    if (c.at_end()) c.error("expected pattern");
    // `!` is the never pattern.
    if (c.group(Delimiter::None) || c.ident("_") || (c.punct('!') && !c.op("!="))) return c.bump();
    if (c.op("..")) return range_pattern_rest(c);  // `..`, `..=X`
    if (c.punct('&')) {
      c.bump(c.op("&&") ? 2 : 1);
      if (c.ident("mut")) c.bump();
      return pattern_no_alternatives(c);
    }
    if (c.ident("box")) {
      c.bump();
      return pattern_no_alternatives(c);
    }
    if (c.group(Delimiter::Parenthesis) || c.group(Delimiter::Bracket)) return pattern_list(c);
    if (c.ident("ref") || c.ident("mut")) {
      if (c.ident("ref")) c.bump();
      if (c.ident("mut")) c.bump();
      name(c);
      if (c.punct('@')) {
        c.bump();
        pattern_no_alternatives(c);
      }
      return;
    }
    if (at_literal(c) || (c.punct('-') && at_literal(c, 1))) {
      c.bump(c.punct('-') ? 2 : 1);
      if (c.op("..")) range_pattern_rest(c);
      return;
    }
    if (c.ident("const") && c.group(Delimiter::Brace, 1)) c.error("const blocks cannot be used as patterns");
    path_pattern(c);
  }

  // A binding `x @ p`, a constant, a range bound, or a path with a tuple
  // struct or struct pattern, or a macro call.
  void path_pattern(Cursor& c) {
    if (c.punct('<')) {
      TypeDecl ignored;
      qualified_path(c, ignored, PathStyle::Expr);
    } else {
      if (!c.any_ident() && !c.op("::")) c.error("expected pattern");
      path(c, PathStyle::Expr);
    }
    if (c.punct('@')) {
      c.bump();
      return pattern_no_alternatives(c);
    }
    if (c.punct('!') && !c.op("!=")) {
      c.bump();
      if (!c.group(Delimiter::Parenthesis) && !c.group(Delimiter::Bracket) && !c.group(Delimiter::Brace)) {
        c.error("expected one of `(`, `[` or `{`");
      }
      return c.bump();
    }
    if (c.group(Delimiter::Parenthesis)) return pattern_list(c);
    if (c.group(Delimiter::Brace)) return struct_pattern_fields(c);
    if (c.op("..")) range_pattern_rest(c);
  }

  // `..`, `..=` or `...` after a range's start (or without one), and its end.
  void range_pattern_rest(Cursor& c) {
    const bool inclusive = c.op("..=") || c.op("...");
    c.bump(inclusive ? 3 : 2);
    const bool end = at_literal(c) || (c.punct('-') && at_literal(c, 1)) || c.punct('<') || c.op("::") ||
                     (c.any_ident() && (!is_keyword(c.text()) || is_path_keyword(c.text())));
    if (!end) {
      if (inclusive) c.error("inclusive range with no end");
      return;
    }
    if (c.punct('-') || at_literal(c)) return c.bump(c.punct('-') ? 2 : 1);
    if (c.punct('<')) {
      TypeDecl ignored;
      qualified_path(c, ignored, PathStyle::Expr);
      return;
    }
    path(c, PathStyle::Expr);
  }

  // The group at the cursor as a comma-separated list of patterns: a tuple,
  // a slice or a tuple struct's fields.
  void pattern_list(Cursor& c) {
    Cursor in = c.inside();
    c.bump();
    while (!in.at_end()) {
      pattern(in);
      if (in.at_end()) return;
      if (!in.punct(',')) in.error("expected `,`");
      in.bump();
    }
  }

  // `{ a, ref mut b, c: p, 0: q, .. }`
  void struct_pattern_fields(Cursor& c) {
    Cursor in = c.inside();
    c.bump();
    while (!in.at_end()) {
      outer_attributes(in);
      if (in.op("..")) {
        in.bump(2);
        return expect_end(in);
      }
      if (in.literal() || (in.any_ident() && in.single_colon(1))) {
        in.bump();
        if (!in.single_colon()) in.error("expected `:`");
        in.bump();
        pattern(in);
      } else {
        if (in.ident("box")) in.bump();
        if (in.ident("ref")) in.bump();
        if (in.ident("mut")) in.bump();
        name(in);
      }
      if (in.at_end()) return;
      if (!in.punct(',')) in.error("expected `,`");
      in.bump();
    }
  }

  // ---- bodies --------------------------------------------------------------
  FieldSet struct_body(Cursor& c, GenericsDecl& g) {
    g.where_clause = where_clause(c);
    if (c.group(Delimiter::Brace)) return named_fields(c);
    if (c.punct(';')) {
      c.bump();
      return FieldSet{};
    }
    if (c.group(Delimiter::Parenthesis) && !g.where_clause) {
      FieldSet fields = unnamed_fields(c);
      g.where_clause = where_clause(c);
      if (!c.punct(';')) c.error("expected `;`");
      c.bump();
      return fields;
    }
    c.error(g.where_clause ? "expected `{` or `;`" : "expected `where`, `{`, `(` or `;`");
  }

  FieldSet named_fields(Cursor& c) { return fields(c, FieldsKind::Named); }
  FieldSet unnamed_fields(Cursor& c) { return fields(c, FieldsKind::Unnamed); }

  // The group at the cursor as a comma-separated list of fields: `name: Type`
  // in braces, `Type` in parentheses.
  FieldSet fields(Cursor& c, FieldsKind kind) {
    FieldSet set;
    set.kind = kind;
    Cursor in = c.inside();
    c.bump();
    while (!in.at_end()) {
      FieldDecl f;
      f.attrs = outer_attributes(in);
      f.vis = visibility(in);
      if (kind == FieldsKind::Named) {
        f.name = name(in);
        if (!in.punct(':')) in.error("expected `:`");
        in.bump();
      }
      f.ty = type(in);
      set.fields.push_back(std::move(f));
      if (in.at_end()) break;
      if (!in.punct(',')) in.error("expected `,`");
      in.bump();
    }
    return set;
  }

  std::vector<VariantDecl> enum_body(Cursor& c) {
    if (!c.group(Delimiter::Brace)) c.error("expected `{`");
    std::vector<VariantDecl> variants;
    Cursor in = c.inside();
    c.bump();
    while (!in.at_end()) {
      VariantDecl v;
      v.attrs = outer_attributes(in);
      visibility(in);
      v.name = name(in);
      if (in.group(Delimiter::Brace)) {
        v.fields = named_fields(in);
      } else if (in.group(Delimiter::Parenthesis)) {
        v.fields = unnamed_fields(in);
      }
      if (in.punct('=')) {
        in.bump();
        v.discriminant = expression(in);
      }
      variants.push_back(std::move(v));
      if (in.at_end()) break;
      if (!in.punct(',')) in.error("expected `,`");
      in.bump();
    }
    return variants;
  }

  const TokenStream& tokens_;
  int depth_ = 0;
  // Where the argument list opened at a `<` ends, for lists parsed before,
  // by the index of the `<`; 0 for a list not parsed yet (none ends at 0).
  std::vector<std::uint32_t> argument_list_end_;
};

}  // namespace

ParseResult<ItemInput> parse_item(const TokenStream& tokens) {
  try {
    return Parser(tokens).item();
  } catch (ParseError& e) {
    return std::move(e);
  }
}

ParseResult<std::size_t> parse_item_end(const TokenStream& tokens, std::size_t begin, std::size_t end) {
  if (begin > end || end > tokens.size()) return ParseError("item range out of bounds", Span::call_site());
  try {
    return Parser(tokens).item_end(begin, end);
  } catch (ParseError& e) {
    return std::move(e);
  }
}

ParseResult<StructItem> parse_struct_item(const TokenStream& tokens) {
  try {
    return Parser(tokens).struct_item();
  } catch (ParseError& e) {
    return std::move(e);
  }
}

ItemInput parse_item_or_fail(const TokenStream& tokens, std::string_view leading) {
  ParseResult<ItemInput> parsed = parse_item(tokens);
  if (auto* error = std::get_if<ParseError>(&parsed)) fail(leading, *error);
  return std::move(*std::get_if<ItemInput>(&parsed));
}

}  // namespace talvex
