#!/usr/bin/env bash
# The builds for x86_64-pc-windows-msvc by cargo and rustc with the compiler
# of kind $1 (cl: MSVC's cl.exe under Wine; clang-cl), linked by rust-lld:
# talvex-expand with MSVC's runtime DLLs (/MD) and with its static runtime
# (/MT), run under Wine; and the macros' DLL with the engine of the /MD
# build, what it imports, and that it loads under Wine. cargo builds proc
# macros for the host alone: rustc builds this one for the target, in the
# environment cargo gives it.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/msvc.sh"
run_with_fixed_layout "$@"
kind=${1:?cl or clang-cl}

lines_of toolset msvc_toolset
runtime_dir=$(variable_of MSVC_WINE_BIN "${toolset[@]}")
msvc_wrappers "$check_dir/wrappers"
lines_of compiler msvc_compiler_command "$kind" "$check_dir/wrappers"
lines_of variables msvc_compiler_variables "$kind" "$check_dir/wrappers"
wine_start "$check_dir/wine"
name=$(msvc_compiler_name "$kind" "${toolset[@]}")
version=$(package_version talvex-expand)

# Runs talvex-expand, the Windows program $1, under Wine with
# WINEDLLOVERRIDES=$2: the golden cases, its version (printed on a path
# that writes nothing after it), a file whose name is not ASCII, a file with
# CR LF line ends, which must expand as the same file with LF ones does,
# and a Ctrl-Z in a literal on standard input, which text mode would read
# as its end. Prints the number of golden cases.
run_tool() {
    local exe=$1 runner
    export WINEDLLOVERRIDES=$2
    runner=$(mktemp "$scratch/tool-XXXX")
    wine_runner "$runner" "$exe"
    local named="$scratch/données é/énumération.rs"
    mkdir -p "$(dirname "$named")"
    cp "$golden/enum_derives.rs" "$named"
    grep -q $'\r$' "$golden/crlf.rs" || fail "$golden/crlf.rs has lost its CR LF line ends"
    sed 's/\r$//' "$golden/crlf.rs" >"$runner.lf.rs"
    printf 'const S: &str = "a\032b";\n' >"$runner.ctrl-z.rs"
    golden_cases "$runner"
    [[ $("$runner" --version 2>"$runner.version.err") == "talvex-expand $version" ]] ||
        { cat "$runner.version.err" >&2; fail "$exe: --version prints '$("$runner" --version)'"; }
    "$runner" --no-format "$named" >"$runner.named" || fail "$exe: cannot expand $named"
    cmp -s "$runner.named" "$golden/enum_derives.stdout" || fail "$exe: $named expands differently"
    local how
    for how in --no-format --tokens; do
        "$runner" "$how" "$golden/crlf.rs" >"$runner.crlf" || fail "$exe: cannot expand crlf.rs"
        "$runner" "$how" "$runner.lf.rs" >"$runner.lf" || fail "$exe: cannot expand crlf.rs with LF line ends"
        cmp -s "$runner.crlf" "$runner.lf" ||
            fail "$exe $how: crlf.rs expands otherwise than with LF line ends:
$(diff "$runner.lf" "$runner.crlf" | head -n 20)"
    done
    "$runner" --tokens - <"$runner.ctrl-z.rs" >"$runner.stdin" || fail "$exe: cannot expand standard input"
    "$runner" --tokens "$runner.ctrl-z.rs" | cmp -s - "$runner.stdin" ||
        fail "$exe: standard input is read otherwise than a file"
}

for crt in MD MT; do
    dir=$check_dir/target-$crt
    rustflags=()
    if [[ $crt == MT ]]; then
        rustflags=("CARGO_TARGET_${msvc_underscored^^}_RUSTFLAGS=-C target-feature=+crt-static")
    fi
    build=(build -p talvex-expand --locked --target "$msvc_triple" --target-dir "$dir")
    log=$scratch/$crt.log
    msvc_cargo "${toolset[@]}" "${variables[@]}" "${rustflags[@]}" "${build[@]}" --message-format=json \
        >"$scratch/$crt.json" 2>"$log" || { cat "$log"; fail "talvex-expand does not build with $name, /$crt"; }
    if grep 'warning' "$log" | grep -v -- "$cc_probe_misread"; then
        fail "the build with $name, /$crt, has warnings"
    fi
    # cl.exe prints its warnings to standard output, which cargo keeps in
    # the output files of the build scripts (the engine's and the tool's).
    outputs=()
    for package in talvex_engine talvex-expand; do
        outputs+=("$(cargo_messages out-dir "$package" <"$scratch/$crt.json" | sed 's|/out$|/output|')")
    done
    for output in "${outputs[@]}"; do
        [[ -f $output ]] || fail "$kind: no output of a build script at $output"
        if grep ': warning' "$output" | grep -v -- "$cc_probe_misread"; then
            fail "the build with $name, /$crt, has warnings"
        fi
    done
    exe=$(cargo_messages artifact talvex-expand bin .exe <"$scratch/$crt.json")
    file "$exe" | grep -q 'PE32+ executable' || fail "$kind: no Windows talvex-expand"
    imports=$(coff_imports "$exe")
    if [[ $crt == MD ]]; then
        grep -qx 'MSVCP140.dll' <<<"$imports" && grep -qx 'VCRUNTIME140.dll' <<<"$imports" ||
            fail "$kind, /MD: MSVC's runtime DLLs are not imported: $imports"
        copy_msvc_runtime "$runtime_dir" "$(dirname "$exe")"
        overrides=$(msvc_runtime_overrides n)
        runtime="MSVC's runtime DLLs"
    else
        grep -qix 'MSVCP140.dll\|VCRUNTIME140.*' <<<"$imports" &&
            fail "$kind, /MT: MSVC's runtime DLLs are still imported: $imports"
        overrides=$(msvc_runtime_overrides '')
        runtime="no runtime DLL of MSVC's"
    fi
    cases=$(run_tool "$exe" "$overrides")
    pass "talvex-expand by cargo with $name, /$crt, under Wine with $runtime: $cases golden cases, a file name outside ASCII, CR LF read as LF, standard input as bytes"
done

# The macros' DLL, with the engine's crate of the /MD build.
md_target=$check_dir/target-MD
rlib=$(cargo_messages artifact talvex_engine lib .rlib <"$scratch/MD.json") || fail "$kind: no rlib of the engine's crate"
macros_rustc_env() { cargo metadata --no-deps --format-version 1 --locked | cargo_messages rustc-env talvex_proc_macros; }
lines_of package_env macros_rustc_env
dll_dir=$check_dir/proc-macro
env "${toolset[@]}" "${package_env[@]}" rustc --edition 2021 --crate-type proc-macro \
    --crate-name talvex_proc_macros --target "$msvc_triple" -C linker=rust-lld --extern talvex_engine="$rlib" \
    --extern proc_macro -L "dependency=$md_target/$msvc_triple/debug/deps" --out-dir "$dll_dir" src/lib.rs \
    2>"$scratch/dll.log" || { cat "$scratch/dll.log"; fail "$kind: the macros' DLL does not build"; }
if grep 'warning' "$scratch/dll.log"; then
    fail "$kind: the macros' DLL has warnings"
fi
dll=$dll_dir/talvex_proc_macros.dll
file "$dll" | grep -q 'PE32+ executable (DLL)' || fail "$kind: no Windows DLL: $(file "$dll")"
imports=$(coff_imports "$dll")
grep -qx 'MSVCP140.dll' <<<"$imports" || fail "$kind: the DLL does not import MSVC's C++ runtime: $imports"
grep -viE '^(kernel32|ntdll|advapi32|userenv|ws2_32|bcryptprimitives|api-ms-win-[a-z0-9-]+|msvcp140(_[0-9a-z_]+)?|vcruntime140(_1)?)\.dll$' <<<"$imports" &&
    fail "$kind: the DLL imports more than system libraries and the VC runtime: $imports"
decls=$(llvm-readobj --coff-exports "$dll" | sed -n 's/^ *Name: \(__rustc_proc_macro_decls_.*\)$/\1/p')
[[ -n $decls ]] || fail "$kind: the DLL exports no proc macros"

# Loaded as Windows loads it, every import found, with MSVC's runtime.
loader=$scratch/loader
mkdir -p "$loader"
options=(-nologo)
[[ $kind == clang-cl ]] && options=(-fuse-ld=lld-link-19)
env "${toolset[@]}" "${compiler[@]}" "${options[@]}" -W4 -WX -MD scripts/wine-load-library.c \
    "-Fo$loader/" "-Fe$loader/load.exe" >"$loader/build.log" || { cat "$loader/build.log"; fail "$kind: the loader"; }
cp "$dll" "$loader/"
copy_msvc_runtime "$runtime_dir" "$loader"
status=0
WINEDEBUG="$wine_errors" WINEDLLOVERRIDES=$(msvc_runtime_overrides n) wine "$loader/load.exe" \
    "$loader/talvex_proc_macros.dll" "$decls" >"$loader/load.log" 2>&1 || status=$?
[[ $status == 0 ]] || echo "the loader's exit status under Wine: $status" >>"$loader/load.log"
grep -q '^loaded' "$loader/load.log" || { cat "$loader/load.log"; fail "$kind: the macros' DLL does not load under Wine"; }
pass "the macros' DLL for $msvc_triple with the engine by $name: imports $(xargs <<<"$imports"), and loads under Wine"
