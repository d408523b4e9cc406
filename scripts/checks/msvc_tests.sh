#!/usr/bin/env bash
# The engine's and talvex-expand's C++ tests built by MSVC's cl.exe, with
# GoogleTest, and run under Wine with MSVC's runtime DLLs.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/msvc.sh"
run_with_fixed_layout "$@"

lines_of toolset msvc_toolset
runtime_dir=$(variable_of MSVC_WINE_BIN "${toolset[@]}")
msvc_wrappers "$check_dir/wrappers"
lines_of compiler msvc_compiler_command cl "$check_dir/wrappers"
wine_start "$check_dir/wine"
name=$(msvc_compiler_name cl "${toolset[@]}")
program=$(build_script_program)
lines_of flags msvc_build_flags "$program" "$scratch/flags"
gtest=/usr/src/googletest/googletest
build=$scratch/build
# The engine's flags, with talvex-expand's sources, where the lexer of whole
# files is, and the tool's version, as its build gives them.
cl=("${compiler[@]}" "${flags[@]}" -I expand "-DTALVEX_EXPAND_VERSION=\"$(package_version talvex-expand)\"")
# Each step ends the subshell on its failure itself: the subshell's own
# errexit does not count where its status is tested.
(
    export "${toolset[@]}"
    printf '%s\n' "$gtest/src/gtest-all.cc" "$gtest/src/gtest_main.cc" |
        compile_msvc "$build/gtest" "${cl[@]}" -I "$gtest/include" -I "$gtest" &
    engine_files library .cpp | sed 's|^|engine/|' |
        compile_msvc "$build/engine" "${cl[@]}" "${msvc_warnings[@]}" || exit 1
    # The lexer of whole files, which the tests lex their fixtures with.
    expand_files file_lexer .cpp | sed 's|^|expand/|' |
        compile_msvc "$build/file_lexer" "${cl[@]}" "${msvc_warnings[@]}" || exit 1
    # MSVC's traditional preprocessor splits raw strings in macro
    # arguments, which the tests' EXPECT_EQ hold: the conforming one.
    tests=("${cl[@]}" "${msvc_warnings[@]}" -Zc:preprocessor -I "$gtest/include")
    printf '%s\n' engine/tests/*.cpp | compile_msvc "$build/tests" "${tests[@]}" \
        "-DTALVEX_GRAMMAR_CASES=\"$repo/engine/tests/grammar/items.txt\"" \
        "-DTALVEX_DEEP_GRAMMAR_CASES=\"$repo/engine/tests/grammar/deep.txt\"" || exit 1
    printf '%s\n' engine/tests/alloc/*.cpp | compile_msvc "$build/alloc" "${tests[@]}" || exit 1
    # The tool's C++ but the process around it (entry.cpp, and the formatter
    # it calls), which its tests do not run; the msvc check runs it in the
    # tool that cargo builds.
    { printf '%s\n' expand/tests/*_test.cpp
        expand_files tool .cpp | grep -v -E '^(entry|rustfmt)\.cpp$' | sed 's|^|expand/|'; } |
        compile_msvc "$build/tool" "${tests[@]}" || exit 1
    wait $! || exit 1
) || fail "the engine's tests do not compile with $name"
bin=$build/bin
mkdir -p "$bin"
common=("$build"/gtest/*.obj "$build"/engine/*.obj "$build"/file_lexer/*.obj)
# Wine's err: lines, which WINEDEBUG=-all keeps quiet, are shown with a
# link or a test that fails, beside the exit status.
for program in talvex_tests:tests talvex_alloc_tests:alloc talvex_expand_tests:tool; do
    status=0
    WINEDEBUG="$wine_errors" env "${toolset[@]}" "${compiler[@]}" link -nologo "-out:$bin/${program%:*}.exe" \
        "$build/${program#*:}"/*.obj "${common[@]}" >"$build/link.log" 2>&1 || status=$?
    ((status == 0)) || { cat "$build/link.log"; fail "${program%:*} does not link (exit status $status)"; }
done
copy_msvc_runtime "$runtime_dir" "$bin"
total=0
for program in talvex_tests talvex_alloc_tests talvex_expand_tests; do
    status=0
    WINEDEBUG="$wine_errors" WINEDLLOVERRIDES=$(msvc_runtime_overrides n) wine "$bin/$program.exe" \
        >"$build/$program.log" 2>&1 || status=$?
    ((status == 0)) || { cat "$build/$program.log"; fail "$program fails under Wine (exit status $status)"; }
    passed_tests=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$build/$program.log" | tr -d '\r')
    [[ -n $passed_tests ]] || { cat "$build/$program.log"; fail "$program ran no tests"; }
    total=$((total + passed_tests))
done
pass "the engine's C++ tests built by $name with GoogleTest $(dpkg-query -W -f '${Version}' libgtest-dev | cut -d - -f 1), under Wine with MSVC's runtime DLLs: $total tests passed"
