#!/usr/bin/env bash
# The Rust workspace with GCC and libstdc++: clippy's lints, then the unit
# tests, the usage tests' real compilations and compile-fail checks, and the
# doctests, in one target directory, which the two share the build of
# their dependencies in.
source "$(dirname "$0")/lib/common.sh"

export CXX=g++
# In CARGO_TARGET_DIR, not --target-dir: trybuild builds its cases under
# cargo's target directory as `cargo metadata` gives it, which is the
# workspace's own target/ unless the variable says otherwise.
export CARGO_TARGET_DIR=$check_dir/target
cargo clippy --workspace --all-targets --locked -- -D warnings || fail "clippy's lints"
pass "clippy over the workspace's targets, warnings as errors"
cargo test --workspace --locked || fail "cargo test --workspace"
pass "cargo test --workspace with CXX=g++"
