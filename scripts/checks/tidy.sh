#!/usr/bin/env bash
# The repository's own rules: the engine's file list is whole and every
# build of the engine compiles what it lists; the contributor's guide lists
# the checks as the test command's table does.
source "$(dirname "$0")/lib/common.sh"

# Every C++ file under engine/ but the tests', fuzzers' and benchmarks' is
# listed, once, and every file listed is there.
listed=$(awk '$1 !~ /^#/ && NF == 2 { print $2 }' engine/files.txt)
present=$(cd engine && find . -path ./tests -prune -o -path ./fuzz -prune -o -path ./bench -prune -o \
    -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
duplicates=$(sort <<<"$listed" | uniq -d)
[[ -z $duplicates ]] || fail "engine/files.txt lists these more than once: $duplicates"
unlisted=$(comm -13 <(sort <<<"$listed") <(echo "$present"))
[[ -z $unlisted ]] || fail "engine/files.txt does not list: $(xargs <<<"$unlisted")"
missing=$(comm -23 <(sort <<<"$listed") <(echo "$present"))
[[ -z $missing ]] || fail "engine/files.txt lists what is not there: $(xargs <<<"$missing")"
pass "engine/files.txt lists each of the engine's $(wc -l <<<"$present") C++ files outside its tests, once"

# cargo's build script: the one unit includes the library's sources (in its
# own order, the cold ones last), and the lexer's are exported for
# talvex-expand's build. Read off its output with a stand-in compiler, which
# compiles nothing.
program=$(build_script_program)
stand_ins "$scratch/bin" g++
out=$check_dir/build-script
run_build_script "$program" "$(host_triple)" "$out" PATH="$scratch/bin:$PATH" CXX=g++ STAND_IN_LOG="$out/commands"
library=$(engine_files library .cpp | sort)
lexer=$(engine_files source .cpp)
cargo_library=$(sed -n 's/^#include "\(.*\)"$/\1/p' "$out/talvex_engine.cpp" | sort)
[[ $cargo_library == "$library" ]] || fail "the build script's unit includes:
$cargo_library
not the library's sources:
$library"
cargo_lexer=$(sed -n 's/^cargo:source_lexer=//p' "$out/output" | tr ',' '\n')
[[ $cargo_lexer == "$lexer" ]] || fail "the build script exports the lexer's sources $cargo_lexer, not $lexer"

# CMake: the sources of the library's target and the lexer's, from the
# compile commands it writes.
cmake -S engine -B "$check_dir/cmake" -G Ninja -DTALVEX_TESTS=OFF >/dev/null
cmake_sources() {
    python3 - "$check_dir/cmake/compile_commands.json" "$1" <<'PY'
import json, re, sys
commands, target = json.load(open(sys.argv[1])), sys.argv[2]
for entry in commands:
    output = entry.get("output") or re.search(r" -o (\S+)", entry["command"]).group(1)
    match = re.search(rf"(?:^|/)CMakeFiles/{target}\.dir/(.*)\.o$", output)
    if match:
        print(match.group(1))
PY
}
[[ $(cmake_sources talvex_engine | sort) == "$(sort <<<"$library")" ]] ||
    fail "CMake's talvex_engine compiles $(cmake_sources talvex_engine | xargs), not the library's sources"
[[ $(cmake_sources talvex_source | sort) == "$(sort <<<"$lexer")" ]] ||
    fail "CMake's talvex_source compiles $(cmake_sources talvex_source | xargs), not the lexer's sources"
pass "cargo's build script and CMake compile the $(wc -l <<<"$library") library sources and the $(wc -l <<<"$lexer") of the lexer that engine/files.txt lists"

# What names the macros as text, against their table in
# engine/host/talvex_wire.h.
python3 scripts/check-macros.py || fail "a list of the macros differs from their table in engine/host/talvex_wire.h"
pass "the floor crate, the front page's table, the demo, the lints crate, the round trip and the prose name the macros as their table does"

# The contributor's guide holds the table of checks as scripts/test prints it.
python3 - CONTRIBUTING.md <<'PY' || fail "CONTRIBUTING.md's table of checks differs from scripts/test --list --markdown"
import subprocess, sys
text = open(sys.argv[1], encoding="utf-8").read()
table = subprocess.run(["scripts/test", "--list", "--markdown"], capture_output=True, text=True, check=True).stdout
begin, end = "<!-- checks: scripts/test --list --markdown -->\n", "<!-- end of checks -->"
start = text.index(begin) + len(begin)
sys.exit(text[start:text.index(end, start)] != table)
PY
pass "CONTRIBUTING.md lists the checks as scripts/test does"
