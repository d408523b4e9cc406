#!/usr/bin/env bash
# The published packages as the registry gets them: packaged together, each
# verified against the others' packaged crates, what each ships and states,
# and what a user builds from them.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/packages.sh"

selected=()
for package in "${publishable[@]}"; do selected+=(-p "$package"); done
# cargo takes a crate of a registry for the same whatever its contents once
# its version is known: it extracts the packaged crates under CARGO_HOME
# once for each version, and keeps what it built of them. Left from an
# earlier run of the same version, either would be verified against.
for package in "${publishable[@]}"; do
    rm -rf "${CARGO_HOME:-$HOME/.cargo}"/registry/src/*/"$package"-[0-9]*
done
rm -rf "$check_dir/target"
cargo package "${selected[@]}" --locked --allow-dirty -q --target-dir "$check_dir/target"
cargo metadata --no-deps --format-version 1 --locked |
    python3 scripts/check-manifests.py "${publishable[@]}" || fail "a package's manifest"

# What each ships: what its build uses, its readme and both licenses.
unpacked=$scratch/packages
files=0
mkdir -p "$unpacked"
for package in "${publishable[@]}"; do
    listed=$(cargo package -p "$package" --allow-dirty --list)
    if grep -E '(^|/)(tests|bench|fuzz|demo|scripts|target)/|CMakeLists\.txt' <<<"$listed"; then
        fail "$package ships what its build does not use"
    fi
    for file in README.md LICENSE-MIT LICENSE-APACHE; do
        grep -qx "$file" <<<"$listed" || fail "$package does not ship $file"
    done
    files=$((files + $(wc -l <<<"$listed")))
    version=$(package_version "$package")
    tar -xzf "$check_dir/target/package/$package-$version.crate" -C "$unpacked"
    mv "$unpacked/$package-$version" "$unpacked/$package"
done
# The engine and the tool ship every file their lists name, and the list.
for package in engine:talvex_engine expand:talvex-expand; do
    for file in files.txt $(awk '$1 !~ /^#/ && NF == 2 { print $2 }' "${package%:*}/files.txt"); do
        [[ -f $unpacked/${package#*:}/$file ]] || fail "${package#*:} does not ship $file"
    done
done
for file in LICENSE-MIT LICENSE-APACHE; do
    for package in engine expand common; do
        cmp -s "$file" "$package/$file" || fail "$package/$file differs from the workspace's $file"
    done
done

# Outside the repository, which would take the packages for members of its
# workspace, and with every dependency on one of them taken from its
# packaged crate.
patches=()
for package in "${publishable[@]}"; do
    patches+=(--config "patch.crates-io.$package.path=\"$unpacked/$package\"")
done
target=$check_dir/from-packages
(cd "$unpacked/talvex_engine" && cargo test -q "${patches[@]}" --target-dir "$target") >/dev/null ||
    fail "the engine's tests fail from its package"
for crate in talvex_proc_macros talvex_common; do
    (cd "$unpacked/$crate" && cargo test --doc -q "${patches[@]}" --target-dir "$target") >/dev/null ||
        fail "the doctests of $crate fail from its package"
done
for package in "${publishable[@]}"; do
    (cd "$unpacked/$package" && document "${patches[@]}" --target-dir "$target") ||
        fail "cargo doc of $package fails from its package"
done

# talvex-expand installed from its package, as `cargo install` does.
(cd "$unpacked/talvex-expand" &&
    cargo install -q --path . "${patches[@]}" --root "$scratch/install-packaged" --target-dir "$target")
tool=$scratch/install-packaged/bin/talvex-expand
sh expand/tests/run_golden.sh "$tool" "$golden" partial_clone ||
    fail "talvex-expand installed from its package expands differently"

# A new crate that depends on talvex_common alone derives PartialClone.
user=$scratch/common-user
mkdir -p "$user/src"
cat >"$user/Cargo.toml" <<'MANIFEST'
[package]
name = "common_user"
version = "0.1.0"
edition = "2021"

[dependencies]
talvex_common = "0.1"

[workspace]
MANIFEST
cat >"$user/src/main.rs" <<'MAIN'
use talvex_common::frontend::PartialClone;

#[derive(PartialClone, Debug, PartialEq)]
struct Query {
    text: String,
    #[partial_clone(default)]
    rows: Vec<u64>,
}

fn main() {
    let query = Query { text: "select".into(), rows: vec![1] };
    assert_eq!(query.partial_clone(), Query { text: "select".into(), rows: vec![] });
    println!("ok");
}
MAIN
(cd "$user" && cargo run -q "${patches[@]}" --target-dir "$target") | grep -qx ok ||
    fail "a crate that depends on the packaged talvex_common cannot derive PartialClone"
# Taken from the packaged crates, none from the registry.
python3 - "$user/Cargo.lock" "${publishable[@]}" <<'PY' || fail "the crate did not use the packaged crates"
import sys, tomllib
packages = tomllib.load(open(sys.argv[1], "rb"))["package"]
ours = [p for p in packages if p["name"] in sys.argv[2:]]
sys.exit(len(ours) != 3 or any("source" in p for p in ours))
PY
pass "${#publishable[@]} packages verified ($files files); from the packaged crates: the engine's tests, the doctests, their documentation, talvex-expand installed, a crate using talvex_common alone"
