#include "enums/enums.hpp"

#include "model/errors.hpp"

namespace talvex::enums {

TokenStream match_each_variant_macro(const TokenStream&) { fail("match_each_variant_macro is not implemented yet"); }

}  // namespace talvex::enums
