#!/usr/bin/env bash
# The engine's build for x86_64-pc-windows-msvc with the compiler of kind
# $1 (cl: MSVC's cl.exe under Wine; clang-cl): the build script's one unit
# on the command line cc gives it, and each source on its own with the same
# flags, /W4 /permissive- with warnings as errors.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/msvc.sh"
run_with_fixed_layout "$@"
kind=${1:?cl or clang-cl}

lines_of toolset msvc_toolset
msvc_wrappers "$check_dir/wrappers"
lines_of compiler msvc_compiler_command "$kind" "$check_dir/wrappers"
lines_of variables msvc_compiler_variables "$kind" "$check_dir/wrappers"
wine=()
if [[ $kind == cl ]]; then
    wine_start "$check_dir/wine"
    wine=(WINEPREFIX="$WINEPREFIX" WINEDEBUG=-all)
fi
name=$(msvc_compiler_name "$kind" "${toolset[@]}" "${wine[@]}")
program=$(build_script_program)

# The unit, with the warnings given as users add flags for the target,
# after the build's own. cc prints the commands it runs, and then the
# standard error of its probe of the compiler's family too, as warnings:
# cl.exe's banner.
out=$check_dir/unit
msvc_build_script "$program" "$kind" "$out" "${toolset[@]}" "${wine[@]}" "${variables[@]}"
patterns=()
for flag in "${compiler[@]:1}" -std:c++20 -EHsc -utf-8 -MD -O1 -DNDEBUG "${msvc_warnings[@]}"; do
    patterns+=(" $flag ")
done
expect_unit "$out" "${patterns[@]}"
grep -q -- '-Wpedantic\|-fvisibility\|-fPIC\|-finline-functions' "$out/commands" && fail "$kind: GNU flags given"
# cc chose the archiver: lib.exe (the wrapper on PATH) with cl, the
# llvm-lib on PATH with clang-cl.
archiver=$(grep -- ' -out:.*talvex_engine' "$out/commands" | cut -d ' ' -f 1)
[[ $archiver == lib.exe || $archiver == */llvm-lib ]] ||
    fail "$kind: the archive is not made by lib.exe or llvm-lib: $(cat "$out/commands")"
grep -q '^cargo:rustc-link-lib=\(stdc++\|c++\)$' "$out/output" && fail "$kind: a C++ runtime is linked"
pass "the build's one unit with $name and /W4 /permissive- /WX, archived by $(basename "$archiver"); no C++ runtime linked"

lines_of flags msvc_unit_flags "$out"
count=$(engine_files library .cpp | wc -l)
(
    export "${toolset[@]}"
    engine_files library .cpp | sed 's|^|engine/|' | compile_msvc "$scratch/objects" "${compiler[@]}" "${flags[@]}"
) || fail "a library source does not compile with $name"
objects=$(find "$scratch/objects" -name '*.obj' | wc -l)
((objects == count)) || fail "$objects objects for $count sources with $name"
pass "$count sources with $name, the build's flags and /W4 /permissive- /WX"
