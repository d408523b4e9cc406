#!/usr/bin/env bash
# The engine's build script for targets other than the host's.
source "$(dirname "$0")/lib/common.sh"

program=$(build_script_program)

# Windows with mingw: the engine compiled and archived by cc as for that
# target, then linked into a program, which shows that nothing it calls is
# missing there.
out=$check_dir/windows-gnu
run_build_script "$program" x86_64-pc-windows-gnu "$out"
grep -qx 'cargo:rustc-link-lib=stdc++' "$out/output" || fail "mingw: libstdc++ is not linked"
cat >"$out/program.cpp" <<'CPP'
#include "host/talvex_engine.h"
int main() {
  TalvexResult result = talvex_engine_expand(0, 0, 0);
  talvex_engine_release(result.data);
  return 0;
}
CPP
x86_64-w64-mingw32-g++ -static -I engine "$out/program.cpp" "$out/libtalvex_engine.a" -o "$out/program.exe"
file "$out/program.exe" | grep -q 'PE32+ executable' || fail "mingw: no Windows program"
pass "x86_64-pc-windows-gnu: the engine compiles without warnings and links into a program"

out=$check_dir/aarch64-linux
run_build_script "$program" aarch64-unknown-linux-gnu "$out"
for object in "$out"/*.o; do
    file "$object" | grep -q 'ARM aarch64' || fail "aarch64: $object is not an aarch64 object"
done
pass "aarch64-unknown-linux-gnu: the engine compiles without warnings to aarch64 objects"

# What cannot run here, stand-in compilers record the command lines of:
# Clang for macOS, and the real cl.exe builds at OPT_LEVEL 0 only
# (msvc_sources), so the other levels' flags are read off a stand-in's.
stand_ins "$scratch/bin" clang++ cl.exe lib.exe
expect_levels "$program" x86_64-pc-windows-msvc "$check_dir/msvc-levels" "0:-O1 1:-O1 2:-O2 3:-O2 s:-O1 z:-O1" \
    PATH="$scratch/bin:$PATH" CXX=cl.exe
grep -qxF '#pragma optimize("", off)' "$check_dir/msvc-levels/0/talvex_engine.cpp" ||
    fail "x86_64-pc-windows-msvc: cl's unit at OPT_LEVEL 0 compiles every source optimised"
grep -q '#pragma' "$check_dir/msvc-levels/2/talvex_engine.cpp" &&
    fail "x86_64-pc-windows-msvc: cl's unit at OPT_LEVEL 2 holds a pragma"
pass "x86_64-pc-windows-msvc: cl gets -O1 for OPT_LEVEL 0, 1, s and z, -O2 for 2 and 3; at 0 its unit leaves the cold sources unoptimised"

out=$check_dir/macos
run_build_script "$program" x86_64-apple-darwin "$out" PATH="$scratch/bin:$PATH" CXX=clang++ AR=ar \
    MACOSX_DEPLOYMENT_TARGET=10.12 STAND_IN_LOG="$out/commands"
expect_unit "$out" 'clang++ .*-mmacosx-version-min=10.12 -std=c++20 .*-fvisibility=hidden' ' -Oz '
grep -q -- '-finline-functions-called-once' "$out/commands" && fail "macos: a GCC flag given to Clang"
grep -qx 'cargo:rustc-link-lib=c++' "$out/output" || fail "macos: libc++ is not linked"
pass "x86_64-apple-darwin: Clang gets C++20 and the deployment target; libc++ is linked"
