#!/usr/bin/env bash
# The documentation of the published packages as docs.rs builds it, and what
# rustdoc does not check of it.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/packages.sh"

target=$check_dir/target
# Pages of an earlier run are not kept: cargo writes every page anew into an
# empty folder. rustdoc links another crate's items to that crate's pages
# only when they are already in the folder, so the packages are documented
# in two rounds, those the others link to first.
rm -rf "$target/doc"
document --locked -p talvex_engine -p talvex_proc_macros --target-dir "$target" ||
    fail "cargo doc of the engine and the macros"
document --locked -p talvex_common -p talvex-expand --target-dir "$target" || fail "cargo doc of talvex_common and talvex-expand"
# Cargo names a crate's documentation after the crate, with underscores.
python3 scripts/check-docs.py "$target/doc" "${publishable[@]//-/_}" ||
    fail "the documentation's links, the compile error its front page quotes, or the README's table of the macros"
pass "${#publishable[@]} packages documented with DOCS_RS=1, offline, without a warning; their links, the quoted compile error and the README's table"
