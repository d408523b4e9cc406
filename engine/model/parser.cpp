// The item parser: a cursor over the flat token stream. Failures throw a
// ParseError inside the parser and come out of the entry points as values.
// Nesting that the input controls is bounded, so no input can exhaust the
// stack (parser.hpp says how).
//
// This file holds the entry points and what a derive reads: the struct, enum
// or union item with its attributes, visibility and body. Generics, bounds,
// paths and types are in parse_types.cpp; expressions, blocks, statements,
// patterns and the items that stand in a block in parse_expressions.cpp.
#include "model/parser.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "model/item.hpp"
#include "model/keywords.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE {
namespace parsing {

// No identifier holds a NUL: the text's end is where the token's ends.
bool Cursor::ident(const char* text, std::size_t ahead) const {
  const Token* t = peek(ahead);
  if (t == nullptr || t->kind != TokenKind::Ident) return false;
  const std::string_view name = s_.text(*t);
  for (std::size_t k = 0; k < name.size(); ++k) {
    if (text[k] != name[k]) return false;
  }
  return text[name.size()] == '\0';
}

bool Cursor::op(const char* op) const {
  for (std::size_t k = 0; op[k] != '\0'; ++k) {
    if (!punct(op[k], k)) return false;
    if (op[k + 1] != '\0' && peek(k)->spacing != Spacing::Joint) return false;
  }
  return true;
}

void Cursor::error(std::string_view message) const {
  if (at_end()) throw ParseError(concat({"unexpected end of input, ", message}), span());
  throw ParseError(message, span());
}

// The message is the same wherever the limit is hit, the end of the input included.
DepthGuard::DepthGuard(int& depth, const Cursor& c) : depth_(depth) {
  if (depth_ == kMaxDepth) {
    throw ParseError(concat({"nesting too deep: more than ", std::to_string(kMaxDepth), " levels"}), c.span());
  }
  ++depth_;
}

// ---- deferred contents -------------------------------------------------------
void Parser::defer(const Cursor& range, Contents contents) {
  deferred_.push_back({static_cast<std::uint32_t>(range.pos()), static_cast<std::uint32_t>(range.end()), contents});
}

// The group at the cursor, its contents read now or, this deep, after the
// item; the cursor steps over it either way.
void Parser::group_contents(Cursor& c, Contents contents) {
  Cursor in = c.inside();
  c.bump();
  if (deferring()) return defer(in, contents);
  (this->*contents)(in);
}

// This deep, records the list that opens at the `<` at the cursor, to be read
// after the item, and steps over it. Returns false, having done nothing, when
// the list is to be read now: not this deep, or no `>` balances its `<`.
bool Parser::defer_angles(Cursor& c, Contents contents) {
  if (!deferring()) return false;
  const std::size_t end = angle_end(c);
  if (end == 0) return false;
  defer(Cursor(tokens_, c.pos(), end), contents);
  c.seek(end);
  return true;
}

// Where the list that opens at the `<` at the cursor ends: after the `>` that
// balances it among the `<` and `>` of the cursor's level, groups passed over
// whole and the `>` of `->` not counted; 0 when none does. A list that parses
// ends there: no type, bound, lifetime or const argument has an unbalanced
// `<` or `>` outside its groups. A scan records where each `<` it meets is
// balanced and jumps over those it knows, so no token is scanned twice.
std::size_t Parser::angle_end(const Cursor& c) {
  constexpr std::uint32_t kUnbalanced = UINT32_MAX;
  if (angle_end_.empty()) angle_end_.resize(tokens_.size());
  std::vector<std::uint32_t> open;
  std::size_t i = c.pos();
  while (i < c.end()) {
    if (is_punct(tokens_, i, '<')) {
      const std::uint32_t known = angle_end_[i];
      if (known == kUnbalanced) break;
      if (known != 0) {
        if (open.empty()) return known;
        i = known;
        continue;
      }
      open.push_back(static_cast<std::uint32_t>(i));
    } else if (is_punct(tokens_, i, '>')) {
      const bool arrow = is_punct(tokens_, i - 1, '-') && tokens_[i - 1].spacing == Spacing::Joint;
      if (!arrow) {
        angle_end_[open.back()] = static_cast<std::uint32_t>(i + 1);
        open.pop_back();
        if (open.empty()) return i + 1;
      }
    }
    i = next_index(tokens_, i);
  }
  for (const std::uint32_t unbalanced : open) angle_end_[unbalanced] = kUnbalanced;
  return 0;
}

// What was deferred, in the order it was met; what it defers in turn joins
// the end of the list. Every level of the item's own parse has returned, so
// each starts from depth 0.
void Parser::read_deferred() {
  for (std::size_t i = 0; i < deferred_.size(); ++i) {
    const Deferred d = deferred_[i];  // a copy: reading it may defer more, growing the list
    Cursor c(tokens_, d.begin, d.end);
    (this->*d.contents)(c);
  }
}

void Parser::item(ItemInput& item) {
  Cursor c(tokens_, 0, tokens_.size());
  item_at(c, item);
  expect_end(c);
  read_deferred();
}

// One item at the front of [begin, end), for callers that look for items
// inside a larger stream: returns the index after it.
std::size_t Parser::item_end(std::size_t begin, std::size_t end) {
  Cursor c(tokens_, begin, end);
  ItemInput ignored;
  item_at(c, ignored);
  read_deferred();
  return c.pos();
}

// `kept`: the item is the one the parser returns, not one in a block,
// whose generics need not be copied.
void Parser::item_at(Cursor& c, ItemInput& item, bool kept) {
  item.attrs = outer_attributes(c);
  item.vis = visibility(c);
  if (c.ident("struct")) {
    c.bump();
    item.data.kind = ItemKind::Struct;
    item.name = name(c);
    item.generics = generics(c, kept);
    item.data.fields = struct_body(c, item.generics);
  } else if (c.ident("enum")) {
    c.bump();
    item.data.kind = ItemKind::Enum;
    item.name = name(c);
    item.generics = generics(c, kept);
    item.generics.where_clause = where_clause(c);
    item.data.variants = enum_body(c);
  } else if (c.ident("union") && c.any_ident(1)) {
    c.bump();
    item.data.kind = ItemKind::Union;
    item.name = name(c);
    item.generics = generics(c, kept);
    item.generics.where_clause = where_clause(c);
    if (!c.group(Delimiter::Brace)) c.error("expected `{`");
    item.data.fields = named_fields(c);
  } else {
    c.error("expected one of: `struct`, `enum`, `union`");
  }
}

void Parser::struct_item(StructItem& item) {
  Cursor c(tokens_, 0, tokens_.size());
  item.attrs = outer_attributes(c);
  item.vis = visibility(c);
  if (!c.ident("struct")) c.error("expected `struct`");
  const std::size_t keyword = c.pos();
  c.bump();
  item.struct_keyword = c.range_from(keyword);
  item.name = name(c);
  item.generics = generics(c, true);
  const std::size_t before = c.pos();
  item.fields = struct_body(c, item.generics);
  if (item.fields.kind != FieldsKind::Named && c.pos() > before) {
    item.semicolon = TokenRange{&tokens_, static_cast<std::uint32_t>(c.pos() - 1), static_cast<std::uint32_t>(c.pos())};
  }
  expect_end(c);
  read_deferred();
}

void Parser::expect_end(const Cursor& c) {
  if (!c.at_end()) c.error("unexpected token");
}

// ---- attributes and visibility ---------------------------------------
std::vector<AttributeDecl> Parser::outer_attributes(Cursor& c) {
  std::vector<AttributeDecl> attrs;
  while (c.punct('#') && c.group(Delimiter::Bracket, 1)) attrs.push_back(attribute(c, AttrStyle::Outer));
  return attrs;
}

AttributeDecl Parser::attribute(Cursor& c, AttrStyle style) {
  AttributeDecl attr;
  attr.style = style;
  const std::size_t begin = c.pos();
  c.bump(style == AttrStyle::Inner ? 2 : 1);
  // `#[$meta]` from a macro_rules expansion: the meta comes in an invisible
  // group.
  const Cursor brackets = c.inside();
  Cursor body = brackets.group(Delimiter::None) && brackets.peek(1) == nullptr ? brackets.inside() : brackets;
  if (deferring()) {
    defer(body, &Parser::attribute_body_later);
  } else {
    attribute_body(body, attr);
  }
  c.bump();
  attr.tokens = c.range_from(begin);
  return attr;
}

// What the brackets of an attribute hold: its path and its arguments.
void Parser::attribute_body(Cursor& body, AttributeDecl& attr, bool in_unsafe) {
  if (body.op("::")) {
    attr.leading_colon = true;
    body.bump(2);
  }
  while (true) {
    // `unsafe(...)` wraps a whole attribute, once: inside it `unsafe` is a
    // keyword again.
    const bool unsafe_wrapper = !in_unsafe && attr.path.empty() && !attr.leading_colon && body.ident("unsafe") &&
                                body.group(Delimiter::Parenthesis, 1);
    if (!unsafe_wrapper) path_segment_name(body);
    attr.path.push_back(ident_at(tokens_, body.pos()));
    body.bump();
    if (unsafe_wrapper) {
      Cursor wrapped = body.inside();
      AttributeDecl inner;
      attribute_body(wrapped, inner, true);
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

// The body of an attribute that stands too deep to read it at once, where
// nothing keeps what it holds.
void Parser::attribute_body_later(Cursor& body) {
  AttributeDecl ignored;
  attribute_body(body, ignored);
}

TokenRange Parser::visibility(Cursor& c) {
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
    const bool restricted = (single && (in.ident("crate") || in.ident("self") || in.ident("super"))) || in.ident("in");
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

void Parser::mod_path(Cursor& c) {
  if (c.op("::")) c.bump(2);
  while (true) {
    path_segment_name(c);
    c.bump();
    if (!c.op("::")) return;
    c.bump(2);
  }
}

Ident Parser::name(Cursor& c) { return ident_at(tokens_, name_index(c)); }

// The identifier at the cursor must be a name: no keyword, unless raw.
void Parser::check_name(const Cursor& c) {
  if (!c.any_ident()) c.error("expected identifier");
  if (c.text() == "_") c.error("expected identifier, found reserved identifier `_`");
  if (is_keyword(c.text())) c.error(concat({"expected identifier, found keyword `", c.text(), "`"}));
}

// A lifetime or a label, `'name`, at the cursor: no keyword but `static`
// may name it, unless raw.
void Parser::check_lifetime_name(const Cursor& c, std::string_view what) {
  const std::string_view name = c.text(1);
  if (name != "static" && is_keyword(name)) c.error(concat({what, " cannot use keyword names"}));
}

void Parser::lifetime(Cursor& c, std::string_view what) {
  check_lifetime_name(c, what);
  c.bump(2);
}

// A path segment may also be `self`, `Self`, `super` or `crate`.
void Parser::path_segment_name(const Cursor& c) {
  if (!c.any_ident() || !is_path_keyword(c.text())) check_name(c);
}

// ---- bodies --------------------------------------------------------------
FieldSet Parser::struct_body(Cursor& c, GenericsDecl& g) {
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

FieldSet Parser::named_fields(Cursor& c) { return fields(c, FieldsKind::Named); }

FieldSet Parser::unnamed_fields(Cursor& c) { return fields(c, FieldsKind::Unnamed); }

// The group at the cursor as a comma-separated list of fields: `name: Type`
// in braces, `Type` in parentheses. Only an item in a block stands deep
// enough for its fields to be read later, and nothing keeps those.
FieldSet Parser::fields(Cursor& c, FieldsKind kind) {
  FieldSet set;
  set.kind = kind;
  if (deferring()) {
    group_contents(c, kind == FieldsKind::Named ? &Parser::named_fields_later : &Parser::unnamed_fields_later);
    return set;
  }
  Cursor in = c.inside();
  c.bump();
  field_list(in, set);
  return set;
}

void Parser::named_fields_later(Cursor& c) {
  FieldSet ignored;
  ignored.kind = FieldsKind::Named;
  field_list(c, ignored);
}

void Parser::unnamed_fields_later(Cursor& c) {
  FieldSet ignored;
  ignored.kind = FieldsKind::Unnamed;
  field_list(c, ignored);
}

namespace {

// At most how many elements the comma-separated list from the cursor to its
// end holds, for reserving its vector: one more than its commas outside
// groups. A list of many variants or fields would otherwise grow by doubling,
// moving every element each time.
std::size_t list_length(const Cursor& in) {
  const TokenStream& tokens = in.stream();
  std::size_t commas = 0;
  for (std::size_t i = in.pos(); i < in.end(); i = next_index(tokens, i)) {
    if (tokens[i].kind == TokenKind::Punct && tokens.text(i)[0] == ',') ++commas;
  }
  return commas + 1;
}

}  // namespace

void Parser::field_list(Cursor& in, FieldSet& set) {
  const FieldsKind kind = set.kind;
  set.fields.reserve(list_length(in));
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
    in.comma_unless_end();
  }
}

std::vector<VariantDecl> Parser::enum_body(Cursor& c) {
  if (!c.group(Delimiter::Brace)) c.error("expected `{`");
  if (deferring()) {
    group_contents(c, &Parser::variants_later);
    return {};
  }
  Cursor in = c.inside();
  c.bump();
  return variants(in);
}

void Parser::variants_later(Cursor& c) { variants(c); }

std::vector<VariantDecl> Parser::variants(Cursor& in) {
  std::vector<VariantDecl> list;
  list.reserve(list_length(in));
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
    list.push_back(std::move(v));
    in.comma_unless_end();
  }
  return list;
}

}  // namespace parsing

std::optional<ParseError> read_item(const TokenStream& tokens, ItemInput& item) {
  try {
    parsing::Parser(tokens).item(item);
  } catch (ParseError& e) {
    return std::move(e);
  }
  return std::nullopt;
}

std::optional<ParseError> read_item_end(const TokenStream& tokens, std::size_t begin, std::size_t end,
                                        std::size_t& after) {
  if (begin > end || end > tokens.size()) return ParseError("item range out of bounds", Span::call_site());
  try {
    after = parsing::Parser(tokens).item_end(begin, end);
  } catch (ParseError& e) {
    return std::move(e);
  }
  return std::nullopt;
}

std::optional<ParseError> read_struct_item(const TokenStream& tokens, StructItem& item) {
  try {
    parsing::Parser(tokens).struct_item(item);
  } catch (ParseError& e) {
    return std::move(e);
  }
  return std::nullopt;
}

ItemInput parse_item_or_fail(const TokenStream& tokens, std::string_view leading) {
  ItemInput item;
  if (const std::optional<ParseError> error = read_item(tokens, item)) fail(leading, *error);
  return item;
}

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE
