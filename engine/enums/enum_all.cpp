#include "enums/enums.hpp"
#include "model/quote.hpp"

namespace talvex::enums {

TokenStream enum_all(const TokenStream& input) {
  const ItemInput item = parse_item_or_fail(input, "Unable to parse input");
  if (item.data.kind != ItemKind::Enum) {
    fail(concat("EnumAll only supports enums; ", item.name.text, " is not an enum"));
  }
  const Template element_template("Self::#variant");
  std::vector<TokenStream> elements;
  elements.reserve(item.data.variants.size());
  for (const VariantDecl& variant : item.data.variants) {
    // `A()` and `A {}` have no fields either, but `Self::A` would not be a
    // value of the enum for them, so only true unit variants are listed.
    if (variant.fields.kind != FieldsKind::Unit) {
      fail(concat("EnumAll only supports enums with fieldless variants; ", item.name.text, "::", variant.name.text,
                  " is not a fieldless variant"));
    }
    elements.push_back(element_template.expand({{"variant", variant.name}}));
  }
  const std::size_t count = item.data.variants.size();
  return quote("impl #name { pub const ALL: [Self; #count] = [ #( #element , )* ]; }",
               {{"name", item.name}, {"count", count}, {"element", elements}});
}

}  // namespace talvex::enums
