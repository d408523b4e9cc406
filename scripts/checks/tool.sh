#!/usr/bin/env bash
# talvex-expand built and installed by cargo from the clone.
source "$(dirname "$0")/lib/common.sh"

cargo build -p talvex-expand --locked -q --target-dir "$check_dir/target"
tool=$check_dir/target/debug/talvex-expand
cases=$(golden_cases "$tool")
sh expand/tests/check_binary.sh "$tool" expand/Cargo.toml "$golden" || fail "the binary's checks"
# The round trip in rustfmt's layout too, which only this build of the tool
# prints: the C++ tests' program has no formatter.
sh expand/tests/roundtrip.sh "$tool" expand/tests/roundtrip >"$scratch/roundtrip.log" ||
    { cat "$scratch/roundtrip.log"; fail "the round trip through rustc"; }
if command -v rustfmt >/dev/null; then
    grep -q '(rustfmt): builds and runs' "$scratch/roundtrip.log" || fail "the round trip did not run in rustfmt's layout"
fi
cargo install --path expand --locked -q --root "$scratch/install" --target-dir "$check_dir/target"
"$scratch/install/bin/talvex-expand" --version | grep -q '^talvex-expand ' || fail "the installed tool does not run"
pass "$cases golden cases, the binary's checks and the round trip in both layouts; cargo install --path works"
