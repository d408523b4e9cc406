// TALVEX_NOINLINE keeps a function out of line. The template lexer's rarer
// steps carry it, which Clang would otherwise inline into the lexer's one
// loop, whatever their size, as it inlines every function called once (see
// "What the engine's code does for its build" in engine/README.md). An
// attribute has no portable spelling, hence the macro: MSVC warns of `gnu::`
// attributes, which GCC and Clang (clang-cl too) read.
#pragma once

#if defined(_MSC_VER) && !defined(__clang__)
#define TALVEX_NOINLINE __declspec(noinline)
#else
#define TALVEX_NOINLINE [[gnu::noinline]]
#endif
