#!/usr/bin/env bash
# The engine's and talvex-expand's C++ tests, built by CMake with GCC.
source "$(dirname "$0")/lib/common.sh"

build=$check_dir/build
CXX=g++ configure_cmake "$build" -DCMAKE_BUILD_TYPE=Debug
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" || fail "the C++ tests"
pass "the C++ tests of the engine and of talvex-expand, built with GCC"
