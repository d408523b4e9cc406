/*
 * Generates the Rust impl of PartialClone for a struct or an enum. partial_clone parses the item,
 * has one of the two body builders write the expression that rebuilds `Self`, and wraps it in an
 * impl whose type parameters are bound by the trait. Both builders ask parse_partial_clone_attr
 * for each field's mode and copy_of for the matching expression. They differ in where the
 * reference comes from: a struct body borrows `&self.field`, an enum body uses the names its match
 * arm binds. Input that cannot be handled ends in fail.
 */
#include <optional>
#include <string>
#include <vector>

#include "model/generics.hpp"
#include "model/nested.hpp"
#include "model/quote.hpp"
#include "partialclone/partialclone.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE::partialclone {
namespace {

// How one field's value is copied, given `#src`, a reference to it; lexed
// once per body rather than once per field.
struct CopyTemplates {
  Template clone{"::std::clone::Clone::clone(#src)"};
  Template partial{"::talvex_common::frontend::PartialClone::partial_clone(#src)"};
  Template by_default{"::std::default::Default::default()"};
};

// `src` is a template parameter because callers pass either an identifier or a token stream. The
// default mode leaves it unread, which is why variant_arm may pass `_` there: `_` is a pattern,
// not a value.
template <class Source>
TokenStream copy_of(const CopyTemplates& templates, FieldCopyMode mode, const Source& src) {
  switch (mode) {
    case FieldCopyMode::Clone: return templates.clone.expand({{"src", src}});
    case FieldCopyMode::Partial: return templates.partial.expand({{"src", src}});
    case FieldCopyMode::Default: break;
  }
  return templates.by_default.expand({});
}

// The name of a named field, as a template binds a list of them:
// `{"f", fields, field_name}`.
constexpr auto field_name = [](const FieldDecl& field) -> const Ident& { return *field.name; };

// For a variant `A { x, y }` with y marked default, the arm reads `Self::A { x , y: _ , } =>
// Self::A { x : <clone of x> , y : <default> , }`. The unnamed form pairs values by position
// instead.
struct ArmTemplates {
  Template named{"Self::#v { #( #pat , )* } => Self::#v { #( #f : #copy , )* }"};
  Template unnamed{"Self::#v ( #( #b , )* ) => Self::#v ( #( #copy , )* )"};
  Template unit{"Self::#v => Self::#v"};
  Template bound_field{"#f"};
  // A field left at its default is not bound, so no binding goes unused.
  Template ignored_field{"#f: _"};
};

// The generated code matches on `self`, a reference, so Rust binds each field by reference as
// well. The names can therefore go into the copy templates as they are, without the `&` a struct
// body adds.
TokenStream variant_arm(const ArmTemplates& arms, const CopyTemplates& copy, const VariantDecl& variant) {
  const std::vector<FieldDecl>& fields = variant.fields.fields;
  std::vector<TokenStream> copies;
  copies.reserve(fields.size());
  switch (variant.fields.kind) {
    case FieldsKind::Named: {
      std::vector<TokenStream> patterns;
      patterns.reserve(fields.size());
      // Each field must add exactly one pattern and one copy, in order: the arm's template steps
      // through the field names and `copies` together, so a skipped entry would pair a name with
      // another field's value.
      for (const FieldDecl& field : fields) {
        const Ident& name = *field.name;
        const FieldCopyMode mode = parse_partial_clone_attr(field);
        const Template& pattern = mode == FieldCopyMode::Default ? arms.ignored_field : arms.bound_field;
        patterns.push_back(pattern.expand({{"f", name}}));
        copies.push_back(copy_of(copy, mode, name));
      }
      return arms.named.expand({{"v", variant.name}, {"pat", patterns}, {"f", fields, field_name}, {"copy", copies}});
    }
    case FieldsKind::Unnamed: {
      std::vector<Ident> bindings;
      bindings.reserve(fields.size());
      // `V(A, #[partial_clone(default)] B, C)` binds `V(t0, _, t2)` and is rebuilt from a clone of
      // t0, a default and a clone of t2.
      for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldCopyMode mode = parse_partial_clone_attr(fields[i]);
        // Positions count the ignored fields too, so `t2` is always the third field.
        bindings.push_back(format_ident(mode == FieldCopyMode::Default ? "_" : concat({"t", std::to_string(i)})));
        copies.push_back(copy_of(copy, mode, bindings.back()));
      }
      return arms.unnamed.expand({{"v", variant.name}, {"b", bindings}, {"copy", copies}});
    }
    case FieldsKind::Unit: break;
  }
  return arms.unit.expand({{"v", variant.name}});
}

}  // namespace

// A field without the helper attribute is cloned. Once the attribute is present it has to settle
// on one mode, so an empty `#[partial_clone()]` fails rather than meaning Clone.
FieldCopyMode parse_partial_clone_attr(const FieldDecl& field) {
  for (const AttributeDecl& attr : field.attrs) {
    if (!attr.is(kPartialCloneAttribute)) continue;
    bool partial = false;
    bool by_default = false;
    // The callback only records what it sees and the choice is made afterwards, so the order of
    // the options does not matter and repeating one changes nothing.
    const std::optional<ParseError> error =
        parse_nested(attr, [&](const NestedOption& option, TokenRange&) -> std::optional<ParseError> {
          if (option.is("partial")) {
            partial = true;
          } else if (option.is("default")) {
            by_default = true;
          } else {
            return ParseError("nested partial_clone attribute must be 'partial' or 'default'", option.span());
          }
          return std::nullopt;
        });
    if (error) fail("partial_clone attribute missing nested attribute of 'partial' or 'default'", *error);
    // Has to come before the two returns, or `partial, default` would pass as Partial.
    if (partial && by_default) fail("partial_clone has both 'partial' and 'default' attributes, expected exactly one");
    if (partial) return FieldCopyMode::Partial;
    if (by_default) return FieldCopyMode::Default;
    fail("partial_clone attribute must have nested attribute of either 'partial' or 'default'");
  }
  return FieldCopyMode::Clone;
}

// Every field supplies one value, defaulted ones included, since a Rust struct expression must
// fill them all. `struct P(A, B)` becomes `Self ( <clone of &self.0> , <clone of &self.1> , )`.
TokenStream partial_clone_struct_body(const FieldSet& fields) {
  const CopyTemplates copy;
  std::vector<TokenStream> copies;
  copies.reserve(fields.fields.size());
  switch (fields.kind) {
    case FieldsKind::Named: {
      // The `&` keeps the field in place: the generated method has only `&self` and may not move a
      // field out of it.
      const Template source("&self.#f");
      for (const FieldDecl& field : fields.fields) {
        copies.push_back(copy_of(copy, parse_partial_clone_attr(field), source.expand({{"f", *field.name}})));
      }
      return quote("Self { #( #f : #copy , )* }", {{"f", fields.fields, field_name}, {"copy", copies}});
    }
    case FieldsKind::Unnamed: {
      const Template source("&self.#i");
      for (std::size_t i = 0; i < fields.fields.size(); ++i) {
        // Rust takes only a bare number after the dot: `self.0` is a field, `self.0usize` an
        // error.
        const TupleIndex index{i};
        copies.push_back(copy_of(copy, parse_partial_clone_attr(fields.fields[i]), source.expand({{"i", index}})));
      }
      return quote("Self ( #( #copy , )* )", {{"copy", copies}});
    }
    case FieldsKind::Unit: break;
  }
  return quote("Self");
}

TokenStream partial_clone_enum_body(const std::vector<VariantDecl>& variants) {
  // `match self {}` on a reference does not compile for an enum without
  // variants; matching the value does, and has no arm to move out of.
  if (variants.empty()) return quote("match *self { }");
  const CopyTemplates copy;
  const ArmTemplates arm_templates;
  std::vector<TokenStream> arms;
  arms.reserve(variants.size());
  // Each variant gets its own arm, so the match is exhaustive without a wildcard.
  for (const VariantDecl& variant : variants) arms.push_back(variant_arm(arm_templates, copy, variant));
  return quote("match self { #( #arm , )* }", {{"arm", arms}});
}

TokenStream partial_clone(const TokenStream& input) {
  ItemInput item = parse_item_or_fail(input, "Unable to parse input");
  TokenStream body;
  switch (item.data.kind) {
    case ItemKind::Struct: body = partial_clone_struct_body(item.data.fields); break;
    case ItemKind::Enum: body = partial_clone_enum_body(item.data.variants); break;
    case ItemKind::Union: fail(concat({"PartialClone does not support unions; ", item.name.text, " is a union"}));
  }
  // Moved on rather than copied: nothing reads the item's own generics after.
  const GenericsDecl generics =
      with_bound_on_type_params(std::move(item.generics), quote("::talvex_common::frontend::PartialClone"));
  // Rust wants the generics in three shapes: declared after `impl`, as arguments after the type's
  // name, and as a where clause. All three come from the bounded `generics`; `item.generics` has
  // been moved from, while `item.name` is untouched and still usable.
  return quote(
      "impl #impl_generics ::talvex_common::frontend::PartialClone for #name #type_generics #where_clause {"
      "  fn partial_clone(&self) -> Self { #body }"
      "}",
      {{"impl_generics", impl_generics(generics)},
       {"type_generics", type_generics(generics)},
       {"where_clause", where_clause(generics)},
       {"name", item.name},
       {"body", body}});
}

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE::partialclone
