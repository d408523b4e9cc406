# What the checks of scripts/test share. Each check script sources this file
# first; scripts/test runs it from the repository's root with CHECK,
# CHECK_DIR (what the check keeps between runs, its own) and CHECK_SCRATCH
# (a fresh directory) set. Nothing here sets a variable for another
# function to read: each function takes what it needs as arguments and
# prints what it finds.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../../.."
repo=$PWD
check_dir=${CHECK_DIR:?the checks are run by scripts/test}
scratch=${CHECK_SCRATCH:?the checks are run by scripts/test}
golden=expand/tests/golden

fail() {
    echo "FAILED: $*" >&2
    exit 1
}
pass() { echo "ok: $*"; }
skip() { echo "skipped: $*"; }

# Functions run when the check ends, however it ends, the last registered
# first: on_exit FUNCTION.
exit_handlers=()
on_exit() { exit_handlers+=("$1"); }
run_exit_handlers() {
    local status=$? i
    for ((i = ${#exit_handlers[@]} - 1; i >= 0; i--)); do
        "${exit_handlers[i]}" || true
    done
    return $status
}
trap run_exit_handlers EXIT
# Stopped by a signal, the check ends through its exit handlers too.
trap 'exit 143' TERM
trap 'exit 130' INT

# Reads the lines that the command after $1 prints into the array named $1,
# failing the check when the command fails, which `mapfile < <(command)`
# would not.
lines_of() {
    local -n into=$1
    local out
    out=$("${@:2}") || fail "$2 failed"
    into=()
    [[ -z $out ]] || mapfile -t into <<<"$out"
}

# The triple of the machine the checks run on.
host_triple() { rustc -vV | sed -n 's/^host: //p'; }

# The oldest Rust the crates state.
msrv() { sed -n 's/^rust-version = "\(.*\)"$/\1/p' Cargo.toml; }

# What cargo's JSON says: see scripts/checks/lib/cargo_messages.py.
cargo_messages() { python3 "$repo/scripts/checks/lib/cargo_messages.py" "$@"; }

# The version of workspace package $1.
package_version() { cargo metadata --no-deps --format-version 1 --locked | cargo_messages version "$1"; }

# The files of part $2 that end in $3 (.cpp) in the file list of the
# package in directory $1, by their paths under it.
listed_files() {
    local package=$1 part=$2 suffix=$3
    awk -v part="$part" -v suffix="$suffix" '$1 == part && substr($2, length($2) - length(suffix) + 1) == suffix {
        print $2 }' "$package/files.txt"
}

# The engine's files of part $1 (library) that end in $2, by their paths
# under engine/ (or under the engine directory $3).
engine_files() { listed_files "${3:-engine}" "$1" "$2"; }

# talvex-expand's files of part $1 (file_lexer, tool) that end in $2, by
# their paths under expand/.
expand_files() { listed_files expand "$1" "$2"; }

# The sources that the checks compile one by one with each compiler: the
# engine's library and the lexer of whole files, by their paths from the
# repository's root.
checked_sources() {
    engine_files library .cpp | sed 's|^|engine/|'
    expand_files file_lexer .cpp | sed 's|^|expand/|'
}

# Runs talvex-expand's golden cases with the tool $1 and prints how many
# ran; what differs, the tool's standard error included, goes to standard
# error.
golden_cases() {
    local case cases=0
    for case in "$golden"/*.rs; do
        sh expand/tests/run_golden.sh "$1" "$golden" "$(basename "$case" .rs)" >&2 ||
            fail "golden case $(basename "$case" .rs), with $1"
        cases=$((cases + 1))
    done
    echo "$cases"
}

# Compiles each of checked_sources on its own with the compiler and flags
# given, warnings as errors.
compile_each_source() {
    checked_sources |
        xargs -P "$(nproc)" -I{} sh -c 'source=$1
            shift
            "$@" -std=c++20 -Og -Wall -Wextra -Wpedantic -Werror -I engine -I expand -c -o /dev/null "$source" ||
                { echo "failed: $* $source" >&2; exit 255; }' sh {} "$@"
}

# The CARGO_CFG_* variables cargo gives a build script for target $1: the
# target's cfg as rustc prints it, the values of one name joined by commas.
cargo_cfg() {
    rustc --print cfg --target "$1" | awk -F= '{
        name = "CARGO_CFG_" toupper($1); value = $2; gsub(/"/, "", value)
        if (name in cfg) { cfg[name] = cfg[name] "," value } else { cfg[name] = value; names[++n] = name }
    } END { for (i = 1; i <= n; i++) print names[i] "=" cfg[names[i]] }'
}

# Builds the engine's build script, once for every check that runs it (in
# a target directory of its own, which cargo locks while it builds), and
# prints the program's path.
build_script_program() {
    local program
    program=$(cargo build -p talvex_engine --locked --target-dir "$repo/target/checks/build-script" \
        --message-format=json 2>/dev/null | cargo_messages artifact talvex_engine custom-build)
    [[ -x $program ]] || fail "cannot find the engine's build script"
    echo "$program"
}

# Configures the root CMake project into the build directory $1 with the
# arguments that follow. A build directory that an older tree configured from
# another source directory (engine/, before the root project) is made anew.
configure_cmake() {
    local build=$1
    shift
    if [[ -f $build/CMakeCache.txt ]] && ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$repo" "$build/CMakeCache.txt"; then
        rm -rf "$build"
    fi
    cmake -S "$repo" -B "$build" -G Ninja "$@" >/dev/null
}

# Runs the build script $1 as cargo would for target $2 into the directory
# $3, with the variables that follow (NAME=VALUE...), on the package in
# $PACKAGE (default: engine/). Warnings it prints fail the check unless
# WARNINGS_EXPECTED is set.
run_build_script() {
    local program=$1 target=$2 out=$3 package=${PACKAGE:-$repo/engine} cfg manifest
    shift 3
    lines_of cfg cargo_cfg "$target"
    lines_of manifest cargo_messages manifest-env "$package/Cargo.toml"
    rm -rf "$out"
    mkdir -p "$out"
    env -i PATH="$PATH" HOME="$HOME" RUSTC="$(command -v rustc)" \
        CARGO_MANIFEST_DIR="$package" OUT_DIR="$out" TARGET="$target" HOST="$(host_triple)" \
        NUM_JOBS=4 OPT_LEVEL=0 DEBUG=true PROFILE=debug CARGO_ENCODED_RUSTFLAGS= "${cfg[@]}" "${manifest[@]}" \
        "$@" "$program" >"$out/output" 2>&1 ||
        { cat "$out/output"; fail "the build script failed for $target"; }
    if [[ -z ${WARNINGS_EXPECTED:-} ]] && grep '^cargo:warning=' "$out/output"; then
        fail "the build for $target has warnings"
    fi
}

# The command line that compiled the engine's one unit, among the commands
# a stand-in compiler logged in $1/commands (or that cc printed there).
unit_command=' -c .*talvex_engine\.cpp$'
unit_command_in() {
    local out=$1 count
    count=$(grep -c -- "$unit_command" "$out/commands" || true)
    ((count == 1)) || fail "the engine was not compiled as one unit: $(cat "$out/commands")"
    grep -- "$unit_command" "$out/commands"
}

# The build in $1 compiled the engine as one unit, by a command that
# matches each pattern that follows.
expect_unit() {
    local out=$1 pattern command
    shift
    command=$(unit_command_in "$out")
    for pattern in "$@"; do
        grep -q -- "$pattern" <<<"$command" || fail "the unit's compile command does not match '$pattern':
$command"
    done
}

# The commands cc ran in a build, from the lines CC_ENABLE_DEBUG_OUTPUT has
# it print into the build script's output file $1: one a line, unquoted.
cc_commands() { sed -n 's/^running: //p' "$1" | tr -d '"'; }

# The proc-macro library among the artifacts of a cargo build whose JSON
# messages come on standard input.
proc_macro_library() { cargo_messages artifact talvex_proc_macros proc-macro; }

# Writes the script $1, which runs the Windows program $2 under Wine in the
# environment it is given. Windows writes standard output and error in text
# mode, every line ended by CR LF; the golden files hold LF. One CR is taken
# off each line, so one written by the program itself would show. What
# Wine says of the program (its err: lines) is kept apart from the
# program's own standard error, in $1.wine, and printed after it, marked,
# when the program fails, so that a fault of Wine and one of the program
# read differently; what the program prints is left as it is, for the
# golden files.
wine_runner() {
    cat >"$1" <<EOF
#!/bin/sh
WINEDEBUG=$wine_errors wine "$2" "\$@" >"$1.out" 2>"$1.err"
status=\$?
sed 's/\r\$//' <"$1.out"
sed 's/\r\$//' <"$1.err" | grep -v -E '$wine_line' >&2
grep -E '$wine_line' <"$1.err" >"$1.wine"
if [ \$status -ne 0 ] && [ -s "$1.wine" ]; then
    echo "(Wine said, of the program that ended with exit status \$status:)" >&2
    cat "$1.wine" >&2
fi
exit \$status
EOF
    chmod +x "$1"
}

# The lines Wine writes of its own on a program's standard error.
wine_line='^([0-9a-f]+:)?(err|fixme|warn):|^wine(server)?:|^wine client error'

# WINEDEBUG for the programs whose failures the checks show: of Wine's own
# messages, its errors only (its err: lines).
wine_errors=-all,err+all

# Wine maps a page of its own at a fixed address in every program it
# starts. Where the system lays a process out at random, something else is
# now and then at that address already, and the program does not start
# ("failed to map the shared user data: c0000018"): 3 starts in 15,000
# here, none in 45,000 with the layout fixed. A check that runs Wine
# programs calls this first, with its arguments, to run again with the
# layout fixed, which every process it starts inherits.
run_with_fixed_layout() {
    ((0x$(</proc/self/personality) & 0x0040000)) && return 0
    exec setarch "$(uname -m)" --addr-no-randomize "$BASH" "$0" "$@"
}

# Makes the Wine prefix $1 once, then starts its server, persistent, for
# every program the check runs: a server that leaves a few seconds after its
# last client may be going as the next program connects, which then loses
# it. wine_stop, run when the check ends, stops it and waits until it has
# gone. Programs then need WINEPREFIX=$1 (and WINEDEBUG=-all, to keep
# Wine's notes off their standard error). A prefix is made from one that
# Wine made whole once for all the checks (wine_template): a copy, but for
# the DLLs Wine put in it (some 650 MB), which are links to the same files.
wine_start() {
    local prefix=$1 template
    template=$(wine_template)
    if [[ ! -d $prefix ]]; then
        rm -rf "$prefix.new"
        cp -al "$template" "$prefix.new"
        # Whatever Wine may write to is the prefix's own file.
        find "$prefix.new" -type f ! -path '*/windows/system32/*' ! -path '*/windows/winsxs/*' -print0 |
            xargs -0 -n 64 sh -c 'for file; do cp -p "$file" "$file.copy" && mv "$file.copy" "$file"; done' sh
        mv "$prefix.new" "$prefix"
    fi
    export WINEPREFIX=$prefix WINEDEBUG=-all
    # A server left by a run that was killed would keep this one from
    # starting: no other check uses the prefix.
    wine_stop
    wineserver -p || fail "Wine's server does not start for $prefix"
    on_exit wine_stop
    # The prefix's services start with its first program and stay with the
    # server, holding that program's standard streams open: started here
    # with none, a program whose output goes through a pipe ends it.
    wineboot </dev/null >/dev/null 2>&1 || fail "Wine's services do not start in $prefix"
}

# Makes the Wine prefix that the checks' prefixes are made from, once, and
# prints where it is.
wine_template() {
    local dir=$repo/target/checks/wine-template
    mkdir -p "$dir"
    (
        flock 9
        [[ -f $dir/prefix/ready ]] && exit 0
        local attempt
        for attempt in 1 2; do
            rm -rf "$dir/prefix"
            # wineserver -w waits until the boot's programs and its server
            # have ended: the prefix is then whole.
            if WINEPREFIX=$dir/prefix WINEDEBUG=-all wineboot --init >"$dir/wineboot.log" 2>&1 &&
                WINEPREFIX=$dir/prefix wineserver -w; then
                touch "$dir/prefix/ready"
                exit 0
            fi
            echo "Wine's start failed (attempt $attempt of 2):" >&2
            cat "$dir/wineboot.log" >&2
        done
        exit 1
    ) 9>"$dir/lock" || fail "Wine does not start"
    echo "$dir/prefix"
}
wine_stop() {
    wineserver -k 2>/dev/null || true
    wineserver -w || true
}

# Unpacks libc++ 13 once, for every check, and prints where: Debian's
# packages of it conflict with the installed libc++, so they are not
# installed. Fails when apt cannot download them; the download's output is
# in the directory printed's download.log.
libcxx13_root() {
    local dir=$repo/target/checks/libcxx13
    mkdir -p "$dir"
    (
        flock 9
        if [[ ! -f $dir/root/unpacked ]]; then
            rm -rf "$dir/debs" "$dir/root"
            mkdir -p "$dir/debs"
            (cd "$dir/debs" && apt-get download libc++-13-dev libc++1-13 libc++abi-13-dev libc++abi1-13 \
                libunwind-13 libunwind-13-dev) >"$dir/download.log" 2>&1 || exit 1
            local deb
            for deb in "$dir"/debs/*.deb; do
                dpkg-deb -x "$deb" "$dir/root"
            done
            touch "$dir/root/unpacked"
        fi
    ) 9>"$dir/lock" || return 1
    echo "$dir/root"
}

# The headers and libraries of libc++ 13 under the root $1.
libcxx13_headers() { echo "$1/usr/lib/llvm-13/include/c++/v1"; }
libcxx13_libraries() { echo "$1/usr/lib/llvm-13/lib"; }

# Makes in the directory $1 a stand-in for each tool named after it: it
# records the command lines it is given in $STAND_IN_LOG and answers cc's
# probes as the real tool would (scripts/stand-in-compiler).
stand_ins() {
    local dir=$1 name
    shift
    mkdir -p "$dir"
    for name in "$@"; do
        cp scripts/stand-in-compiler "$dir/$name"
    done
}

# Runs the build script $1 for target $2 into directories under $3 once for
# each LEVEL:FLAG pair of $4, with the variables that follow, which name a
# stand-in compiler: at OPT_LEVEL=LEVEL the unit gets the optimisation flag
# FLAG and no other. A pair LEVEL:FLAG+gcc asks for GCC's own flags of the
# default level beside it (the inlining of functions called once and the
# passes left out), which no other pair may get.
expect_levels() {
    local program=$1 target=$2 dir=$3 pairs=$4 pair level flag out command given gcc_flags
    shift 4
    for pair in $pairs; do
        level=${pair%%:*} flag=${pair#*:} out=$dir/$level
        run_build_script "$program" "$target" "$out" OPT_LEVEL="$level" STAND_IN_LOG="$out/commands" "$@"
        command=$(unit_command_in "$out")
        given=$(grep -oE -- '(^| )-O[0-9a-z]*( |$)' <<<"$command" | tr -d ' ' | tr '\n' ' ')
        [[ $given == "${flag%+gcc} " ]] || fail "OPT_LEVEL=$level: the unit gets '$given', not ${flag%+gcc}"
        gcc_flags=$(tr ' ' '\n' <<<"$command" | grep -cxE -- '-f(inline-functions-called-once|no-forward-propagate|no-tree-ccp)' || true)
        if [[ $flag == *+gcc ]]; then
            ((gcc_flags == 3)) || fail "OPT_LEVEL=$level: not all of GCC's flags of the default level are given"
        else
            ((gcc_flags == 0)) || fail "OPT_LEVEL=$level: GCC's flags of the default level are given"
        fi
    done
}
