#!/usr/bin/env bash
# A build at -j2 of a crate that uses the macros and syn runs no more
# compilers (C++ and rustc) at once than -j allows: the engine's compile
# takes no more than the build script's own job.
source "$(dirname "$0")/lib/common.sh"

# The build stands alone, as a user's does: not in the test command's pool
# of jobs, which cargo would join.
unset MAKEFLAGS CARGO_MAKEFLAGS MFLAGS
crate=$scratch/jobserver
mkdir -p "$crate/src"
cat >"$crate/Cargo.toml" <<EOF
[package]
name = "jobserver_check"
version = "0.0.0"
edition = "2021"
publish = false

[dependencies]
talvex_proc_macros = { path = "$repo" }
syn = { version = "2", features = ["full"] }

[workspace]
EOF
echo '#[derive(talvex_proc_macros::EnumAll)] pub enum E { A }' >"$crate/src/lib.rs"
cp scripts/logging-wrapper "$scratch/log-cxx"
cp scripts/logging-wrapper "$scratch/log-rustc"
log=$scratch/jobs.log
: >"$log"
target=$check_dir/target
rm -rf "$target"
(cd "$crate" && JOBS_LOG="$log" CXX="$scratch/log-cxx c++" RUSTC_WRAPPER="$scratch/log-rustc" \
    cargo build -j2 -q --target-dir "$target")
# Each line is "start|end TIME"; the most at once is the highest count
# reached, ends before starts at the same time.
most=$(sort -k2,2n -k1,1 "$log" | awk '$1 == "start" { n++; if (n > m) m = n } $1 == "end" { n-- } END { print m + 0 }')
compilers=$(grep -c '^start' "$log")
((most <= 2)) || fail "$most compilers ran at once at -j2"
cxx=$(grep -c "^start [0-9]* c++$" "$log" || true)
((cxx > 0)) || fail "no C++ compiler run was logged"
pass "$compilers compiler runs ($cxx of them C++), at most $most at once at -j2"
