#!/usr/bin/env bash
# The fuzz targets built under AddressSanitizer and UndefinedBehaviorSanitizer,
# each run on its seeds (the repository's fixtures), the inputs that once
# failed it and a short session that is the same on every run: see
# engine/fuzz/run --check. A finding fails the check, shown with its input,
# its file and how to run it again.
source "$(dirname "$0")/lib/common.sh"

files_in() { if [[ -d $1 ]]; then find "$1" -type f | wc -l; else echo 0; fi; }

build=$check_dir/build
FUZZ_CXX=clang++-14 FUZZ_BUILD=$build engine/fuzz/run --check || fail "a fuzz target did not build, or found a fault (above)"
for target in lexer parser expand; do
    seeds=$(files_in "$build/seeds/$target")
    regressions=$(files_in "engine/fuzz/regressions/$target")
    ((seeds > 0)) || fail "no seeds for fuzz_$target"
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$target.log")
    pass "fuzz_$target: $seeds seeds, $regressions regressions, then $((executions - seeds - regressions)) inputs at a fixed seed: no finding"
done
