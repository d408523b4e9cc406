#include "enums/enums.hpp"

#include "model/errors.hpp"

namespace talvex::enums {

TokenStream enum_all(const TokenStream&) { fail("enum_all is not implemented yet"); }

}  // namespace talvex::enums
