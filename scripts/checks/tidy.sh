#!/usr/bin/env bash
# The repository's own rules: the file lists of the engine and of
# talvex-expand are whole, and every build of each compiles what it lists;
# what names the macros as text agrees with their table; the contributor's
# guide lists the checks as the test command's table does.
source "$(dirname "$0")/lib/common.sh"

# Every C++ file of the package in directory $1 outside the directories
# that follow (its tests and the like) is listed in its files.txt, once,
# and every file listed is there.
whole_list() {
    local package=$1 prune=() dir listed present duplicates unlisted missing
    shift
    for dir in "$@"; do prune+=(-path "./$dir" -prune -o); done
    listed=$(awk '$1 !~ /^#/ && NF == 2 { print $2 }' "$package/files.txt")
    present=$(cd "$package" && find . "${prune[@]}" -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) -print |
        sed 's|^\./||' | sort)
    duplicates=$(sort <<<"$listed" | uniq -d)
    [[ -z $duplicates ]] || fail "$package/files.txt lists these more than once: $duplicates"
    unlisted=$(comm -13 <(sort <<<"$listed") <(echo "$present"))
    [[ -z $unlisted ]] || fail "$package/files.txt does not list: $(xargs <<<"$unlisted")"
    missing=$(comm -23 <(sort <<<"$listed") <(echo "$present"))
    [[ -z $missing ]] || fail "$package/files.txt lists what is not there: $(xargs <<<"$missing")"
    pass "$package/files.txt lists each of its $(wc -l <<<"$present") C++ files outside $(xargs <<<"$*"), once"
}
whole_list engine tests fuzz bench
whole_list expand tests

# The sources that the unit a build script wrote into $1 includes, sorted.
unit_sources() { sed -n 's/^#include "\(.*\)"$/\1/p' "$1" | sort; }

# cargo's build scripts, read off their output with a stand-in compiler,
# which compiles nothing. The engine's one unit includes the library's
# sources (in its own order, the cold ones last).
program=$(build_script_program)
stand_ins "$scratch/bin" g++
out=$check_dir/build-script
run_build_script "$program" "$(host_triple)" "$out" PATH="$scratch/bin:$PATH" CXX=g++ STAND_IN_LOG="$out/commands"
library=$(engine_files library .cpp | sort)
[[ $(unit_sources "$out/talvex_engine.cpp") == "$library" ]] || fail "the engine's build script's unit includes:
$(unit_sources "$out/talvex_engine.cpp")
not the library's sources:
$library"
# talvex-expand's includes the lexer's and the tool's sources, and is given
# the package's version.
tool_program=$(cargo build -p talvex-expand --locked --target-dir "$repo/target/checks/build-script" \
    --message-format=json 2>/dev/null | cargo_messages artifact talvex-expand custom-build)
[[ -x $tool_program ]] || fail "cannot find talvex-expand's build script"
version=$(package_version talvex-expand)
tool=$(expand_files file_lexer .cpp; expand_files tool .cpp)
tool=$(sort <<<"$tool")
out=$check_dir/tool-build-script
PACKAGE=$repo/expand run_build_script "$tool_program" "$(host_triple)" "$out" PATH="$scratch/bin:$PATH" CXX=g++ \
    STAND_IN_LOG="$out/commands" DEP_TALVEX_ENGINE_0_1_INCLUDE="$repo/engine"
[[ $(unit_sources "$out/talvex_expand_tool.cpp") == "$tool" ]] || fail "talvex-expand's build script's unit includes:
$(unit_sources "$out/talvex_expand_tool.cpp")
not the sources of expand/files.txt:
$tool"
grep -q -- "-DTALVEX_EXPAND_VERSION=\"$version\"" "$out/commands" ||
    fail "talvex-expand's build script does not give the C++ the package's version $version"

# CMake, configured from the root: the sources of each library target, from
# the compile commands it writes, and the tool's version.
configure_cmake "$check_dir/cmake" -DTALVEX_TESTS=OFF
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
for target in talvex_engine:library:engine talvex_file_lexer:file_lexer:expand talvex_expand_tool:tool:expand; do
    IFS=: read -r name part package <<<"$target"
    expected=$(listed_files "$package" "$part" .cpp | sort)
    [[ $(cmake_sources "$name" | sort) == "$expected" ]] ||
        fail "CMake's $name compiles $(cmake_sources "$name" | xargs), not $package/files.txt's $part: $(xargs <<<"$expected")"
done
python3 - "$check_dir/cmake/compile_commands.json" "$version" <<'PY' ||
import json, sys
commands, version = json.load(open(sys.argv[1])), sys.argv[2]
sys.exit(not any(f'-DTALVEX_EXPAND_VERSION=\\"{version}\\"' in entry["command"] for entry in commands
                 if entry["file"].endswith("/expand/cli.cpp")))
PY
    fail "CMake does not give talvex-expand's C++ the package's version $version"
pass "cargo's build scripts and CMake compile the $(wc -l <<<"$library") sources of engine/files.txt and the $(wc -l <<<"$tool") of expand/files.txt, and give the tool its manifest's version"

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
