/* The engine's version line: 0_1 for every 0.1.x release, 2 for every 2.x.
   Each name the engine gives the linker carries it: the C entry's, which
   the defines below give to the names callers write, and the C++'s, all of
   it in the inline namespace talvex::TALVEX_VERSION_NAMESPACE (callers
   write talvex::). So do the links value of the engine's package
   (talvex_engine_0_1) and the C entry's names in its Rust extern block
   (engine/src/lib.rs). Two majors of the library can so sit in one build
   graph and link into one program, neither taking the other's symbols or
   inline functions.

   scripts/bump-version writes the line in every place that holds it; the
   engine's build script fails when this header or the links value does not
   match the package's version. */
#ifndef TALVEX_VERSION_H
#define TALVEX_VERSION_H

#define TALVEX_VERSION_NAMESPACE v0_1

#define talvex_engine_expand talvex_engine_0_1_expand
#define talvex_engine_release talvex_engine_0_1_release

#endif
