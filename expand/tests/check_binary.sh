#!/bin/sh
# Checks of the built talvex-expand that only the real binary shows.
#
#   check_binary.sh TOOL CARGO_TOML GOLDEN_DIR
set -u
tool=$1
cargo_toml=$2
golden=$3
status=0

# The version is the one in the tool's manifest.
crate_version=$(sed -n 's/^version = "\(.*\)"$/\1/p' "$cargo_toml" | head -n 1)
if [ "$("$tool" --version)" != "talvex-expand $crate_version" ]; then
    echo "version: '$("$tool" --version)', but the crate is $crate_version"
    status=1
fi

# Without rustfmt on PATH the built-in layout is printed, with no complaint.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" --no-format "$golden/enum_derives.rs" >"$work/expected"
PATH=/nonexistent "$tool" "$golden/enum_derives.rs" >"$work/out" 2>"$work/err"
if [ $? -ne 0 ] || ! cmp -s "$work/expected" "$work/out" || [ -s "$work/err" ]; then
    echo "without rustfmt on PATH the output is not the built-in layout:"
    diff -u "$work/expected" "$work/out"
    cat "$work/err"
    status=1
fi

# Standard input is named <stdin> in messages.
message=$(printf '#[derive(EnumAll)]\nstruct S;\n' | "$tool" - 2>&1 >/dev/null)
if [ "$message" != "<stdin>:1:10: error: EnumAll only supports enums; S is not an enum" ]; then
    echo "standard input: '$message'"
    status=1
fi
exit $status
