#!/usr/bin/env bash
# The variables users set for native builds, as the engine's build script
# passes them on to cc, through stand-in compilers that record their
# command lines.
source "$(dirname "$0")/lib/common.sh"

program=$(build_script_program)
host=$(host_triple)
stand_ins "$scratch/bin" clang++ g++
bin=$scratch/bin

out=$check_dir/flags
run_build_script "$program" "$host" "$out" PATH="$bin:$PATH" CXX=clang++ STAND_IN_LOG="$out/commands" \
    "CXXFLAGS_${host//-/_}=-DFROM_TARGET" HOST_CXXFLAGS=-DFROM_HOST CXXSTDLIB=c++
expect_unit "$out" ' -Oz .* -DFROM_HOST -DFROM_TARGET '
grep -qx 'cargo:rustc-link-lib=c++' "$out/output" || fail "CXXSTDLIB=c++ is not linked"
pass "CXXFLAGS_<target> and HOST_CXXFLAGS reach the compile, the more specific last; CXXSTDLIB=c++ is linked"

# Each family's unit leaves its cold sources unoptimised by its own pragma.
grep -qx '#pragma clang optimize off' "$out/talvex_engine.cpp" ||
    fail "Clang's unit compiles every source optimised"
grep -q '#pragma GCC' "$out/talvex_engine.cpp" && fail "Clang's unit holds GCC's pragma"

# GCC gets the build's level and its GCC-only flags.
out=$check_dir/gcc
run_build_script "$program" "$host" "$out" PATH="$bin:$PATH" CXX=g++ STAND_IN_LOG="$out/commands"
expect_unit "$out" ' -Og .*-finline-functions-called-once .*-fno-forward-propagate .*-fno-tree-ccp'
grep -qx '#pragma GCC optimize ("O0")' "$out/talvex_engine.cpp" ||
    fail "GCC's unit compiles every source optimised"
grep -q '#pragma clang' "$out/talvex_engine.cpp" && fail "GCC's unit holds Clang's pragma"
pass "GCC compiles the engine as one unit at -Og, with the inlining of functions called once, four passes" \
    "left out and its cold sources unoptimised"

# A raised OPT_LEVEL is honoured; only level 0's -Og takes GCC's flags.
raised="1:-O1 2:-O2 3:-O2 s:-Os z:-Os"
expect_levels "$program" "$host" "$check_dir/gcc-levels" "0:-Og+gcc $raised" PATH="$bin:$PATH" CXX=g++
pass "GCC: OPT_LEVEL 0 gives -Og and GCC's flags of that level, 1 -O1, 2 and 3 -O2, s and z -Os"
expect_levels "$program" "$host" "$check_dir/clang-levels" "0:-Oz $raised" PATH="$bin:$PATH" CXX=clang++
pass "Clang: OPT_LEVEL 0 gives -Oz, 1 -O1, 2 and 3 -O2, s and z -Os"

out=$check_dir/no-defaults
run_build_script "$program" "$host" "$out" PATH="$bin:$PATH" CXX=clang++ STAND_IN_LOG="$out/commands" \
    CRATE_CC_NO_DEFAULTS=1 CXXSTDLIB=
expect_unit "$out" ' -std=c++20 '
unit_command_in "$out" | grep -q -- '-fPIC\| -O[0-9gsz] \|-ffunction-sections' &&
    fail "CRATE_CC_NO_DEFAULTS: cc's default flags are given"
grep -q '^cargo:rustc-link-lib=\(stdc++\|c++\)$' "$out/output" && fail "CXXSTDLIB= links a C++ runtime"
pass "CRATE_CC_NO_DEFAULTS leaves out cc's default flags; an empty CXXSTDLIB links no runtime"
