#include "serialization/serialization.hpp"

#include "model/errors.hpp"

namespace talvex::serialization {

TokenStream deserialize_default_on_error(const TokenStream&) { fail("deserialize_default_on_error is not implemented yet"); }

}  // namespace talvex::serialization
