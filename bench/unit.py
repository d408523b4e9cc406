"""The engine as cargo's build compiles it: the one unit its build script
writes and the command cc runs for it, read from cargo's own output, never
written here, so that every benchmark follows the flags and pragmas the
build really gives.

cc prints every command it runs when CC_ENABLE_DEBUG_OUTPUT is set, as
`running: "c++" "-Og" ...`; `cargo build -vv` shows what a build script
prints. `from_cargo` runs that build of talvex_engine in a tree and returns
the unit and its command; `unit_command` finds them in any build script's
output.
"""

import os
import re
import shutil
import subprocess
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
UNIT_NAME = "talvex_engine.cpp"

# A command as cc prints it, Rust's Debug of a Command: each word quoted,
# variables set for it before the program as NAME="value".
WORD = re.compile(r'(?:([A-Za-z_][A-Za-z0-9_]*)=)?"((?:[^"\\]|\\.)*)"')
ESCAPE = re.compile(r"\\(u\{[0-9a-fA-F]+\}|.)")


def unescape(text):
    def one(match):
        escaped = match.group(1)
        if escaped.startswith("u{"):
            return chr(int(escaped[2:-1], 16))
        return {"n": "\n", "t": "\t", "r": "\r", "0": "\0"}.get(escaped, escaped)

    return ESCAPE.sub(one, text)


def parse_running(line):
    """(variables, arguments) of what follows `running: `."""
    variables, words = {}, []
    for match in WORD.finditer(line):
        if match.group(1) and not words:
            variables[match.group(1)] = unescape(match.group(2))
        else:
            words.append(unescape(match.group(2)))
    return variables, words


def unit_command(output):
    """(variables, argv) of the command that compiled the engine's unit, from
    a build script's output (cargo's -vv prefixes each of its lines with the
    package); None if there is none."""
    for line in output.splitlines():
        _, found, command = line.partition("running: ")
        if not found:
            continue
        variables, words = parse_running(command)
        if "-c" in words and any(word.endswith(UNIT_NAME) for word in words):
            return variables, words
    return None


def from_cargo(tree, target_dir, level="0", env=None):
    """Builds talvex_engine in `tree` as cargo builds it, at the package's
    OPT_LEVEL `level` and with the variables `env` (CXX=... and the like),
    its build script run anew; returns {"argv", "variables", "unit"}: the
    command cc ran for the unit, the variables it set for it, and the unit."""
    tree = Path(tree)
    config = [] if level == "0" else ["--config", f"profile.dev.package.talvex_engine.opt-level={level_value(level)}"]
    common = ["--target-dir", str(target_dir), *config]
    locked = ["--locked"] if (tree / "Cargo.lock").exists() else []
    full_env = {**os.environ, **(env or {}), "CC_ENABLE_DEBUG_OUTPUT": "1"}
    subprocess.run(["cargo", "clean", "--quiet", "-p", "talvex_engine", *common], cwd=tree, env=full_env,
                   check=True)
    done = subprocess.run(["cargo", "build", "-vv", "-p", "talvex_engine", *locked, *common], cwd=tree,
                          env=full_env, capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit(f"cargo build -p talvex_engine failed in {tree}:\n{done.stderr[-4000:]}")
    found = unit_command(done.stderr) or unit_command(done.stdout)
    if not found:
        raise SystemExit(f"{tree}: cargo's build of talvex_engine shows no command compiling {UNIT_NAME}")
    variables, argv = found
    unit = next(Path(word) for word in argv if word.endswith(UNIT_NAME))
    return {"argv": argv, "variables": variables, "unit": str(unit)}


def level_value(level):
    """A level as cargo's configuration takes it: a number, or "s" and "z" quoted."""
    return level if level.isdigit() else f'"{level}"'


def flags_of(argv):
    """The command's flags without its source and object: what a CMake build
    of the same unit is to be given."""
    flags, skip = [], False
    for word in argv[1:]:
        if skip:
            skip = False
        elif word == "-o":
            skip = True
        elif word == "-c" or word.endswith(UNIT_NAME):
            continue
        else:
            flags.append(word)
    return flags


def compiler_version(argv0):
    """The first line of the compiler's --version."""
    done = subprocess.run([argv0, "--version"], capture_output=True, text=True)
    lines = done.stdout.splitlines()
    return lines[0].strip() if lines else argv0


def shown_flags(argv):
    """The optimisation flags of a command, as the report shows them: the
    level, the inlining and the passes left out."""
    return " ".join(word for word in argv
                    if re.fullmatch(r"([-/]|-clang:-)O[0-9a-z]*|-finline-functions-called-once|-fno-[a-z-]+", word))


def git_tree(revision, directory):
    """The repository at `revision`, as `git archive` gives it, in `directory`."""
    if directory.exists():
        shutil.rmtree(directory)
    directory.mkdir(parents=True)
    archive = subprocess.run(["git", "archive", "--format=tar", revision], cwd=REPO, check=True,
                             capture_output=True).stdout
    subprocess.run(["tar", "-x", "-C", str(directory)], input=archive, check=True)
    return directory
