#!/usr/bin/env bash
# A crate of a user on the oldest Rust the crates state, with the newest
# dependencies that ask for no newer one, as cargo 1.84 and later choose
# them by rust-version.
source "$(dirname "$0")/lib/common.sh"

version=$(msrv)
crate=$scratch/msrv
mkdir -p "$crate/src"
cat >"$crate/Cargo.toml" <<MANIFEST
[package]
name = "msrv_user"
version = "0.1.0"
edition = "2021"
rust-version = "$version"

[dependencies]
talvex_proc_macros = { path = "$repo" }

[workspace]
MANIFEST
cat >"$crate/src/main.rs" <<'MAIN'
use talvex_proc_macros::{EnumDisplay, EnumFromStr};

#[derive(EnumDisplay, EnumFromStr, Debug, PartialEq)]
enum Dir {
    North,
    South,
}

fn main() {
    assert_eq!(Dir::South.to_string(), "South");
    assert_eq!("north".parse::<Dir>(), Ok(Dir::North));
    println!("ok");
}
MAIN
(cd "$crate" && CARGO_RESOLVER_INCOMPATIBLE_RUST_VERSIONS=fallback cargo generate-lockfile -q)
(cd "$crate" && cargo "+$version" run -q --target-dir "$check_dir/target") | grep -qx ok ||
    fail "the macros do not work with Rust $version"
pass "a crate that uses the macros builds and runs with Rust $version"
