// Applies the library's macros to a whole Rust source file the way the
// compiler does: finds every item, at any depth, that derives one of the
// library's derives or carries its attribute macro, runs the macro and
// splices its output into the file.
#pragma once

#include <string>
#include <vector>

#include "file_lexer/file_lexer.hpp"
#include "host/registry.hpp"
#include "model/tokens.hpp"

namespace talvex::tools {

struct Diagnostic {
  SourceLocation at;
  std::string message;
};

struct Expanded {
  TokenStream tokens;  // spans index the locations of the source that was expanded
  std::vector<Diagnostic> errors;
};

// The file with every use expanded: a derive's output after its item, which
// stays as written; the attribute macro's output in place of its item. A
// macro that fails leaves its item unexpanded and adds a diagnostic at the
// macro's name. `source` must have lexed without error.
Expanded expand_file(const LexedSource& source);

// The whole of `source` taken as the item of `entry`: only the macro's
// output, or a diagnostic at the item's first token.
Expanded expand_item(const MacroEntry& entry, const LexedSource& source);

}  // namespace talvex::tools
