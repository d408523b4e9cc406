#!/usr/bin/env bash
# The macros built by the oldest compilers checked: the usage tests and the
# demo with GCC 11, and the demo with Clang 13 and libc++ 13.
source "$(dirname "$0")/lib/common.sh"

target=$check_dir/gcc11
# trybuild's builds too (see workspace.sh).
CXX=g++-11 CARGO_TARGET_DIR=$target cargo test -p talvex_usage --locked -q >"$scratch/gcc11.log" 2>&1 ||
    { cat "$scratch/gcc11.log"; fail "the usage tests fail with g++-11"; }
tests=$(grep -oE 'test result: ok\. [0-9]+ passed' "$scratch/gcc11.log" | awk '{ n += $4 } END { print n + 0 }')
CXX=g++-11 cargo run -p talvex_demo --locked --target-dir "$target" -q >"$scratch/demo-gcc11.out"
grep -q . "$scratch/demo-gcc11.out" || fail "the demo printed nothing with g++-11"
pass "the usage tests ($tests tests) and the demo with CXX=g++-11"

if ! root=$(libcxx13_root); then
    skip "libc++ 13 could not be downloaded ($repo/target/checks/libcxx13/download.log)"
    exit 0
fi
# The demo again, the macros linked against libc++ 13 and loaded with it by
# rustc: the same output as with GCC 11.
headers=$(libcxx13_headers "$root")
lib=$(libcxx13_libraries "$root")
target=$check_dir/libcxx13
CXX=clang++-13 CXXFLAGS="-nostdinc++ -isystem $headers" CXXSTDLIB=c++ \
    CARGO_ENCODED_RUSTFLAGS="-Lnative=$lib"$'\x1f'"-Clink-arg=-Wl,-rpath,$lib" \
    cargo build -p talvex_demo --locked --target-dir "$target" -q --message-format=json >"$scratch/libcxx13.json"
CXX=clang++-13 CXXFLAGS="-nostdinc++ -isystem $headers" CXXSTDLIB=c++ \
    CARGO_ENCODED_RUSTFLAGS="-Lnative=$lib"$'\x1f'"-Clink-arg=-Wl,-rpath,$lib" \
    cargo run -p talvex_demo --locked --target-dir "$target" -q >"$scratch/demo-libcxx13.out"
cmp -s "$scratch/demo-gcc11.out" "$scratch/demo-libcxx13.out" ||
    fail "the demo prints differently with clang++-13 and libc++ 13"
library=$(proc_macro_library <"$scratch/libcxx13.json")
dynamic=$(readelf -d "$library")
grep -q 'NEEDED.*\[libc++\.so\.1\]' <<<"$dynamic" && grep -qF "runpath: [$lib]" <<<"$dynamic" ||
    fail "the proc macro is not linked against libc++ 13: $dynamic"
pass "the demo with clang++-13 and libc++ 13, as with GCC 11"
