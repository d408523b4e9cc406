#!/usr/bin/env bash
# talvex-expand built by cargo for the macOS target $1 (aarch64-apple-darwin
# or x86_64-apple-darwin), compiled and linked by zig through
# scripts/zig-cc-macos, and read back: the program's and its C++ objects'
# architecture and minimum macOS.
source "$(dirname "$0")/lib/common.sh"
triple=${1:?a macOS target}

zig=(python3 -m ziglang)
if [[ -n ${ZIG:-} ]]; then
    zig=("$ZIG")
elif command -v zig >/dev/null; then
    zig=(zig)
fi
zig_version=$("${zig[@]}" version 2>/dev/null) || fail "zig is not installed (.ci/run installs it from PyPI)"
# A copy of the wrapper at a path without spaces, since cc splits a compiler
# or archiver variable that names a mode after the program.
wrapper=$scratch/zig/zig-cc-macos
mkdir -p "$scratch/zig/MacOSX.sdk"
cp scripts/zig-cc-macos "$wrapper"
# zig builds libc++ for the target on the first link, and keeps it here
# from run to run.
cache=$check_dir/zig-cache
target=$check_dir/target

# aarch64 at rustc's and cc's own default, 11.0; x86_64 at 10.12, the oldest
# rustc defaults to and the one the availability check takes, given in
# MACOSX_DEPLOYMENT_TARGET as users give it.
deployment=(-u MACOSX_DEPLOYMENT_TARGET)
case $triple in
aarch64-*) minimum=11.0 arch=arm64 ;;
x86_64-*) minimum=10.12 arch=x86_64 deployment=(MACOSX_DEPLOYMENT_TARGET=10.12) ;;
esac

# The minimum macOS versions in the load commands of the Mach-O files named,
# one line for each file or archive member: LC_BUILD_VERSION's minos for the
# macOS platform, or LC_VERSION_MIN_MACOSX's version, which linkers write
# for targets older than 10.14.
macho_minimum_os() {
    llvm-objdump --macho --private-headers "$@" | awk '
        $1 == "cmd" { cmd = $2; platform = "" }
        cmd == "LC_BUILD_VERSION" && $1 == "platform" { platform = $2 }
        cmd == "LC_BUILD_VERSION" && $1 == "minos" && platform == "macos" { print $2 }
        cmd == "LC_VERSION_MIN_MACOSX" && $1 == "version" { print $2 }'
}

underscored=${triple//-/_}
# SDKROOT names an empty SDK so that rustc does not look for Xcode's and
# warn that it is missing; zig links with libraries of its own.
env "${deployment[@]}" ZIG_GLOBAL_CACHE_DIR="$cache/global" ZIG_LOCAL_CACHE_DIR="$cache/local" \
    SDKROOT="$scratch/zig/MacOSX.sdk" "CXX_$underscored=$wrapper" "CC_$underscored=$wrapper cc" \
    "AR_$underscored=$wrapper ar" "CARGO_TARGET_${underscored^^}_LINKER=$wrapper" \
    cargo build -p talvex-expand --locked --target "$triple" --target-dir "$target" --message-format=json \
    >"$scratch/build.json" 2>"$scratch/build.log" || { cat "$scratch/build.log"; fail "the build for $triple failed"; }
if grep 'warning' "$scratch/build.log"; then
    fail "the build for $triple has warnings"
fi
program=$(cargo_messages artifact talvex-expand bin <"$scratch/build.json")
file "$program" | grep -q "Mach-O 64-bit $arch executable" ||
    fail "$triple: not a Mach-O $arch program: $(file "$program")"
[[ $(macho_minimum_os "$program") == "$minimum" ]] ||
    fail "$triple: the program's minimum macOS is $(macho_minimum_os "$program" | xargs), not $minimum"
# Every object of the C++ archives this build's scripts made, compiled for
# the same macOS as the program is linked for.
archives=()
for package in talvex_engine talvex-expand; do
    out=$(cargo_messages out-dir "$package" <"$scratch/build.json") || fail "$triple: no build script ran for $package"
    mapfile -t -O "${#archives[@]}" archives < <(find "$out" -name 'lib*.a')
done
((${#archives[@]} == 2)) || fail "$triple: not two C++ archives: ${archives[*]}"
versions=$(macho_minimum_os "${archives[@]}")
objects=$(grep -c . <<<"$versions" || true)
members=$(for archive in "${archives[@]}"; do llvm-ar t "$archive"; done | wc -l)
[[ $(sort -u <<<"$versions") == "$minimum" ]] && ((objects == members)) ||
    fail "$triple: of $members objects, $objects are for macOS, and not all $minimum: $(sort <<<"$versions" | uniq -c | xargs)"
# The C++ runtime is zig's libc++, linked in: nothing outside the system's
# own libraries is loaded. That libc++ applies none of the availability
# rules of Apple's, which the macos check covers.
dylibs=$(llvm-objdump --macho --dylibs-used "$program" | tail -n +2 | awk '{ print $1 }')
grep -qvE '^/usr/lib/|^/System/Library/' <<<"$dylibs" && fail "$triple: loads libraries not on macOS: $dylibs"
pass "$triple: a Mach-O $arch program for macOS $minimum, and its $objects C++ objects, through zig $zig_version"
