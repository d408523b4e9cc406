#!/usr/bin/env bash
# The published packages built and tested with every dependency their
# manifests state at the lowest version the manifest allows (`cc = "1.7"` as
# 1.7.0), so that those lower bounds stay true. They are taken apart from
# the workspace's other members, whose own requirements would lift what the
# published ones get.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/packages.sh"

copy=$scratch/published
mkdir -p "$copy"
# The tree as it is, uncommitted changes included.
git ls-files -z --cached --others --exclude-standard | tar -c --null -T - | tar -x -C "$copy"
members=$(cargo metadata --no-deps --format-version 1 --locked | python3 -c '
import json, os, sys
metadata = json.load(sys.stdin)
root = metadata["workspace_root"]
published = set(sys.argv[1:])
print(", ".join(
    json.dumps(os.path.relpath(os.path.dirname(p["manifest_path"]), root))
    for p in metadata["packages"]
    if p["name"] in published and os.path.dirname(p["manifest_path"]) != root))
' "${publishable[@]}")
sed -i "s|^members = .*|members = [$members]|" "$copy/Cargo.toml"

cd "$copy"
rm -f Cargo.lock
cargo generate-lockfile -q
lines_of lowest cargo_messages lowest-versions "${publishable[@]}" < <(cargo metadata --no-deps --format-version 1)
# One dependency lowered can hold another up (serde_json's newest asks for a
# newer serde): passes over those left, until a pass lowers none.
pending=("${lowest[@]}")
while ((${#pending[@]})); do
    left=()
    for entry in "${pending[@]}"; do
        read -r name version <<<"$entry"
        cargo update -q -p "$name" --precise "$version" 2>/dev/null || left+=("$entry")
    done
    ((${#left[@]} < ${#pending[@]})) || fail "cargo cannot take ${left[*]} together with the others"
    pending=("${left[@]}")
done
target=$check_dir/target
cargo build -q --locked --workspace --all-targets --target-dir "$target" ||
    fail "the published packages do not build with their dependencies at the lowest versions stated"
cargo test -q --locked --workspace --target-dir "$target" ||
    fail "the published packages' tests fail with their dependencies at the lowest versions stated"
pass "the published packages build and pass their tests with ${lowest[*]/ /@}"
