// The enum derives: Display and to_str, FromStr, ALL, clap's ValueEnum and
// the per-variant match macro.
#pragma once

#include <string_view>
#include <vector>

#include "host/talvex_version.h"
#include "model/item.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE::enums {

TokenStream enum_display(const TokenStream& input);
TokenStream enum_from_str(const TokenStream& input);
TokenStream enum_all(const TokenStream& input);
TokenStream custom_value_enum(const TokenStream& input);
TokenStream match_each_variant_macro(const TokenStream& input);

// CustomValueEnum's helper attribute.
inline constexpr std::string_view kValueEnumAttribute = "value_enum";

// Whether a variant's attributes include `#[value_enum(skip)]`.
bool value_enum_should_skip(const std::vector<AttributeDecl>& attrs);

// The name of a variant, as a template binds a list of them:
// `{"variant", item.data.variants, variant_name}`.
inline constexpr auto variant_name = [](const VariantDecl& variant) -> const Ident& { return variant.name; };

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE::enums
