#include "enums/enums.hpp"
#include "model/quote.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE::enums {

TokenStream enum_all(const TokenStream& input) {
  const ItemInput item = parse_item_or_fail(input, "Unable to parse input");
  if (item.data.kind != ItemKind::Enum) {
    fail(concat({"EnumAll only supports enums; ", item.name.text, " is not an enum"}));
  }
  for (const VariantDecl& variant : item.data.variants) {
    // `A()` and `A {}` have no fields either, but `Self::A` would not be a
    // value of the enum for them, so only true unit variants are listed.
    if (variant.fields.kind != FieldsKind::Unit) {
      fail(concat({"EnumAll only supports enums with fieldless variants; ", item.name.text, "::", variant.name.text,
                   " is not a fieldless variant"}));
    }
  }
  // Each element is `Self::#variant`.
  const std::size_t count = item.data.variants.size();
  return quote(
      "impl #name {"
      "  #[doc = \"Every variant of the enum, in the order of declaration.\"]"
      "  pub const ALL: [Self; #count] = [ #( Self::#variant , )* ];"
      "}",
      {{"name", item.name}, {"count", count}, {"variant", item.data.variants, variant_name}});
}

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE::enums
