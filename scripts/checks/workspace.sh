#!/usr/bin/env bash
# The Rust workspace with GCC and libstdc++: unit tests, the usage tests'
# real compilations and compile-fail checks, and the doctests.
source "$(dirname "$0")/lib/common.sh"

CXX=g++ cargo test --workspace --locked --target-dir "$check_dir/target" || fail "cargo test --workspace"
pass "cargo test --workspace with CXX=g++"
