#!/usr/bin/env bash
# Each of the engine's sources on its own, without a warning.
source "$(dirname "$0")/lib/common.sh"

count=$(checked_sources | wc -l)
for compiler in "g++" "clang++" "clang++ -stdlib=libc++" "clang++-19"; do
    # shellcheck disable=SC2086 # a compiler with its flags, split on purpose
    compile_each_source $compiler || fail "a source does not compile with $compiler"
    pass "$count sources with $compiler"
done
