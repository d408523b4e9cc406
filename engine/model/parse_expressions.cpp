// The item parser's expressions, blocks, statements and patterns, and the
// items that stand in a block: whatever a discriminant, an attribute's value,
// an array length or a braced const argument may hold.
#include <string_view>

#include "model/item.hpp"
#include "model/keywords.hpp"
#include "model/parser.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE::parsing {

// ---- expressions ---------------------------------------------------------
// Expressions are read for their extent and validity only: no tree is
// built, so precedence matters just where the grammar forbids a form, as
// in chained comparisons, ranges of ranges and struct literals in
// conditions.

Parser::BinaryOperator Parser::binary_operator(const Cursor& c) {
  if (c.ident("as")) return {1, kCast, false};
  const Token* t = c.peek();
  if (t == nullptr || t->kind != TokenKind::Punct || c.op("=>") || c.op("->")) return {};
  struct Entry {
    std::string_view op;
    int precedence;
  };
  // Longest first, so that `<<=` is not read as `<`.
  static constexpr Entry kBinaryOperators[] = {
      {"<<=", kAssign}, {">>=", kAssign}, {"...", kRange},  {"..=", kRange},  {"..", kRange},   {"&&", kAnd},
      {"||", kOr},      {"==", kCompare}, {"!=", kCompare}, {"<=", kCompare}, {">=", kCompare}, {"<<", kShift},
      {">>", kShift},   {"+=", kAssign},  {"-=", kAssign},  {"*=", kAssign},  {"/=", kAssign},  {"%=", kAssign},
      {"^=", kAssign},  {"&=", kAssign},  {"|=", kAssign},  {"=", kAssign},   {"<", kCompare},  {">", kCompare},
      {"+", kSum},      {"-", kSum},      {"*", kProduct},  {"/", kProduct},  {"%", kProduct},  {"^", kBitXor},
      {"&", kBitAnd},   {"|", kBitOr},
  };
  const char first = c.text()[0];
  for (const Entry& e : kBinaryOperators) {
    if (e.op[0] == first && c.op(e.op.data())) return {e.op.size(), e.precedence, e.precedence == kAssign};
  }
  return {};
}

// Whether the token at the cursor can start an expression.
bool Parser::can_begin_expression(const Cursor& c) {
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

bool Parser::expression_keyword(std::string_view t) {
  for (const std::string_view k : {"async",  "become", "box",  "break", "const",  "continue", "crate",  "do",   "false",
                                   "for",    "if",     "let",  "loop",  "match",  "move",     "return", "self", "Self",
                                   "static", "super",  "true", "try",   "unsafe", "while",    "yield"}) {
    if (t == k) return true;
  }
  return false;
}

// One whole expression at the cursor; what follows it is the caller's.
TokenRange Parser::expression(Cursor& c) {
  const std::size_t begin = c.pos();
  if (c.at_end()) c.error("expected an expression");
  expression_at(c, kAssign, false);
  return c.range_from(begin);
}

// An expression whose binary operators bind at least as tightly as `min`.
// `no_struct`: `Path {` does not open a struct literal, as in a condition.
void Parser::expression_at(Cursor& c, int min, bool no_struct) {
  DepthGuard guard(depth_, c);
  expression_steps(c, min, no_struct, Step::Expression);
}

// From `step`, the expression of expression_at: at Step::Operators, its
// first operand read. The expressions at its tails (an operator's right
// operand, a closure's body, the value of `return`, a range's end) are read
// in this loop, as the next Step::Expression, what is left after each
// pushed to pending_, so that chains of them (`a = b = c`, `|x| |y| z`,
// `return return 1`) do not recurse.
void Parser::expression_steps(Cursor& c, int min, bool no_struct, Step step) {
  const std::size_t base = pending_.size();
  while (true) {
    bool done = false;
    if (step == Step::Expression) {
      if (c.op("..")) {
        // What a range ends with ends it and the expression it stands in.
        done = !range_head(c, no_struct);
        min = kRange + 1;
      } else if (operand(c, no_struct) == Primary::Head) {
        pending_.push_back({true, false, min});
        min = kAssign;
      } else {
        step = Step::Operators;
      }
    } else {
      if (c.op("<-")) c.error("unexpected token: `<-`");
      const BinaryOperator op = binary_operator(c);
      if (op.length == 0 || op.precedence < min) {
        done = true;
      } else if (op.precedence == kCast) {
        c.bump();
        type(c, false);
      } else if (op.precedence == kRange) {
        // Nothing binds to a range from the outside: `a..b..c` and `a.. + 1`
        // are no expressions.
        done = !range_head(c, no_struct);
        min = kRange + 1;
        step = Step::Expression;
      } else {
        c.bump(op.length);
        pending_.push_back({false, op.precedence == kCompare, min});
        min = op.right_associative ? op.precedence : op.precedence + 1;
        step = Step::Expression;
      }
    }
    if (!done) continue;
    if (pending_.size() == base) return;
    const Pending p = pending_.back();
    pending_.pop_back();
    if (p.operand) postfix_rest(c);
    if (p.comparison && binary_operator(c).precedence == kCompare) c.error("comparison operators cannot be chained");
    min = p.min;
    step = Step::Operators;
  }
}

// `..` or `..=` at the cursor: returns whether the range has an end, which
// follows.
bool Parser::range_head(Cursor& c, bool no_struct) {
  if (c.op("...")) c.error("unexpected token: `...`");
  const bool inclusive = c.op("..=");
  c.bump(inclusive ? 3 : 2);
  if (can_begin_expression(c) && !(no_struct && c.group(Delimiter::Brace))) return true;
  if (inclusive) c.error("inclusive range with no end");
  return false;
}

// Prefix operators, read in a loop, then an operand and its postfix
// operators, unless the operand is the head of a tail expression.
Parser::Primary Parser::operand(Cursor& c, bool no_struct) {
  outer_attributes(c);
  while (c.punct('-') || c.punct('!') || c.punct('*') || c.punct('&')) {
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
    outer_attributes(c);
  }
  const Primary read = primary(c, no_struct);
  if (read != Primary::Head) postfix_rest(c);
  return read;
}

// Calls, indexing, fields, method calls, `.await` and `?`.
void Parser::postfix_rest(Cursor& c) {
  while (true) {
    if (c.punct('?')) {
      c.bump();
    } else if (c.group(Delimiter::Parenthesis)) {
      group_contents(c, &Parser::expression_list);
    } else if (c.group(Delimiter::Bracket)) {
      group_contents(c, &Parser::index_contents);
    } else if (c.punct('.') && !c.op("..")) {
      c.bump();
      member(c);
    } else {
      return;
    }
  }
}

// What follows a `.`: a field, a tuple index, a method or `await`.
void Parser::member(Cursor& c) {
  if (c.ident("await")) return c.bump();
  if (c.literal()) {
    // `t.0`, and `t.0.1`, which the lexer reads as one float. A number
    // with a suffix is no index.
    const std::string_view index = c.text();
    const bool hex = index.starts_with("0x");
    const bool number =
        index[0] >= '0' && index[0] <= '9' &&
        index.find_first_not_of(hex ? "0123456789abcdefABCDEF_x" : "0123456789_.eE+-") == std::string_view::npos;
    if (!number) c.error(concat({"unexpected token: `", index, "`"}));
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
void Parser::expression_list(Cursor& c) {
  while (!c.at_end()) {
    expression(c);
    c.comma_unless_end();
  }
}

void Parser::index_contents(Cursor& c) {
  expression(c);
  expect_end(c);
}

// An operand, block-like (a block, `if`, `match`, a loop, or a macro call
// in braces, which ends a statement or a match arm without a `;` or `,`)
// or not, or the head of one that ends in an expression.
Parser::Primary Parser::primary(Cursor& c, bool no_struct) {
  const auto block_like = [](bool is) { return is ? Primary::BlockLike : Primary::Plain; };
  const Token* t = c.peek();
  if (t == nullptr) c.error("expected an expression");
  switch (t->kind) {
    case TokenKind::Literal: c.bump(); return Primary::Plain;
    case TokenKind::Open: return block_like(group_expression(c));
    case TokenKind::Close: break;
    case TokenKind::Punct:
      if (c.lifetime()) return block_like(labeled(c));
      if (c.punct('|')) return closure(c);
      if (c.punct('<') || c.op("::")) return block_like(path_expression(c, no_struct));
      break;
    case TokenKind::Ident: return keyword_or_path_expression(c, no_struct);
  }
  c.error("expected an expression");
}

bool Parser::group_expression(Cursor& c) {
  const Delimiter d = c.peek()->delimiter;
  if (d == Delimiter::None) {  // an `$e:expr` from a macro_rules expansion
    c.bump();
    return false;
  }
  if (d == Delimiter::Brace) {
    block(c);
    return true;
  }
  group_contents(c, d == Delimiter::Parenthesis ? &Parser::expression_list : &Parser::array_contents);
  return false;
}

// `[a, b]` or `[a; n]`
void Parser::array_contents(Cursor& in) {
  if (in.at_end()) return;
  expression(in);
  if (in.punct(';')) {
    in.bump();
    expression(in);
    expect_end(in);
  } else {
    in.comma_unless_end();
    expression_list(in);
  }
}

Parser::Primary Parser::keyword_or_path_expression(Cursor& c, bool no_struct) {
  const std::string_view t = c.text();
  if (t == "true" || t == "false" || t == "_") {
    c.bump();
    return Primary::Plain;
  }
  if (t == "if") return if_expression(c) ? Primary::BlockLike : Primary::Plain;
  if (t == "match") return match_expression(c) ? Primary::BlockLike : Primary::Plain;
  if (t == "loop" || t == "while" || t == "for") {
    if (t == "for" && c.punct('<', 1)) return closure(c);  // `for<'a> |x: &'a u8| ...`
    loop_expression(c);
    return Primary::BlockLike;
  }
  if ((t == "unsafe" || t == "const" || t == "try") && c.group(Delimiter::Brace, 1)) {
    c.bump();
    block(c);
    return Primary::BlockLike;
  }
  if (t == "async") {
    const std::size_t after = c.ident("move", 1) ? 2 : 1;
    if (c.group(Delimiter::Brace, after)) {
      c.bump(after);
      block(c);
      return Primary::Plain;
    }
  }
  if (t == "async" || t == "move" || t == "static") return closure(c);
  if (t == "break" || t == "continue" || t == "return" || t == "yield" || t == "become") {
    c.bump();
    if (t != "return" && t != "yield" && t != "become" && c.lifetime()) lifetime(c, "labels");
    const bool value = t != "continue" && can_begin_expression(c) && !(no_struct && c.group(Delimiter::Brace));
    return value || t == "become" ? Primary::Head : Primary::Plain;
  }
  if (t == "let") c.error("expected expression, found `let` statement");
  if (t == "box") c.error("`box_syntax` has been removed");
  if (is_keyword(t) && !is_path_keyword(t)) c.error(concat({"expected expression, found keyword `", t, "`"}));
  return path_expression(c, no_struct) ? Primary::BlockLike : Primary::Plain;
}

// A path, a macro call, or a struct literal. Returns whether it was a
// macro call in braces.
bool Parser::path_expression(Cursor& c, bool no_struct) {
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
  if (!no_struct && c.group(Delimiter::Brace)) group_contents(c, &Parser::struct_literal_fields);
  return false;
}

// `{ a, b: 1, 0: x, ..base }`, the group's contents
void Parser::struct_literal_fields(Cursor& in) {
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
    in.comma_unless_end();
  }
}

// `'label: loop`, `while`, `for` or a block.
bool Parser::labeled(Cursor& c) {
  lifetime(c, "labels");
  const bool labelable = c.group(Delimiter::Brace, 1) || c.ident("loop", 1) || c.ident("while", 1) || c.ident("for", 1);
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
bool Parser::if_expression(Cursor& c) {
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
void Parser::condition(Cursor& c) {
  if (!c.ident("let")) return expression_at(c, kAssign, true);
  c.bump();
  pattern(c);
  if (!c.punct('=') || c.op("==")) c.error("expected `=`");
  c.bump();
  expression_at(c, kCompare, true);
  if (c.op("&&")) c.error("let chains are only allowed in Rust 2024 or later");
  if (c.op("||")) c.error("`||` operators are not supported in let chain conditions");
}

void Parser::loop_expression(Cursor& c) {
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

bool Parser::match_expression(Cursor& c) {
  c.bump();
  expression_at(c, kAssign, true);
  if (!c.group(Delimiter::Brace)) c.error("expected `{`");
  group_contents(c, &Parser::match_arms);
  return true;
}

void Parser::match_arms(Cursor& in) {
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
}

// `|a, (b, c): (u8, u8)| body`, `move || body`, `|x| -> T { ... }`, with
// `for<...>`, `static`, `async` and `move` in front as written. A body
// without braces is the head's tail, left to the caller.
Parser::Primary Parser::closure(Cursor& c) {
  if (c.ident("for")) higher_ranked(c);
  for (const char* qualifier : {"static", "async", "move"}) {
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
  if (!c.op("->")) return Primary::Head;
  c.bump(2);
  type(c, false);
  block(c);
  return Primary::Plain;
}

// ---- blocks and statements -------------------------------------------------
void Parser::inner_attributes(Cursor& c) {
  while (c.punct('#') && c.punct('!', 1) && c.group(Delimiter::Bracket, 2)) attribute(c, AttrStyle::Inner);
}

void Parser::block(Cursor& c) {
  if (!c.group(Delimiter::Brace)) c.error("expected `{`");
  DepthGuard guard(depth_, c);
  group_contents(c, &Parser::block_contents);
}

void Parser::block_contents(Cursor& in) {
  inner_attributes(in);
  while (!in.at_end()) statement(in);
}

void Parser::statement(Cursor& c) {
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
bool Parser::statement_expression(Cursor& c, bool statement) {
  if (c.op("..") || c.punct('-') || c.punct('!') || c.punct('*') || c.punct('&') || c.punct('#')) {
    expression_at(c, kAssign, false);
    return false;
  }
  const bool path =
      c.punct('<') || c.op("::") || (c.any_ident() && (is_path_keyword(c.text()) || !is_keyword(c.text())));
  DepthGuard guard(depth_, c);
  const Primary read = primary(c, false);
  const bool block_like = read == Primary::BlockLike && (statement || !path);
  if (block_like && !c.punct('?') && !(c.punct('.') && !c.op(".."))) return true;
  if (read == Primary::Head) expression_at(c, kAssign, false);
  postfix_rest(c);
  expression_steps(c, kAssign, false, Step::Operators);
  return false;
}

void Parser::let_statement(Cursor& c) {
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

bool Parser::at_nested_item(const Cursor& c) {
  if (c.ident("pub")) return true;
  for (const char* keyword : {"fn", "struct", "enum", "trait", "impl", "mod", "use", "type", "extern"}) {
    if (c.ident(keyword)) return true;
  }
  if (c.ident("union")) return c.any_ident(1);
  if (c.ident("auto")) return c.ident("trait", 1);
  if (c.ident("macro_rules")) return c.punct('!', 1) && c.any_ident(2);
  // Only `static move` and `static |` start a closure where a statement
  // stands: `static async || 1` there is an item, and a malformed one.
  if (c.ident("static")) return c.any_ident(1) && !c.ident("move", 1);
  if (c.ident("const") || c.ident("unsafe")) return !c.group(Delimiter::Brace, 1);
  if (c.ident("async")) return c.ident("fn", 1) || c.ident("unsafe", 1);
  return false;
}

// ---- items inside blocks and their bodies ----------------------------------
// An item where a statement stands, its outer attributes read.
void Parser::nested_item(Cursor& c) { item_after_attributes(c, ItemPlace::Module); }

void Parser::item_after_attributes(Cursor& c, ItemPlace place) {
  const std::size_t begin = c.pos();
  visibility(c);
  if (place == ItemPlace::Module && (c.ident("struct") || c.ident("enum") || (c.ident("union") && c.any_ident(1)))) {
    c.seek(begin);
    ItemInput ignored;
    item_at(c, ignored, false);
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
  for (const char* qualifier : {"const", "async", "unsafe", "safe", "auto", "extern"}) {
    if (!c.ident(qualifier) || !qualifier_or_fn(c, 0)) continue;
    c.bump();
    if (std::string_view(qualifier) == "extern" && c.literal()) c.bump();  // the ABI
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

bool Parser::qualifier_or_fn(const Cursor& c, std::size_t ahead) {
  for (const char* keyword : {"const", "async", "unsafe", "extern", "fn"}) {
    if (c.ident(keyword, ahead)) return true;
  }
  return (c.ident("safe", ahead) && (c.ident("fn", ahead + 1) || c.ident("static", ahead + 1))) ||
         (c.ident("auto", ahead) && c.ident("trait", ahead + 1));
}

// The delimited body of a macro call or `macro_rules!` item: braces, or
// another group and a `;`.
void Parser::macro_body(Cursor& c) {
  if (!c.group(Delimiter::Parenthesis) && !c.group(Delimiter::Bracket) && !c.group(Delimiter::Brace)) {
    c.error("expected one of `(`, `[` or `{`");
  }
  const bool braces = c.group(Delimiter::Brace);
  c.bump();
  if (!braces) expect_semicolon(c);
}

void Parser::expect_semicolon(Cursor& c) {
  if (!c.punct(';')) c.error("expected `;`");
  c.bump();
}

// The braced items of a module, trait, impl or extern block.
void Parser::item_list(Cursor& c, ItemPlace place) {
  if (!c.group(Delimiter::Brace)) c.error("expected `{`");
  DepthGuard guard(depth_, c);
  switch (place) {
    case ItemPlace::Module: return group_contents(c, &Parser::module_items);
    case ItemPlace::Trait: return group_contents(c, &Parser::trait_items);
    case ItemPlace::Impl: return group_contents(c, &Parser::impl_items);
    case ItemPlace::Extern: return group_contents(c, &Parser::extern_items);
  }
}

void Parser::items(Cursor& in, ItemPlace place) {
  inner_attributes(in);
  while (!in.at_end()) {
    outer_attributes(in);
    item_after_attributes(in, place);
  }
}

void Parser::module_items(Cursor& c) { items(c, ItemPlace::Module); }
void Parser::trait_items(Cursor& c) { items(c, ItemPlace::Trait); }
void Parser::impl_items(Cursor& c) { items(c, ItemPlace::Impl); }
void Parser::extern_items(Cursor& c) { items(c, ItemPlace::Extern); }

void Parser::use_declaration(Cursor& c) {
  c.bump();
  use_tree(c);
  expect_semicolon(c);
}

// `a::b`, `a::b as c`, `a::*`, `a::{b, c::d}`, `::{...}`
void Parser::use_tree(Cursor& c) {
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
  group_contents(c, &Parser::use_tree_list);
}

void Parser::use_tree_list(Cursor& in) {
  while (!in.at_end()) {
    use_tree(in);
    in.comma_unless_end();
  }
}

void Parser::type_alias(Cursor& c) {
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

void Parser::extern_crate(Cursor& c) {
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
void Parser::const_or_static(Cursor& c) {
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

void Parser::function(Cursor& c) {
  c.bump();  // `fn`
  name(c);
  generics(c);
  if (!c.group(Delimiter::Parenthesis)) c.error("expected `(`");
  group_contents(c, &Parser::function_parameters);
  if (c.op("->")) {
    c.bump(2);
    type(c);
  }
  where_clause(c);
  if (c.punct(';')) return c.bump();
  block(c);
}

void Parser::function_parameters(Cursor& in) {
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
    in.comma_unless_end();
  }
}

// `self`, `mut self`, `&self`, `&'a mut self`, `self: Box<Self>`: read
// when the parameter is one. Only a `self` by value may have a type.
bool Parser::self_parameter(Cursor& c) {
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

void Parser::trait_item(Cursor& c) {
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
void Parser::impl_item(Cursor& c) {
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
void Parser::pattern(Cursor& c) {
  if (c.punct('|') && !c.op("||")) c.bump();
  while (true) {
    pattern_no_alternatives(c);
    if (!c.punct('|') || c.op("||")) return;
    c.bump();
  }
}

// `&`, `box` and `x @` go in front of another pattern: a chain of them is
// read in a loop.
void Parser::pattern_no_alternatives(Cursor& c) {
  DepthGuard guard(depth_, c);
  while (true) {
    if (c.at_end()) c.error("expected pattern");
    // `!` is the never pattern.
    if (c.group(Delimiter::None) || c.ident("_") || (c.punct('!') && !c.op("!="))) return c.bump();
    if (c.op("..")) return range_pattern_rest(c);  // `..`, `..=X`
    if (c.punct('&')) {
      c.bump(c.op("&&") ? 2 : 1);
      if (c.ident("mut")) c.bump();
      continue;
    }
    if (c.ident("box")) {
      c.bump();
      continue;
    }
    if (c.group(Delimiter::Parenthesis) || c.group(Delimiter::Bracket)) return pattern_list(c);
    if (c.ident("ref") || c.ident("mut")) {
      if (c.ident("ref")) c.bump();
      if (c.ident("mut")) c.bump();
      name(c);
      if (!c.punct('@')) return;
      c.bump();
      continue;
    }
    if (at_literal(c) || (c.punct('-') && at_literal(c, 1))) {
      c.bump(c.punct('-') ? 2 : 1);
      if (c.op("..")) range_pattern_rest(c);
      return;
    }
    if (c.ident("const") && c.group(Delimiter::Brace, 1)) c.error("const blocks cannot be used as patterns");
    if (!path_pattern(c)) return;
  }
}

// A binding `x @ p`, a constant, a range bound, or a path with a tuple
// struct or struct pattern, or a macro call. Returns whether it was `x @`,
// the pattern after it left to the caller.
bool Parser::path_pattern(Cursor& c) {
  if (c.punct('<')) {
    TypeDecl ignored;
    qualified_path(c, ignored, PathStyle::Expr);
  } else {
    if (!c.any_ident() && !c.op("::")) c.error("expected pattern");
    path(c, PathStyle::Expr);
  }
  if (c.punct('@')) {
    c.bump();
    return true;
  }
  if (c.punct('!') && !c.op("!=")) {
    c.bump();
    if (!c.group(Delimiter::Parenthesis) && !c.group(Delimiter::Bracket) && !c.group(Delimiter::Brace)) {
      c.error("expected one of `(`, `[` or `{`");
    }
    c.bump();
  } else if (c.group(Delimiter::Parenthesis)) {
    pattern_list(c);
  } else if (c.group(Delimiter::Brace)) {
    group_contents(c, &Parser::struct_pattern_fields);
  } else if (c.op("..")) {
    range_pattern_rest(c);
  }
  return false;
}

// `..`, `..=` or `...` after a range's start (or without one), and its end.
void Parser::range_pattern_rest(Cursor& c) {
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
void Parser::pattern_list(Cursor& c) { group_contents(c, &Parser::pattern_list_contents); }

void Parser::pattern_list_contents(Cursor& in) {
  while (!in.at_end()) {
    pattern(in);
    in.comma_unless_end();
  }
}

// `{ a, ref mut b, c: p, 0: q, .. }`, the group's contents
void Parser::struct_pattern_fields(Cursor& in) {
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
    in.comma_unless_end();
  }
}

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE::parsing
