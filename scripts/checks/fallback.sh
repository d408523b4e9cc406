#!/usr/bin/env bash
# The engine's sources compile together as one unit; two that clash there
# are compiled one by one, and the build says so.
source "$(dirname "$0")/lib/common.sh"

host=$(host_triple)
program=$(build_script_program)
run_build_script "$program" "$host" "$check_dir/together" NUM_JOBS=1
pass "the engine's sources compile as one unit"

# A copy of the engine with two more sources whose helpers share a name in
# their anonymous namespaces: fine apart, an error in one unit.
package=$scratch/clash
cp -r engine "$package"
for side in a b; do
    printf 'namespace {\nint helper() { return 1; }\n}  // namespace\nint clash_%s() { return helper(); }\n' \
        "$side" >"$package/model/clash_$side.cpp"
    echo "library model/clash_$side.cpp" >>"$package/files.txt"
done
out=$check_dir/one-by-one
PACKAGE=$package WARNINGS_EXPECTED=1 run_build_script "$program" "$host" "$out" NUM_JOBS=1
grep -q '^cargo:warning=.*compiling them one by one' "$out/output" ||
    fail "the build did not say it compiled the sources one by one"
objects=$(ar t "$out/libtalvex_engine.a" | wc -l)
sources=$(engine_files library .cpp "$package" | wc -l)
((objects == sources)) || fail "the archive holds $objects objects for $sources sources"
grep -q '^cargo:rustc-link-lib=static=talvex_engine$' "$out/output" || fail "the library is not linked"
pass "one unit fails, the sources compile one by one into $objects objects"
