#include "enums/enums.hpp"

#include "model/errors.hpp"

namespace talvex::enums {

TokenStream custom_value_enum(const TokenStream&) { fail("custom_value_enum is not implemented yet"); }

}  // namespace talvex::enums

namespace talvex::enums {

bool value_enum_should_skip(std::span<const AttributeDecl>) { fail("value_enum_should_skip is not implemented yet"); }

}  // namespace talvex::enums
