// Rust's keywords of edition 2021, as the parser and the tools need them.
#pragma once

#include <string_view>

#include "host/talvex_version.h"

namespace talvex::inline TALVEX_VERSION_NAMESPACE {

// A strict or reserved keyword: never an identifier unless written raw.
// Contextual keywords (`union`, `auto`, `default`, `macro_rules`, `raw`,
// `safe`) are identifiers, and so is `gen`, reserved only from edition 2024.
bool is_keyword(std::string_view text);

// `self`, `Self`, `super` and `crate`: keywords that may stand as path
// segments.
bool is_path_keyword(std::string_view text);

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE
