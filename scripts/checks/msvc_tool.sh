#!/usr/bin/env bash
# talvex-expand built by cargo for x86_64-pc-windows-msvc with the compiler
# of kind $1 (cl: MSVC's cl.exe under Wine; clang-cl), linked by rust-lld
# with MSVC's runtime DLLs (/MD) and with its static runtime (/MT), and run
# under Wine.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/msvc.sh"
kind=${1:?cl or clang-cl}

lines_of toolset msvc_toolset
runtime_dir=$(variable_of MSVC_WINE_BIN "${toolset[@]}")
msvc_wrappers "$check_dir/wrappers"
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
