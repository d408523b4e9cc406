// talvex-expand: prints a Rust file with the library's macros expanded.
#include "talvex_expand_main.h"

int main(int argc, char** argv) { return talvex_expand_main(argc, argv); }
