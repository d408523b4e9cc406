#!/bin/sh
# Runs talvex-expand on one golden case and compares what it prints with the
# recorded expectation.
#
#   run_golden.sh TOOL DIR NAME
#
# The case is DIR/NAME.rs, expanded with the arguments in NAME.args (default
# --no-format). NAME.stdout and NAME.stderr hold the expected output (a
# missing NAME.stderr means nothing on standard error), NAME.status the
# expected exit status (default 0). With UPDATE_GOLDEN=1 the outputs are
# written instead of compared.
set -u
tool=$1
dir=$2
name=$3
cd "$dir" || exit 2

args=--no-format
[ -f "$name.args" ] && args=$(cat "$name.args")
expected_status=0
[ -f "$name.status" ] && expected_status=$(cat "$name.status")

out=$(mktemp) && err=$(mktemp) || exit 2
trap 'rm -f "$out" "$err"' EXIT
# shellcheck disable=SC2086 # the arguments are words
"$tool" $args "$name.rs" >"$out" 2>"$err"
status=$?

if [ "${UPDATE_GOLDEN:-}" = 1 ]; then
    cp "$out" "$name.stdout"
    if [ -s "$err" ]; then cp "$err" "$name.stderr"; else rm -f "$name.stderr"; fi
    echo "updated $name (exit status $status)"
    exit 0
fi

failed=0
if [ "$status" -ne "$expected_status" ]; then
    echo "$name: exit status $status, expected $expected_status"
    failed=1
fi
if ! diff -u "$name.stdout" "$out"; then
    echo "$name: standard output differs from $name.stdout"
    failed=1
fi
expected_err=/dev/null
[ -f "$name.stderr" ] && expected_err=$name.stderr
if ! diff -u "$expected_err" "$err"; then
    echo "$name: standard error differs from $expected_err"
    failed=1
fi
exit $failed
