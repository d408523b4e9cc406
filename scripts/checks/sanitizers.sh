#!/usr/bin/env bash
# The C++ tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
# where any memory error, leak or undefined behaviour fails the test.
source "$(dirname "$0")/lib/common.sh"

build=$check_dir/build
CXX=g++ configure_cmake "$build" -DCMAKE_BUILD_TYPE=Debug -DTALVEX_SANITIZE=ON
cmake --build "$build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" || fail "the C++ tests under the sanitizers"
pass "the C++ tests under AddressSanitizer and UndefinedBehaviorSanitizer"
