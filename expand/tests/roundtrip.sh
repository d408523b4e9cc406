#!/bin/sh
# Expands the example programs under DIR with talvex-expand, strips the
# library's derives and helper attributes, and builds and runs the result with
# plain rustc: the expansion must be real code that behaves as the examples'
# asserts demand, without the macro crate.
#
#   roundtrip.sh TOOL DIR
#
# Exits 77 (skipped) when rustc is not on PATH.
set -eu
tool=$1
dir=$2

if ! command -v rustc >/dev/null 2>&1; then
    echo "SKIP: rustc is not on PATH"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rustc --edition 2021 --crate-type rlib --crate-name talvex_common \
    -o "$work/libtalvex_common.rlib" "$dir/talvex_common.rs"

# The built-in layout always; rustfmt's too when the tool formats with it
# (the installed tool with rustfmt on PATH; the tests' C++ main never does).
layouts=no-format
"$tool" --no-format "$dir/std_macros.rs" >"$work/no-format.rs"
"$tool" "$dir/std_macros.rs" >"$work/formatted.rs"
cmp -s "$work/no-format.rs" "$work/formatted.rs" || layouts="$layouts rustfmt"

# The library's derives and, below, its helper attributes: the tidy check holds
# both to the table of the macros in engine/host/talvex_wire.h.
derives='EnumDisplay|EnumFromStr|EnumAll|CustomValueEnum|ConfigDisplay|FakeEncode|FakeDecode|PartialClone|MatchEachVariantMacro'
status=0
for example in std_macros partial_clone; do
    for layout in $layouts; do
        expanded=$work/$example.$layout.rs
        if [ "$layout" = no-format ]; then
            "$tool" --no-format "$dir/$example.rs" >"$expanded"
        else
            "$tool" "$dir/$example.rs" >"$expanded"
        fi
        # Drops the library's entries from the derive lists (rustfmt may have
        # merged and wrapped them), then its helper attributes. A path with a
        # leading `::`, or ending in `;` or `::`, is generated code or an import.
        lib="(talvex_proc_macros|talvex_common::frontend)::($derives)"
        sed -E \
            -e "s/(^|[( ])$lib,/\\1/g" \
            -e "s/(^|[( ])$lib\\)/\\1)/g" \
            -e "s/(^|[( ])$lib\$/\\1/" \
            -e 's/, \)\]/)]/g' \
            -e 's/#\[derive\(\)\]//g' \
            -e 's/#\[(cfg_display|partial_clone|value_enum)\([^]]*\)\] ?//g' \
            "$expanded" >"$work/$example.rs"
        if grep -n -E 'talvex_proc_macros|derive\(talvex_common|#\[(cfg_display|partial_clone|value_enum)' \
            "$work/$example.rs"; then
            echo "$example ($layout): the library's attributes are still there"
            status=1
            continue
        fi
        if ! rustc --edition 2021 -A warnings --extern talvex_common="$work/libtalvex_common.rlib" \
            -o "$work/$example" "$work/$example.rs"; then
            echo "$example ($layout): the expansion does not build; it was:"
            cat -n "$work/$example.rs"
            status=1
            continue
        fi
        if ! "$work/$example"; then
            echo "$example ($layout): the program's asserts failed"
            status=1
            continue
        fi
        echo "$example ($layout): builds and runs"
    done
done
exit $status
