#!/usr/bin/env bash
# talvex-expand built for Windows with mingw-w64, run under Wine.
source "$(dirname "$0")/lib/common.sh"
run_with_fixed_layout "$@"

# cc takes the mingw-w64 compiler for this target, and rustc links with it.
target=$check_dir/target
cargo build -p talvex-expand --locked --target x86_64-pc-windows-gnu --target-dir "$target" \
    2>"$scratch/windows-build.log" || { cat "$scratch/windows-build.log"; fail "the Windows build failed"; }
if grep 'warning' "$scratch/windows-build.log"; then
    fail "the Windows build has warnings"
fi
bin=$target/x86_64-pc-windows-gnu/debug
file "$bin/talvex-expand.exe" | grep -q 'PE32+ executable' || fail "no Windows talvex-expand"
x86_64-w64-mingw32-gcc -shared -Wall -Wextra -Werror scripts/wine-process-prng.c -ladvapi32 \
    -o "$bin/bcryptprimitives.dll"

wine_start "$check_dir/wine"
# The C++ runtime's DLLs, which a mingw-w64 installation's bin directory on
# PATH provides on Windows.
runtime=$(dirname "$(x86_64-w64-mingw32-g++ -print-file-name=libstdc++-6.dll)")
export WINEPATH="Z:${runtime//\//\\}"
wine_runner "$scratch/wine-tool" "$bin/talvex-expand.exe"
cases=$(golden_cases "$scratch/wine-tool")
# rustfmt is not on Wine's PATH: the tool's own layout, without complaint.
"$scratch/wine-tool" "$golden/enum_derives.rs" >"$scratch/unformatted.out" 2>"$scratch/unformatted.err" ||
    { cat "$scratch/unformatted.err"; fail "Windows: the tool fails without rustfmt"; }
cmp -s "$scratch/unformatted.out" "$golden/enum_derives.stdout" && [[ ! -s $scratch/unformatted.err ]] ||
    { cat "$scratch/unformatted.err"; fail "Windows: without rustfmt the output is not the built-in layout"; }
# A file name outside ASCII reaches the file system whole.
named="$scratch/données é/énumération.rs"
mkdir -p "$(dirname "$named")"
cp "$golden/enum_derives.rs" "$named"
"$scratch/wine-tool" --no-format "$named" >"$scratch/named.out" 2>"$scratch/named.err" ||
    { cat "$scratch/named.err"; fail "Windows: cannot expand $named"; }
cmp -s "$scratch/named.out" "$golden/enum_derives.stdout" || fail "Windows: $named expands differently"
pass "Windows talvex-expand under Wine: $cases golden cases, no rustfmt, a file name outside ASCII"

# With CXXSTDLIB_STATIC the program needs no C++ runtime DLL.
CXXSTDLIB_STATIC=1 cargo build -p talvex-expand --locked -q --target x86_64-pc-windows-gnu \
    --target-dir "$target-static"
static_bin=$target-static/x86_64-pc-windows-gnu/debug
cp "$bin/bcryptprimitives.dll" "$static_bin/"
x86_64-w64-mingw32-objdump -p "$static_bin/talvex-expand.exe" | grep -qi 'DLL Name: lib\(stdc++\|gcc\)' &&
    fail "Windows: CXXSTDLIB_STATIC still links a C++ runtime DLL"
wine_runner "$scratch/static-tool" "$static_bin/talvex-expand.exe"
WINEPATH='' "$scratch/static-tool" --no-format "$golden/enum_derives.rs" >"$scratch/static.out" \
    2>"$scratch/static.err" || { cat "$scratch/static.err"; fail "Windows: the CXXSTDLIB_STATIC build does not run"; }
cmp -s "$scratch/static.out" "$golden/enum_derives.stdout" ||
    fail "Windows: the program built with CXXSTDLIB_STATIC expands differently"
pass "Windows talvex-expand with CXXSTDLIB_STATIC=1 runs without the C++ runtime's DLLs"
