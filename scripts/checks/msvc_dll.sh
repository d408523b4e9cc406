#!/usr/bin/env bash
# The macros' DLL for x86_64-pc-windows-msvc, with the engine the compiler
# of kind $1 (cl: MSVC's cl.exe under Wine; clang-cl) compiled: what it
# imports, and that it loads under Wine. cargo builds proc macros for the
# host alone; rustc builds this one for the target, linked by rust-lld with
# the engine's crate, in the environment cargo gives it.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/msvc.sh"
kind=${1:?cl or clang-cl}

lines_of toolset msvc_toolset
runtime_dir=$(variable_of MSVC_WINE_BIN "${toolset[@]}")
msvc_wrappers "$check_dir/wrappers"
lines_of compiler msvc_compiler_command "$kind" "$check_dir/wrappers"
lines_of variables msvc_compiler_variables "$kind" "$check_dir/wrappers"
wine_start "$check_dir/wine"
name=$(msvc_compiler_name "$kind" "${toolset[@]}")

target=$check_dir/target
rlib=$(msvc_cargo "${toolset[@]}" "${variables[@]}" build -p talvex_engine --locked --target "$msvc_triple" \
    --target-dir "$target" --message-format=json 2>"$scratch/engine.log" |
    cargo_messages artifact talvex_engine lib .rlib) || { cat "$scratch/engine.log"; fail "$kind: the engine's crate"; }
macros_rustc_env() { cargo metadata --no-deps --format-version 1 --locked | cargo_messages rustc-env talvex_proc_macros; }
lines_of package_env macros_rustc_env
dll_dir=$check_dir/proc-macro
env "${toolset[@]}" "${package_env[@]}" rustc --edition 2021 --crate-type proc-macro \
    --crate-name talvex_proc_macros --target "$msvc_triple" -C linker=rust-lld --extern talvex_engine="$rlib" \
    --extern proc_macro -L "dependency=$target/$msvc_triple/debug/deps" --out-dir "$dll_dir" src/lib.rs \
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
WINEDLLOVERRIDES=$(msvc_runtime_overrides n) wine "$loader/load.exe" "$loader/talvex_proc_macros.dll" "$decls" \
    >"$loader/load.log" 2>&1 || true
grep -q '^loaded' "$loader/load.log" || { cat "$loader/load.log"; fail "$kind: the macros' DLL does not load under Wine"; }
pass "the macros' DLL for $msvc_triple with the engine by $name: imports $(xargs <<<"$imports"), and loads under Wine"
