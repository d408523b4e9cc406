#!/usr/bin/env bash
# Of what differs between the hosts rustc runs on, the signedness of char is
# what a lexer meets: the engine's C++ tests again with it unsigned, as it
# is on Linux for aarch64 and Arm.
source "$(dirname "$0")/lib/common.sh"

build=$check_dir/build
CXX=g++ configure_cmake "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-funsigned-char
cmake --build "$build" >/dev/null
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" >"$scratch/ctest.log" ||
    { cat "$scratch/ctest.log"; fail "the engine's tests fail with char unsigned"; }
pass "the engine's C++ tests with char unsigned: $(grep -oE '[0-9]+ tests failed out of [0-9]+' "$scratch/ctest.log")"
