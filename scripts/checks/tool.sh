#!/usr/bin/env bash
# talvex-expand built and installed by cargo from the clone.
source "$(dirname "$0")/lib/common.sh"

cargo build -p talvex-expand --locked -q --target-dir "$check_dir/target"
tool=$check_dir/target/debug/talvex-expand
cases=$(golden_cases "$tool")
sh expand/tests/check_binary.sh "$tool" expand/Cargo.toml "$golden" || fail "the binary's checks"
cargo install --path expand --locked -q --root "$scratch/install" --target-dir "$check_dir/target"
"$scratch/install/bin/talvex-expand" --version | grep -q '^talvex-expand ' || fail "the installed tool does not run"
pass "$cases golden cases and the binary's checks; cargo install --path works"
