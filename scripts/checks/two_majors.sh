#!/usr/bin/env bash
# This tree and a copy of it moved to the next major by scripts/bump-version,
# side by side: an application that uses both, through a library of each
# and in one crate of its own, builds and prints what both majors'
# macros generated; and one program links both engines, each under a name of
# its own, and runs a macro through each.
source "$(dirname "$0")/lib/common.sh"

current=$scratch/current
next=$scratch/next
for copy in "$current" "$next"; do
    mkdir -p "$copy"
    # The tree as it is, uncommitted changes included.
    git ls-files -z --cached --others --exclude-standard | tar -c --null -T - | tar -x -C "$copy"
done
(cd "$next" && git init -q && git add -A && python3 scripts/bump-version --next-major) ||
    fail "scripts/bump-version --next-major"
this_version=$(cd "$current" && package_version talvex_proc_macros)
next_version=$(cd "$next" && package_version talvex_proc_macros)

# Crates outside both trees, with one target directory kept between runs.
crate() {
    local name=$1 dependencies=$2 kind=$3
    mkdir -p "$scratch/$name/src"
    cat >"$scratch/$name/Cargo.toml" <<MANIFEST
[package]
name = "$name"
version = "0.1.0"
edition = "2021"

[dependencies]
$dependencies
MANIFEST
    [[ $kind == bin ]] && printf '\n[workspace]\n' >>"$scratch/$name/Cargo.toml"
    cat >"$scratch/$name/src/$([[ $kind == bin ]] && echo main || echo lib).rs"
}

crate with_this "talvex_proc_macros = { path = \"$current\" }" lib <<'RUST'
use talvex_proc_macros::{EnumAll, EnumDisplay};

#[derive(Clone, Copy, EnumAll, EnumDisplay)]
pub enum Shape {
    Circle,
    Square,
}
RUST
crate with_next "talvex_proc_macros = { path = \"$next\" }" lib <<'RUST'
use talvex_proc_macros::{EnumAll, EnumDisplay};

#[derive(Clone, Copy, EnumAll, EnumDisplay)]
pub enum Colour {
    Red,
    Green,
}
RUST
# The application derives with both majors itself too: both proc-macro
# libraries, each with its engine, in one compiler run.
crate app "with_this = { path = \"../with_this\" }
with_next = { path = \"../with_next\" }
this_major = { package = \"talvex_proc_macros\", path = \"$current\" }
next_major = { package = \"talvex_proc_macros\", path = \"$next\" }" bin <<'RUST'
#[derive(this_major::EnumDisplay)]
enum Old {
    Before,
}

#[derive(next_major::EnumDisplay)]
enum New {
    After,
}

fn main() {
    let shapes: Vec<_> = with_this::Shape::ALL.iter().map(|s| s.to_str()).collect();
    let colours: Vec<_> = with_next::Colour::ALL.iter().map(|c| c.to_string()).collect();
    println!("with_this: Shape::ALL {shapes:?}");
    println!("with_next: Colour::ALL {colours:?}");
    println!("app: {} {}", Old::Before, New::After);
}
RUST
output=$(cd "$scratch/app" && cargo run -q --target-dir "$check_dir/app") ||
    fail "an application that uses $this_version and $next_version does not build"
expected='with_this: Shape::ALL ["Circle", "Square"]
with_next: Colour::ALL ["Red", "Green"]
app: Before After'
[[ $output == "$expected" ]] || fail "the application printed:
$output"
pass "an application using $this_version and $next_version, through a library of each and in one crate, prints: $(
    paste -sd ';' <<<"$output" | sed 's/;/; /g')"

# Both engines in one program: each its own symbols, C and C++, so that
# the linker takes neither's for the other's.
crate engines "this_engine = { package = \"talvex_engine\", path = \"$current/engine\" }
next_engine = { package = \"talvex_engine\", path = \"$next/engine\" }" bin <<'RUST'
/// The records of `enum E { A }`, as the bridge writes them.
const INPUT: &[u8] = &[
    0, 0, 4, 0, 0, 0, b'e', b'n', b'u', b'm', // `enum`
    0, 0, 1, 0, 0, 0, b'E', // `E`
    3, 1, // `{`
    0, 0, 1, 0, 0, 0, b'A', // `A`
    4, // `}`
];

fn main() {
    let this = this_engine::expand(this_engine::Macro::EnumAll, INPUT).expect("this engine");
    let next = next_engine::expand(next_engine::Macro::EnumAll, INPUT).expect("the next engine");
    assert_eq!(&*this, &*next);
    println!("both engines expanded EnumAll alike, {} bytes", this.len());
}
RUST
output=$(cd "$scratch/engines" && cargo run -q --target-dir "$check_dir/engines") ||
    fail "one program does not link and run both engines"
program=$check_dir/engines/debug/engines
this_line=$(sed -n 's/^#define TALVEX_VERSION_NAMESPACE //p' "$current/engine/host/talvex_version.h")
next_line=$(sed -n 's/^#define TALVEX_VERSION_NAMESPACE //p' "$next/engine/host/talvex_version.h")
symbols=$(nm --demangle "$program")
for line in "$this_line" "$next_line"; do
    grep -q "talvex::$line::" <<<"$symbols" || fail "the program holds no C++ of talvex::$line"
    grep -q " talvex_engine_${line#v}_expand$" <<<"$symbols" || fail "the program holds no talvex_engine_${line#v}_expand"
done
pass "one program links talvex_engine $this_version and $next_version ($this_line and $next_line): $output"
