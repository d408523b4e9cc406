// TALVEX_NOINLINE keeps a function out of line: for the engine's helpers
// that are called from one place, which the compilers would otherwise inline
// into their callers, making those larger and dearer to optimise for no
// gain in speed. An attribute has no portable spelling, hence the macro:
// MSVC warns of `gnu::` attributes, which GCC and Clang (clang-cl too) read.
#pragma once

#if defined(_MSC_VER) && !defined(__clang__)
#define TALVEX_NOINLINE __declspec(noinline)
#else
#define TALVEX_NOINLINE [[gnu::noinline]]
#endif
