#include "model/item.hpp"

namespace talvex {

GenericsDecl::~GenericsDecl() = default;
ItemInput::~ItemInput() = default;
StructItem::~StructItem() = default;

}  // namespace talvex
