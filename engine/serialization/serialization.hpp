// serde's default on error: one attribute macro, deserialize_default_on_error,
// which rewrites a struct so that, under serde deserialization, a field that
// fails to deserialize takes its value from the struct's Default and the
// error is logged.
#pragma once

#include "host/talvex_version.h"
#include "model/tokens.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE::serialization {

TokenStream deserialize_default_on_error(const TokenStream& item);

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE::serialization
