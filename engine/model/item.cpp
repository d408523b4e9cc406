/*
 * Holds the one compiled body of each destructor that item.hpp only declares.
 */
#include "model/item.hpp"

namespace talvex {

AttributeDecl::~AttributeDecl() = default;
FieldDecl::~FieldDecl() = default;
VariantDecl::~VariantDecl() = default;
GenericsDecl::~GenericsDecl() = default;
ItemInput::~ItemInput() = default;
StructItem::~StructItem() = default;

}  // namespace talvex
