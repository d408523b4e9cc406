// ConfigDisplay: an indented, one-line-per-field Display for config structs.
#pragma once

#include <string_view>
#include <vector>

#include "host/talvex_version.h"
#include "model/item.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE::config {

// ConfigDisplay's helper attribute, and its options.
inline constexpr std::string_view kCfgDisplayAttribute = "cfg_display";
enum class CfgDisplayAttr { DebugFmt, IndentNested, Skip, Path };

TokenStream config_display(const TokenStream& input);

// The options of a field's first `cfg_display` attribute, in the order written.
std::vector<CfgDisplayAttr> parse_cfg_display_attrs(const FieldDecl& field);

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE::config
