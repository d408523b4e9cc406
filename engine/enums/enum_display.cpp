#include "enums/enums.hpp"
#include "model/quote.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE::enums {

TokenStream enum_display(const TokenStream& input) {
  const ItemInput item = parse_item_or_fail(input, "unable to parse input");
  if (item.data.kind != ItemKind::Enum) {
    fail(concat({"EnumDisplay derive macro can only be applied to enums; ", item.name.text, " is not an enum"}));
  }
  for (const VariantDecl& variant : item.data.variants) {
    if (!variant.fields.empty()) {
      fail(concat({"EnumDisplay macro only supports enums with only fieldless variants; ", item.name.text,
                   "::", variant.name.text, " has fields"}));
    }
  }
  // `match self {}` on a reference does not compile for an enum without
  // variants; matching the value does, and has no arm to move out of.
  const TokenStream scrutinee = quote(item.data.variants.empty() ? "*self" : "self");
  // Each arm is `Self::#variant => #text`, the text being the name as written.
  constexpr auto text = [](const VariantDecl& variant) -> std::string_view { return variant.name.text; };
  return quote(
      "impl #name {"
      "  #[doc = \"Returns the variant's name as it is written in the enum.\"]"
      "  pub fn to_str(&self) -> &'static str {"
      "    match #scrutinee { #( Self::#variant => #text , )* }"
      "  }"
      "}"
      "impl ::std::fmt::Display for #name {"
      "  fn fmt(&self, f: &mut ::std::fmt::Formatter<'_>) -> ::std::fmt::Result {"
      "    ::std::write!(f, \"{}\", self.to_str())"
      "  }"
      "}",
      {{"name", item.name},
       {"scrutinee", scrutinee},
       {"variant", item.data.variants, variant_name},
       {"text", item.data.variants, text}});
}

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE::enums
