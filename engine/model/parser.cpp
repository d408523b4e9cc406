// The item parser: a cursor over the flat token stream. Failures throw a
// ParseError inside the parser and come out of the entry points as values.
// Nesting that the input controls is bounded, so no input can exhaust the
// stack.
#include <string>
#include <vector>

#include "model/item.hpp"

namespace talvex {
namespace {

constexpr int kMaxDepth = 128;

bool is_keyword_like_path_segment(std::string_view t) {
  return t == "self" || t == "super" || t == "crate" || t == "Self";
}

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
    if (body.op("::")) {
      attr.leading_colon = true;
      body.bump(2);
    }
    while (true) {
      if (!body.any_ident()) body.error("expected identifier");
      attr.path.push_back(ident_at(tokens_, body.pos()));
      body.bump();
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
      const std::size_t value = body.pos();
      if (body.at_end()) body.error("expected an expression");
      body.seek(body.end());
      attr.arguments = body.range_from(value);
    } else {
      body.error("expected `(`, `[`, `{` or `=` after the attribute path");
    }
    c.bump();
    attr.tokens = c.range_from(begin);
    return attr;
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
      if (!c.any_ident()) c.error("expected identifier");
      c.bump();
      if (!c.op("::")) return;
      c.bump(2);
    }
  }

  Ident name(Cursor& c) {
    if (!c.any_ident()) c.error("expected identifier");
    Ident id = ident_at(tokens_, c.pos());
    c.bump();
    return id;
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
        p.default_value = const_argument(c);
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
    if (!c.any_ident()) c.error("expected identifier");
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
      c.bump(2);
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
        c.bump(2);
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
    if (c.lifetime()) return c.bump(2);
    if (c.group(Delimiter::None)) return c.bump();  // a `$bound:path` from a macro_rules expansion
    if (c.group(Delimiter::Parenthesis)) {
      DepthGuard guard(depth_, c);
      Cursor in = c.inside();
      bound(in);
      expect_end(in);
      return c.bump();
    }
    if (c.group(Delimiter::Bracket)) c.bump();  // `[const] Trait`
    if (c.punct('~')) c.bump();                 // `~const Trait`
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
      if (!c.any_ident()) c.error("expected identifier");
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
    if (c.lifetime()) return c.bump(2);
    // `true` and `false` are identifiers to the token model but literals here.
    if (c.literal() || c.group(Delimiter::Brace) || (c.punct('-') && c.literal(1)) || c.ident("true") ||
        c.ident("false")) {
      const_argument(c);
      return;
    }
    // Associated item bindings: `Item = T`, `Item: Bound`, `Item<'a> = T`.
    if (c.any_ident() && ((c.punct('=', 1) && !c.op("==")) || (c.punct(':', 1) && !c.joint_punct(':', 1)))) {
      c.bump();
      return binding_rest(c);
    }
    if (c.any_ident() && c.punct('<', 1)) {
      const std::size_t save = c.pos();
      c.bump();
      generic_arguments(c);
      if (c.punct('=') || (c.punct(':') && !c.joint_punct(':'))) return binding_rest(c);
      c.seek(save);
    }
    type(c);
  }

  void binding_rest(Cursor& c) {
    if (c.punct('=')) {
      c.bump();
      if (c.literal() || c.group(Delimiter::Brace)) {
        const_argument(c);
      } else {
        type(c);
      }
    } else {
      c.bump();
      bounds(c);
    }
  }

  // A const generic argument or default: a literal, `-` literal, block or path.
  TokenRange const_argument(Cursor& c) {
    const std::size_t begin = c.pos();
    if (c.group(Delimiter::Brace) || c.literal()) {
      c.bump();
    } else if (c.punct('-') && c.literal(1)) {
      c.bump(2);
    } else if (c.any_ident() || c.op("::")) {
      path(c, PathStyle::Type);
    } else {
      c.error("expected a const argument");
    }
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
      if (c.lifetime()) c.bump(2);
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
      if (c.any_ident() && !is_keyword_like_path_segment(c.text()) && is_reserved(c.text())) {
        c.error("expected type, found keyword `" + std::string(c.text()) + "`");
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

  static bool is_reserved(std::string_view t) {
    for (const std::string_view k :
         {"as",     "break",  "const", "continue", "else", "enum",   "false", "if",    "in",
          "let",    "loop",   "match", "mod",      "move", "mut",    "pub",   "ref",   "return",
          "static", "struct", "trait", "true",     "type", "unsafe", "use",   "where", "while"}) {
      if (t == k) return true;
    }
    return false;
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
  TypeForm qualified_path(Cursor& c, TypeDecl& ty) {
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
    const std::size_t rest = path(c, PathStyle::Type);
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
  // An expression ends at a `,` or `;` outside any group and outside the
  // generic arguments of a turbofish or qualified path; casts are parsed as
  // types.
  TokenRange expression(Cursor& c) {
    const std::size_t begin = c.pos();
    std::size_t angle_depth = 0;
    bool prefix_position = true;  // nothing that ends an operand precedes
    while (!c.at_end()) {
      if (angle_depth == 0 && (c.punct(',') || c.punct(';'))) break;
      if (c.ident("as") && angle_depth == 0) {
        c.bump();
        type(c, false);
        prefix_position = false;
        continue;
      }
      if (c.op("->")) {
        c.bump(2);
        prefix_position = true;
        continue;
      }
      if (c.op("::") && c.punct('<', 2)) {
        c.bump(3);
        ++angle_depth;
        prefix_position = true;
        continue;
      }
      // After an operand, `<<` shifts; it opens no arguments.
      if (angle_depth == 0 && !prefix_position && c.op("<<")) {
        c.bump(2);
        prefix_position = true;
        continue;
      }
      if (c.punct('<') && (angle_depth > 0 || prefix_position)) {
        c.bump();
        ++angle_depth;
        prefix_position = true;
        continue;
      }
      if (c.punct('>') && angle_depth > 0) {
        c.bump();
        --angle_depth;
        prefix_position = false;
        continue;
      }
      const Token* t = c.peek();
      prefix_position = t->kind == TokenKind::Punct;
      c.bump();
    }
    if (c.pos() == begin) c.error("expected an expression");
    return c.range_from(begin);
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
