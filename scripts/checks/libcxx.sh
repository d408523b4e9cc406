#!/usr/bin/env bash
# The usage tests with Clang and libc++.
source "$(dirname "$0")/lib/common.sh"

export CXX=clang++ CXXFLAGS=-stdlib=libc++
# trybuild's builds too (see workspace.sh).
export CARGO_TARGET_DIR=$check_dir/target
cargo test -p talvex_usage --locked -q || fail "the usage tests with clang++ -stdlib=libc++"
library=$(cargo build -p talvex_proc_macros --locked -q --message-format=json |
    proc_macro_library)
needed=$(readelf -d "$library" | grep NEEDED)
grep -q 'libc++\.so' <<<"$needed" || fail "the proc macro does not link libc++: $needed"
grep -q 'libstdc++' <<<"$needed" && fail "the proc macro links libstdc++ as well: $needed"
pass "usage tests with clang++ -stdlib=libc++; the proc macro links libc++ only"
