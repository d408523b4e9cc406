#include "enums/enums.hpp"
#include "model/quote.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE::enums {

TokenStream match_each_variant_macro(const TokenStream& input) {
  const ItemInput item = parse_item_or_fail(input, "Unable to parse input");
  if (item.data.kind != ItemKind::Enum) fail(concat({item.name.text, " is not an enum"}));
  // The arms name the enum rather than `Self` so that the macro also works
  // outside the enum's impl blocks.
  for (const VariantDecl& variant : item.data.variants) {
    if (variant.fields.kind != FieldsKind::Unnamed) {
      fail(concat({item.name.text, "::", variant.name.text, " should have unnamed fields"}));
    }
    if (const std::size_t count = variant.fields.fields.size(); count != 1) {
      // The standard text of a failed `assert_eq!(count, 1, ...)`.
      const std::string shown = std::to_string(count);
      fail(concat({"assertion `left == right` failed: ", item.name.text, "::", variant.name.text, " has ", shown,
                   " unnamed fields, expected 1\n  left: ", shown, "\n right: 1"}));
    }
  }
  // The plain arms are `#name::#variant($field) => $match_arm`, the wrapping
  // ones `#name::#variant($field) => #name::#variant($match_arm)`.
  return quote(
      "macro_rules! match_each_variant {"
      "  ( $value:expr , $field:ident => $match_arm:expr ) => {"
      "    match $value { #( #name::#variant($field) => $match_arm , )* }"
      "  };"
      "  ( $value:expr , $field:ident => :variant ( $match_arm:expr ) ) => {"
      "    match $value { #( #name::#variant($field) => #name::#variant($match_arm) , )* }"
      "  };"
      "}",
      {{"name", item.name}, {"variant", item.data.variants, variant_name}});
}

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE::enums
