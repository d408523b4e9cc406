// The attribute that makes a failing field fall back to the struct's Default
// under serde deserialization.
#pragma once

#include "model/tokens.hpp"

namespace talvex::serialization {

TokenStream deserialize_default_on_error(const TokenStream& item);

}  // namespace talvex::serialization
