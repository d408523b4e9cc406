#!/usr/bin/env bash
# A library crate as careful crates write one, tests/lints: missing docs,
# warnings, the allow-by-default lints such crates turn on and clippy's
# pedantic and nursery groups all denied, every macro derived on public
# items. Clippy passes it in editions 2018, 2021 and 2024, and its
# documentation shows the items the macros generate with their docs.
source "$(dirname "$0")/lib/common.sh"

target=$check_dir/target
# One package for each edition, all of the same source.
for edition in 2018 2021 2024; do
    cargo clippy -q --locked -p "talvex_lints_$edition" --target-dir "$target" ||
        fail "clippy's and rustc's lints find fault with the generated code in edition $edition"
    pass "clippy and the strict lints pass a crate deriving every macro, edition $edition"
done

cargo doc -q --locked --no-deps -p talvex_lints_2021 --target-dir "$target" || fail "cargo doc of tests/lints"
# Each generated public item's entry on its type's page, up to the next
# item's, holds a doc block.
python3 - "$target/doc/talvex_lints_2021/enum.Level.html" <<'PYTHON' || fail "a generated item is shown without its doc"
import html, re, sys

page = open(sys.argv[1], encoding="utf-8").read()
for item in ("method.to_str", "associatedconstant.ALL"):
    start = page.index(f'id="{item}"')
    entry = page[start:page.find("<section id=", start + 1)]
    doc = re.search(r'<div class="docblock"><p>(.*?)</p>', entry)
    if doc is None:
        sys.exit(f"{item} has no doc")
    print(f"ok: cargo doc shows {item.split('.')[1]} documented: {html.unescape(doc.group(1))}")
PYTHON
