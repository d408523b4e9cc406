#!/usr/bin/env bash
# The Rust workspace with GCC and libstdc++: clippy's lints, then the unit
# tests, the usage tests' real compilations and compile-fail checks, and the
# doctests, in one target directory, which the two share the build of
# their dependencies in.
source "$(dirname "$0")/lib/common.sh"

export CXX=g++
target=$check_dir/target
cargo clippy --workspace --all-targets --locked --target-dir "$target" -- -D warnings || fail "clippy's lints"
pass "clippy over the workspace's targets, warnings as errors"
cargo test --workspace --locked --target-dir "$target" || fail "cargo test --workspace"
pass "cargo test --workspace with CXX=g++"
