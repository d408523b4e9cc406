// PartialClone: copies each field by Clone, by its own partial clone, or not
// at all (its Default).
#pragma once

#include <string_view>
#include <vector>

#include "host/talvex_version.h"
#include "model/item.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE::partialclone {

// PartialClone's helper attribute.
inline constexpr std::string_view kPartialCloneAttribute = "partial_clone";

enum class FieldCopyMode { Clone, Partial, Default };

TokenStream partial_clone(const TokenStream& input);

FieldCopyMode parse_partial_clone_attr(const FieldDecl& field);
TokenStream partial_clone_struct_body(const FieldSet& fields);
TokenStream partial_clone_enum_body(const std::vector<VariantDecl>& variants);

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE::partialclone
