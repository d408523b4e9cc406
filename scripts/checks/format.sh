#!/usr/bin/env bash
# The layout of the Rust and C++ sources.
source "$(dirname "$0")/lib/common.sh"

cargo fmt --all -- --check || fail "rustfmt would change the layout (cargo fmt --all)"
pass "the Rust sources as rustfmt lays them out"
git ls-files -z '*.cpp' '*.hpp' '*.h' '*.c' | xargs -0 clang-format --dry-run -Werror ||
    fail "clang-format would change the layout"
pass "the C and C++ sources as clang-format lays them out"
