// talvex-expand around a C++ main, for the tests that run the program (its
// golden files, round trips and the binary's checks): the tool's C++ from
// its command line on, as the cargo package builds it. The package's Rust
// main formats the output with rustfmt; this one has no formatter, so the
// tool prints its own layout, as the installed tool does without rustfmt.
#include <cstddef>

#include "talvex_expand_main.h"

extern "C" int talvex_expand_host_rustfmt(const char*, std::size_t, void*, void (*)(void*, const char*, std::size_t)) {
  return 1;  // no rustfmt
}

int main(int argc, char** argv) { return talvex_expand_main(argc, argv); }
