#!/usr/bin/env bash
# Each of the engine's sources with the oldest compilers checked: GCC 11,
# Clang 13 with libstdc++, and Clang 13 with libc++ 13.
source "$(dirname "$0")/lib/common.sh"

count=$(checked_sources | wc -l)
compile_each_source g++-11 || fail "a source does not compile with g++-11"
pass "$count sources with g++-11"
compile_each_source clang++-13 || fail "a source does not compile with clang++-13"
pass "$count sources with clang++-13 and libstdc++"

if ! root=$(libcxx13_root); then
    skip "libc++ 13 could not be downloaded ($repo/target/checks/libcxx13/download.log):"
    tail -n 3 "$repo/target/checks/libcxx13/download.log"
    exit 0
fi
# Its headers in place of the installed libc++'s, which -stdlib=libc++
# would find first.
headers=$(libcxx13_headers "$root")
version=$(echo '#include <version>' | clang++-13 -nostdinc++ -isystem "$headers" -x c++ -std=c++20 -dM -E - |
    awk '$2 == "_LIBCPP_VERSION" { print $3 }')
[[ $version == 13000 ]] || fail "the unpacked headers are libc++ $version, not 13"
compile_each_source clang++-13 -nostdinc++ -isystem "$headers" ||
    fail "a source does not compile with clang++-13 and libc++ 13"
pass "$count sources with clang++-13 and libc++ 13"
