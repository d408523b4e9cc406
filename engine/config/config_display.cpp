#include "config/config.hpp"

#include "model/errors.hpp"

namespace talvex::config {

TokenStream config_display(const TokenStream&) { fail("config_display is not implemented yet"); }

}  // namespace talvex::config

namespace talvex::config {

std::vector<CfgDisplayAttr> parse_cfg_display_attrs(const FieldDecl&) { fail("not implemented yet"); }

}  // namespace talvex::config
