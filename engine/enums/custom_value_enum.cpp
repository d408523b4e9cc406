#include "enums/enums.hpp"
#include "model/nested.hpp"
#include "model/quote.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE::enums {

bool value_enum_should_skip(const std::vector<AttributeDecl>& attrs) {
  for (const AttributeDecl& attr : attrs) {
    if (!attr.is(kValueEnumAttribute)) continue;
    bool skip = false;
    const std::optional<ParseError> error =
        parse_nested(attr, [&](const NestedOption& option, TokenRange&) -> std::optional<ParseError> {
          if (!option.is("skip")) return ParseError("Invalid value_enum meta", option.span());
          skip = true;
          return std::nullopt;
        });
    if (error) fail("Failed to parse value_enum attribute", *error);
    // Later attributes are left unread once the variant is known to be skipped.
    if (skip) return true;
  }
  return false;
}

TokenStream custom_value_enum(const TokenStream& input) {
  const ItemInput item = parse_item_or_fail(input, "Unable to parse input");
  if (item.data.kind != ItemKind::Enum) fail("CustomValueEnum only supports enums");
  std::vector<Ident> kept;
  kept.reserve(item.data.variants.size());
  for (const VariantDecl& variant : item.data.variants) {
    if (!value_enum_should_skip(variant.attrs)) kept.push_back(variant.name);
  }
  // The wildcard arm stays even when nothing is skipped: it is what answers
  // `None` for the skipped variants, and a lone `_` covers an empty enum.
  return quote(
      "impl ::clap::ValueEnum for #name {"
      "  fn value_variants<'a>() -> &'a [Self] {"
      "    const ALL: &[#name] = &[ #( #name::#kept , )* ];"
      "    ALL"
      "  }"
      "  fn to_possible_value(&self) -> ::std::option::Option<::clap::builder::PossibleValue> {"
      "    match self {"
      "      #( Self::#kept => ::std::option::Option::Some(::clap::builder::PossibleValue::new(self.to_str())) , )*"
      "      _ => ::std::option::Option::None"
      "    }"
      "  }"
      "}",
      {{"name", item.name}, {"kept", kept}});
}

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE::enums
