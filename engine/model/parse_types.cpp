// The item parser's generics, bounds, paths and types.
#include <optional>
#include <vector>

#include "model/item.hpp"
#include "model/keywords.hpp"
#include "model/parser.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE::parsing {
namespace {

TokenStream copy_of(TokenRange r) {
  TokenStream out;
  out.append(r);
  return out;
}

// No trait's path starts at the first token: there is at least a `<` before.
constexpr std::size_t kNoTrait = 0;

}  // namespace

// ---- generics ----------------------------------------------------------
// `kept`: the parameters are the item's, which the generators copy; of any
// other list, in a `for<...>` or an item in a block, only the names are, so
// that nested lists are not copied once for each level. Deep enough for the
// list to be read later, it is one of those.
GenericsDecl Parser::generics(Cursor& c, bool kept) {
  GenericsDecl g;
  if (!c.punct('<') || defer_angles(c, &Parser::generics_later)) return g;
  c.bump();
  while (!c.punct('>')) {
    GenericParam p = generic_param(c, kept);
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

GenericParam Parser::generic_param(Cursor& c, bool kept) {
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
      const TokenRange bounds = lifetime_bounds(c);
      if (kept) p.bounds = copy_of(bounds);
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
      const TokenRange read = bounds(c);
      if (kept) p.bounds = copy_of(read);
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

void Parser::generics_later(Cursor& c) {
  generics(c);
  expect_end(c);
}

std::size_t Parser::name_index(Cursor& c) {
  check_name(c);
  const std::size_t i = c.pos();
  c.bump();
  return i;
}

TokenRange Parser::take(Cursor& c, std::size_t n) {
  const std::size_t begin = c.pos();
  c.bump(n);
  return c.range_from(begin);
}

TokenRange Parser::lifetime_bounds(Cursor& c) {
  const std::size_t begin = c.pos();
  while (c.lifetime()) {
    lifetime(c);
    if (!c.punct('+')) break;
    c.bump();
  }
  return c.range_from(begin);
}

std::optional<WhereClause> Parser::where_clause(Cursor& c) {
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
void Parser::higher_ranked(Cursor& c) {
  c.bump();
  if (!c.punct('<')) c.error("expected `<`");
  generics(c);
}

// ---- bounds --------------------------------------------------------------
bool Parser::at_bound_start(const Cursor& c) const {
  if (c.lifetime() || c.punct('?') || c.punct('~') || c.op("::") || c.group(Delimiter::Parenthesis) ||
      c.group(Delimiter::Bracket) || c.group(Delimiter::None)) {
    return true;
  }
  return c.any_ident() && !c.ident("where");
}

TokenRange Parser::bounds(Cursor& c) {
  const std::size_t begin = c.pos();
  DepthGuard guard(depth_, c);
  while (at_bound_start(c)) {
    bound(c);
    if (!c.punct('+')) break;
    c.bump();
  }
  return c.range_from(begin);
}

void Parser::bound(Cursor& c) {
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
// Returns the index of the first segment's identifier.
std::size_t Parser::path(Cursor& c, PathStyle style) {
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

void Parser::segment_arguments(Cursor& c, PathStyle style) {
  if (style == PathStyle::Expr) return;
  if (c.punct('<') && !c.op("<=")) {
    generic_arguments(c);
  } else if (c.group(Delimiter::Parenthesis)) {
    // Fn(A, B) -> C sugar
    group_contents(c, &Parser::type_list);
    if (c.op("->")) {
      c.bump(2);
      type(c, false);
    }
  }
}

void Parser::type_list(Cursor& c) {
  while (!c.at_end()) {
    type(c);
    c.comma_unless_end();
  }
}

void Parser::generic_arguments(Cursor& c) {
  // An argument list can be parsed twice: generic_argument tries an
  // argument as a binding first, and a higher-ranked `for<...>` as
  // arguments first. Without the record of where each list ended, nested
  // lists would double the work at every level.
  const std::size_t begin = c.pos();
  if (begin < argument_list_end_.size() && argument_list_end_[begin] != 0) return c.seek(argument_list_end_[begin]);
  if (!defer_angles(c, &Parser::argument_list_later)) return argument_list(c);
  if (argument_list_end_.empty()) argument_list_end_.resize(tokens_.size());
  argument_list_end_[begin] = static_cast<std::uint32_t>(c.pos());
}

void Parser::argument_list_later(Cursor& c) {
  argument_list(c);
  expect_end(c);
}

// `<...>`, the arguments read now.
void Parser::argument_list(Cursor& c) {
  const std::size_t begin = c.pos();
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

void Parser::generic_argument(Cursor& c) {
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

void Parser::binding_rest(Cursor& c) {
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
bool Parser::at_literal(const Cursor& c, std::size_t ahead) {
  return c.literal(ahead) || c.ident("true", ahead) || c.ident("false", ahead);
}

bool Parser::at_const_argument(const Cursor& c) {
  return at_literal(c) || c.group(Delimiter::Brace) || (c.punct('-') && at_literal(c, 1));
}

// A const generic argument that cannot be read as a type: a literal, a
// negated literal or a block. Any other expression needs the braces.
TokenRange Parser::const_argument(Cursor& c) {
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
TokenRange Parser::const_default(Cursor& c) {
  if (at_const_argument(c)) return const_argument(c);
  const std::size_t begin = c.pos();
  check_name(c);
  c.bump();
  return c.range_from(begin);
}

// ---- types ---------------------------------------------------------------
TypeDecl Parser::type(Cursor& c, bool allow_plus) {
  DepthGuard guard(depth_, c);
  TypeDecl ty;
  const std::size_t begin = c.pos();
  ty.form = type_body(c, allow_plus, ty);
  ty.tokens = c.range_from(begin);
  return ty;
}

// A reference, a raw pointer and a function pointer with a return type each
// end in another type, which takes no `+`: a chain of them is read in a loop,
// and the type is of the form of the first.
TypeForm Parser::type_body(Cursor& c, bool allow_plus, TypeDecl& ty) {
  bool prefixed = false;  // `first` is the form of the first prefix
  TypeForm first = TypeForm::Path;
  while (true) {
    TypeForm form;
    if (c.punct('&')) {
      const bool double_ref = c.joint_punct('&') && c.punct('&', 1);
      c.bump(double_ref ? 2 : 1);
      if (c.lifetime()) lifetime(c);
      if (c.ident("mut")) c.bump();
      form = TypeForm::Reference;
    } else if (c.punct('*')) {
      c.bump();
      if (!c.ident("const") && !c.ident("mut")) c.error("expected `mut` or `const` keyword in raw pointer type");
      c.bump();
      form = TypeForm::Pointer;
    } else if (c.ident("for") || c.ident("fn") || c.ident("unsafe") || c.ident("extern")) {
      if (c.ident("for")) {
        higher_ranked(c);
        if (!c.ident("fn") && !c.ident("unsafe") && !c.ident("extern")) {
          bounds(c);
          return prefixed ? first : TypeForm::TraitObject;
        }
      }
      if (!fn_pointer_head(c)) return prefixed ? first : TypeForm::FnPointer;
      form = TypeForm::FnPointer;
    } else {
      break;
    }
    if (!prefixed) first = form;
    prefixed = true;
    allow_plus = false;
  }
  if (!prefixed) return type_after_prefixes(c, allow_plus, ty);
  TypeDecl behind;
  type_after_prefixes(c, false, behind);
  return first;
}

TypeForm Parser::type_after_prefixes(Cursor& c, bool allow_plus, TypeDecl& ty) {
  if (c.at_end()) c.error("expected type");
  if (c.group(Delimiter::Parenthesis)) return paren_or_tuple(c, allow_plus);
  if (c.group(Delimiter::Bracket)) return array_or_slice(c);
  if (c.group(Delimiter::None)) {
    c.bump();
    return TypeForm::Group;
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
      c.error(concat({"expected type, found keyword `", c.text(), "`"}));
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

bool Parser::at_bound_start_after(const Cursor& c, std::size_t ahead) const {
  return c.lifetime(ahead) || c.punct('?', ahead) || c.any_ident(ahead) || c.punct(':', ahead) ||
         c.group(Delimiter::Parenthesis, ahead);
}

// Behind `&` a trait object takes one bound: `&dyn A + B` is not a type.
void Parser::bounds_or_one(Cursor& c, bool allow_plus) {
  if (allow_plus) {
    bounds(c);
    return;
  }
  DepthGuard guard(depth_, c);
  bound(c);
}

// Deep enough for the contents to be read later, whether they are one type
// or a tuple is not known when the form is returned, but nothing reads the
// form of a type nested this deep. What matters is a `+` after the group,
// which only `(Trait) + Send` can have: the later read then checks that the
// group holds one type.
TypeForm Parser::paren_or_tuple(Cursor& c, bool allow_plus) {
  if (deferring()) {
    const bool bounds_follow = allow_plus && c.punct('+', 1);
    group_contents(c, bounds_follow ? &Parser::single_type : &Parser::type_list);
    if (!bounds_follow) return TypeForm::Tuple;
    c.bump();
    bounds(c);
    return TypeForm::TraitObject;
  }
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

void Parser::single_type(Cursor& c) {
  type(c);
  expect_end(c);
}

// Deep enough for the contents to be read later, an array is taken for a
// slice: nothing reads the form of a type nested this deep.
TypeForm Parser::array_or_slice(Cursor& c) {
  if (deferring()) {
    group_contents(c, &Parser::array_or_slice_later);
    return TypeForm::Slice;
  }
  Cursor in = c.inside();
  c.bump();
  return array_or_slice_body(in);
}

void Parser::array_or_slice_later(Cursor& c) { array_or_slice_body(c); }

TypeForm Parser::array_or_slice_body(Cursor& in) {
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
// Deep enough for `<T as Tr>` to be read later, the path starts after it.
TypeForm Parser::qualified_path(Cursor& c, TypeDecl& ty, PathStyle rest_style) {
  std::size_t first = kNoTrait;
  if (!defer_angles(c, &Parser::qualified_self_later)) first = qualified_self(c);
  if (!c.op("::")) c.error("expected `::`");
  c.bump(2);
  const std::size_t rest = path(c, rest_style);
  ty.first_segment = static_cast<std::uint32_t>(first == kNoTrait ? rest : first);
  return TypeForm::Path;
}

// `<T>` or `<T as Tr>`: returns where the trait's path starts, or kNoTrait.
std::size_t Parser::qualified_self(Cursor& c) {
  c.bump();  // `<`
  type(c);
  std::size_t first = kNoTrait;
  if (c.ident("as")) {
    c.bump();
    first = path(c, PathStyle::Type);
  }
  if (!c.punct('>')) c.error("expected `>`");
  c.bump();
  return first;
}

void Parser::qualified_self_later(Cursor& c) {
  qualified_self(c);
  expect_end(c);
}

// A function pointer up to its return type: returns whether it has one, its
// `->` read.
bool Parser::fn_pointer_head(Cursor& c) {
  if (c.ident("unsafe")) c.bump();
  if (c.ident("extern")) {
    c.bump();
    if (c.literal()) c.bump();
  }
  if (!c.ident("fn")) c.error("expected `fn`");
  c.bump();
  if (!c.group(Delimiter::Parenthesis)) c.error("expected `(`");
  group_contents(c, &Parser::fn_pointer_parameters);
  if (!c.op("->")) return false;
  c.bump(2);
  return true;
}

void Parser::fn_pointer_parameters(Cursor& in) {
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
    in.comma_unless_end();
  }
}

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE::parsing
