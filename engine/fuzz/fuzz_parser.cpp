// Bytes to tokens to the item model, through both entry points. Every model
// that comes back refers only to tokens of its stream, renders its generics
// in all three forms, and reads its attributes' options; the two entry
// points agree on what is a struct.
#include <cstdio>
#include <cstdlib>

#include "file_lexer/file_lexer.hpp"
#include "model/generics.hpp"
#include "model/item.hpp"
#include "model/nested.hpp"

namespace {

using namespace talvex;

// abort ends the process with a signal, which libFuzzer records as a crash together with the input
// that caused it.
[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "fuzz_parser: %s\n", what);
  std::abort();
}

// An empty range passes before its stream is looked at, so a part the item does not have needs no
// stream pointer.
void check_range(const TokenStream& s, TokenRange r) {
  if (r.empty()) return;
  if (r.stream != &s || r.begin > r.end || r.end > s.size()) fault("range outside its stream");
  // Whole tokens only: every group opened inside the range closes inside it.
  for (std::size_t i = r.begin; i < r.end; i = next_index(s, i)) {
    // next_index steps over a whole group, so the walk meets a Close only when the range began on
    // one or ran out of the group it began in.
    if (s[i].kind == TokenKind::Close) fault("range starts or runs past a group's end");
    // In `( a )` the Open is at 0 and the next index after it is 3, so a range from 0 to 2 is
    // caught here.
    if (next_index(s, i) > r.end) fault("range ends inside a group");
  }
  // The text is dropped; the call makes sure that a range which passed the checks can also be
  // rendered.
  to_string(r);
}

void check_attributes(const TokenStream& s, const std::vector<AttributeDecl>& attrs) {
  for (const AttributeDecl& attr : attrs) {
    check_range(s, attr.tokens);
    check_range(s, attr.arguments);
    if (attr.path.empty()) fault("attribute without a path");
    // Attribute arguments are arbitrary input, so a parse error is a normal answer here and only
    // has to carry a message. The callback returns nothing to accept the option it was given.
    const std::optional<ParseError> error =
        parse_nested(attr, [](const NestedOption& option, TokenRange&) -> std::optional<ParseError> {
          if (option.path.empty()) fault("option without a path");
          return std::nullopt;
        });
    if (error && error->messages.empty()) fault("error without a message");
  }
}

void check_fields(const TokenStream& s, const FieldSet& set) {
  for (const FieldDecl& field : set.fields) {
    check_attributes(s, field.attrs);
    check_range(s, field.vis);
    check_range(s, field.ty.tokens);
    // Both sides are booleans, so this holds in both directions: a field of a named set must have
    // a name, and a field of another set must not.
    if (field.name.has_value() != (set.kind == FieldsKind::Named)) fault("field name and field kind disagree");
    if (field.ty.tokens.empty()) fault("field without a type");
    if (auto first = field.ty.path_first_ident(); first && first->text.empty()) fault("empty first segment");
  }
}

void check_generics(const TokenStream& s, const GenericsDecl& generics) {
  for (const GenericParam& p : generics.params) {
    check_range(s, p.attrs);
    check_range(s, p.const_keyword);
    check_range(s, p.const_type);
    check_range(s, p.default_value);
  }
  if (generics.where_clause) {
    for (const WherePredicate& predicate : generics.where_clause->predicates) check_range(s, predicate.tokens);
  }
  TokenStream bound;
  bound.push_ident("Clone");
  // The parsed generics and two edited copies, one with a bound on its type parameters and one
  // with a parameter put first, go through the same three renderings below.
  const GenericsDecl bounded = with_bound_on_type_params(generics, bound);
  const GenericsDecl widened = with_param_first(generics, bare_type_param("__D"));
  for (const GenericsDecl* g : {&generics, &bounded, &widened}) {
    to_string(impl_generics(*g));
    to_string(type_generics(*g));
    to_string(where_clause(*g));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const LexedSource lexed = lex(std::string_view(reinterpret_cast<const char*>(data), size));
  if (lexed.error) return 0;
  // A reference, not a copy: the models hold ranges that point at this stream, and check_range
  // compares that pointer with the address of `s`.
  const TokenStream& s = lexed.tokens;

  const ParseResult<ItemInput> item = parse_item(s);
  if (const ItemInput* input = std::get_if<ItemInput>(&item)) {
    check_attributes(s, input->attrs);
    check_range(s, input->vis);
    check_generics(s, input->generics);
    check_fields(s, input->data.fields);
    for (const VariantDecl& variant : input->data.variants) {
      check_attributes(s, variant.attrs);
      check_fields(s, variant.fields);
      if (variant.discriminant) check_range(s, *variant.discriminant);
    }
  } else if (std::get<ParseError>(item).messages.empty()) {
    fault("item error without a message");
  }

  const ParseResult<StructItem> parsed_struct = parse_struct_item(s);
  if (const StructItem* st = std::get_if<StructItem>(&parsed_struct)) {
    check_attributes(s, st->attrs);
    check_range(s, st->vis);
    check_range(s, st->struct_keyword);
    check_range(s, st->semicolon);
    check_generics(s, st->generics);
    check_fields(s, st->fields);
  } else if (std::get<ParseError>(parsed_struct).messages.empty()) {
    fault("struct error without a message");
  }

  const auto* input = std::get_if<ItemInput>(&item);
  const bool is_struct = input != nullptr && input->data.kind == ItemKind::Struct;
  // An input that parse_item refuses, or reads as something other than a struct, must be refused
  // by parse_struct_item too.
  if (is_struct != std::holds_alternative<StructItem>(parsed_struct)) fault("the entry points disagree on a struct");
  return 0;
}
