#include "partialclone/partialclone.hpp"

#include "model/errors.hpp"

namespace talvex::partialclone {

TokenStream partial_clone(const TokenStream&) { fail("partial_clone is not implemented yet"); }

}  // namespace talvex::partialclone

namespace talvex::partialclone {

FieldCopyMode parse_partial_clone_attr(const FieldDecl&) { fail("not implemented yet"); }
TokenStream partial_clone_struct_body(const FieldSet&) { fail("not implemented yet"); }
TokenStream partial_clone_enum_body(std::span<const VariantDecl>) { fail("not implemented yet"); }

}  // namespace talvex::partialclone
