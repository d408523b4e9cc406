#include "enums/enums.hpp"

#include "model/errors.hpp"

namespace talvex::enums {

TokenStream enum_from_str(const TokenStream&) { fail("enum_from_str is not implemented yet"); }

}  // namespace talvex::enums
