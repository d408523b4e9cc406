#include "enums/enums.hpp"
#include "model/quote.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE::enums {
namespace {

// Only ASCII letters fold: the generated code lowercases its input with
// `to_ascii_lowercase`, so a key folded any further could never match.
std::string ascii_lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

TokenStream enum_from_str(const TokenStream& input) {
  const ItemInput item = parse_item_or_fail(input, "unable to parse input");
  if (item.data.kind != ItemKind::Enum) {
    fail(concat({"EnumFromStr derive macro can only be applied to enums; ", item.name.text, " is not an enum"}));
  }
  std::vector<std::string> keys;
  keys.reserve(item.data.variants.size());
  for (const VariantDecl& variant : item.data.variants) {
    if (!variant.fields.empty()) {
      fail(concat({"EnumFromStr macro only supports enums with only fieldless variants; ", item.name.text,
                   "::", variant.name.text, " has fields"}));
    }
    keys.push_back(ascii_lowercase(variant.name.text));
  }
  // The `{}` stays in the text: it is the placeholder of the generated format!.
  const std::string error_format = concat({"invalid ", item.name.text, " string: '{}'"});
  return quote(
      "impl ::std::str::FromStr for #name {"
      "  type Err = ::std::string::String;"
      "  fn from_str(s: &str) -> ::std::result::Result<Self, Self::Err> {"
      "    match s.to_ascii_lowercase().as_str() {"
      "      #( #key => ::std::result::Result::Ok(Self::#variant) , )*"
      "      _ => ::std::result::Result::Err(::std::format!(#error_format, s))"
      "    }"
      "  }"
      "}",
      {{"name", item.name},
       {"key", keys},
       {"variant", item.data.variants, variant_name},
       {"error_format", error_format}});
}

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE::enums
