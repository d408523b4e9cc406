/* talvex-expand as a C function, for the program around it: the cargo
   package's Rust main (src/main.rs), and the C++ main of the tests that run
   the program (tests/tool_main.cpp). */
#ifndef TALVEX_EXPAND_MAIN_H
#define TALVEX_EXPAND_MAIN_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Runs talvex-expand on the process's standard streams with the program's
   arguments (argv[0] is the program's name); returns the exit status. Never
   throws. Arguments are UTF-8 on Windows, the system's bytes elsewhere. */
int talvex_expand_main(int argc, const char* const* argv);

/* What the program around the tool provides to format the output: runs
   rustfmt on `source` and passes the formatted text to `append(sink, ...)`,
   in one or more pieces. Returns 0 when formatted, 1 when rustfmt is not on
   PATH (the tests' C++ main always answers so), 2 when it failed. */
int talvex_expand_host_rustfmt(const char* source, size_t size, void* sink,
                               void (*append)(void* sink, const char* text, size_t size));

#ifdef __cplusplus
}
#endif

#endif
