"""The engine's build per compiler: its compile with each compiler and
optimisation level, the build script's run with each family, and the
expansions each family's code makes.

    python3 bench/compilers.py engine [--reps N] [--levels 0 1 2 3 s z] [--compiler NAME ...]
                                      [--no-instructions]
    python3 bench/compilers.py script [--reps N] [--baseline REV]
    python3 bench/compilers.py expansions [--baseline REV]

Each part writes its results into build/bench/compilers.json, beside the
others' there, which bench/report.py turns into a section of the report.
Nothing here judges a figure.

engine: the engine's build script is run as cargo runs it, once for each
compiler (for its target: this machine's, Windows' for cl.exe and clang-cl,
macOS' for zig) and OPT_LEVEL, side by side, with CC_ENABLE_DEBUG_OUTPUT=1,
so that cc prints every command it runs; the command that compiles the
engine's one unit is taken from there (bench/unit.py), never written here,
so the figures follow the flags the build script really gives. Levels
whose commands are the same (MSVC's at 0, 1 and s) are measured once. Each
command is then run again in rounds, every command once a round, the order
turned each round; a run's processor time is the user+sys of its process
tree. For cl.exe under Wine, the time of the Wine session's own processes
during the run (wineserver and the prefix's services, kept running across
the runs) is added: all of it that /proc shows. A file that includes only
the standard headers the engine includes, and an empty file, are compiled
with each compiler's default command in the same rounds, so that what the
headers and the compiler's start (Wine's, for cl.exe) cost is seen beside
the engine. Last, the instructions each command executes are counted once
under valgrind's cachegrind, for every compiler that runs natively here.

script: the build script's run as cargo starts it, `cargo build -p
talvex_engine` after a library source is touched, with GCC 12, Clang 14 and
Clang 19, in a snapshot of this tree and of a baseline revision, alternating:
processor time of cargo and all it ran.

expansions: the engine benchmark built with each of those compilers, its
library compiled as cargo's build compiles it at the default level
(bench/engine.py), and the instructions of one expansion of each macro's
case at its first size (callgrind), beside GCC's at the baseline revision,
built as that revision's build compiled it.
"""

import argparse
import contextlib
import ctypes
import json
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

# No __pycache__ beside the sources in the repository.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
import compile_bench  # noqa: E402
import engine  # noqa: E402
import unit  # noqa: E402

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "scripts" / "checks" / "lib"))
import cargo_messages  # noqa: E402

REPO = Path(__file__).resolve().parent.parent
OUT = REPO / "build" / "bench"
RESULTS = OUT / "compilers.json"
WORK = OUT / "compilers"
MSVC_TRIPLE = "x86_64-pc-windows-msvc"
LEVELS = ["0", "1", "2", "3", "s", "z"]

# The families whose build script's run and expansions are measured: GCC
# and the oldest and newest Clang that Debian 12 packages.
FAMILIES = ["g++", "clang++-14", "clang++-19"]

log = compile_bench.log


class Compiler:
    """A compiler as cc is given it: the variables that choose it for a
    target, and how it runs here."""

    def __init__(self, name, label, target, variables, version_command, native=True, wine=False):
        self.name = name
        self.label = label
        self.target = target
        self.variables = variables
        self.version_command = version_command
        self.native = native
        self.wine = wine


def compilers(msvc_env, bin_dir, zig):
    """Every compiler measured. `msvc_env` is the MSVC toolset's environment
    (scripts/msvc-toolset, with the Wine prefix), `bin_dir` the directory of
    the copies of the wrappers, `zig` the zig binary."""
    msvc = MSVC_TRIPLE.replace("-", "_")
    zig_env = {
        "ZIG": zig,
        "ZIG_GLOBAL_CACHE_DIR": str(WORK / "zig-cache" / "global"),
        "ZIG_LOCAL_CACHE_DIR": str(WORK / "zig-cache" / "local"),
        # An empty SDK, so that nothing looks for Xcode's; zig brings its own.
        "SDKROOT": str(WORK / "MacOSX.sdk"),
    }
    wrapper = str(bin_dir / "zig-cc-macos")
    listed = [
        Compiler("g++-11", "GCC 11", None, {"CXX": "g++-11"}, ["g++-11", "--version"]),
        Compiler("g++", "GCC 12", None, {"CXX": "g++"}, ["g++", "--version"]),
        Compiler("clang++-13", "Clang 13", None, {"CXX": "clang++-13"}, ["clang++-13", "--version"]),
        Compiler("clang++-14", "Clang 14", None, {"CXX": "clang++-14"}, ["clang++-14", "--version"]),
        Compiler("clang++-19", "Clang 19", None, {"CXX": "clang++-19"}, ["clang++-19", "--version"]),
        Compiler("clang-cl-19", "clang-cl 19", MSVC_TRIPLE, {**msvc_env, f"CXX_{msvc}": "clang-cl-19"},
                 ["clang-cl-19", "--version"]),
        # lib.exe on PATH is the archiver cc takes for this target.
        Compiler("cl.exe", "cl.exe (Wine)", MSVC_TRIPLE,
                 {**msvc_env, f"CXX_{msvc}": str(bin_dir / "msvc-wine"), "PATH": f"{bin_dir}:{os.environ['PATH']}"},
                 [str(bin_dir / "msvc-wine")], native=False, wine=True),
    ]
    for triple in ("aarch64-apple-darwin", "x86_64-apple-darwin"):
        underscored = triple.replace("-", "_")
        listed.append(
            Compiler(f"zig-{triple.split('-')[0]}-macos", f"zig {triple.split('-')[0]} macOS", triple,
                     {**zig_env, f"CXX_{underscored}": wrapper, f"AR_{underscored}": f"{wrapper} ar"},
                     [zig, "cc", "--version"])
        )
    return listed


def compiler_version(compiler, env):
    """The compiler's first line of --version (cl.exe's banner; zig's own
    version before its Clang's)."""
    text = printed_by(compiler.version_command, env)
    if compiler.wine:
        match = re.search(r"Version ([0-9.]+)", text)
        return f"cl.exe {match.group(1)}" if match else "cl.exe"
    first = text.splitlines()[0] if text else compiler.name
    if compiler.name.startswith("zig"):
        return f"zig {printed_by([compiler.variables['ZIG'], 'version'], env)}, {first}"
    return first


def printed_by(argv, env):
    """What a command prints, through a file rather than a pipe, which a Wine
    process left running could hold open."""
    with tempfile.TemporaryFile() as output:
        subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT)
        output.seek(0)
        return output.read().decode(errors="replace").strip()


# ---------------------------------------------------------------- the build script


def build_script():
    """The engine's build script, built as cargo builds it for the host."""
    done = subprocess.run(
        ["cargo", "build", "-p", "talvex_engine", "--locked", "--message-format=json"],
        cwd=REPO, capture_output=True, text=True, check=True,
    )
    messages = [json.loads(line) for line in done.stdout.splitlines() if line.startswith("{")]
    for message in messages:
        if (message.get("reason") == "compiler-artifact" and "custom-build" in message["target"]["kind"]
                and cargo_messages.package_name(message["package_id"]) == "talvex_engine"):
            return Path(message["filenames"][0])
    raise SystemExit("cannot find the engine's build script")


def host_triple():
    version = subprocess.run(["rustc", "-vV"], capture_output=True, text=True, check=True).stdout
    return re.search(r"^host: (\S+)", version, re.M).group(1)


def cargo_cfg(target):
    """The CARGO_CFG_* variables cargo gives a build script for `target`."""
    printed = subprocess.run(["rustc", "--print", "cfg", "--target", target],
                             capture_output=True, text=True, check=True).stdout
    cfg = {}
    for line in printed.splitlines():
        name, _, value = line.partition("=")
        key = "CARGO_CFG_" + name.upper()
        value = value.strip('"')
        cfg[key] = f"{cfg[key]},{value}" if key in cfg else value
    return cfg


def script_env(target, host, out_dir, level, variables):
    """The environment cargo gives the engine's build script, and no other."""
    return {
        "PATH": os.environ["PATH"],
        "HOME": os.environ["HOME"],
        "RUSTC": shutil.which("rustc"),
        "CARGO_MANIFEST_DIR": str(REPO / "engine"),
        # The package's version and links value, which the build script checks.
        **dict(line.split("=", 1) for line in cargo_messages.manifest_env(str(REPO / "engine" / "Cargo.toml"))),
        "OUT_DIR": str(out_dir),
        "TARGET": target,
        "HOST": host,
        "NUM_JOBS": "4",
        "OPT_LEVEL": level,
        "DEBUG": "false",
        "PROFILE": "debug",
        "CARGO_ENCODED_RUSTFLAGS": "",
        **cargo_cfg(target),
        **variables,
        "CC_ENABLE_DEBUG_OUTPUT": "1",
    }


def run_build_script(script, compiler, host, level):
    """Runs the build script for `compiler` at OPT_LEVEL `level`; returns
    the unit's command, its environment and the output directory."""
    out_dir = WORK / "out" / f"{compiler.name}-{level}"
    if out_dir.exists():
        shutil.rmtree(out_dir)
    out_dir.mkdir(parents=True)
    target = compiler.target or host
    env = script_env(target, host, out_dir, level, compiler.variables)
    with open(out_dir / "output", "w+") as output:
        done = subprocess.run([str(script)], cwd=REPO / "engine", env=env, stdin=subprocess.DEVNULL,
                              stdout=output, stderr=subprocess.STDOUT)
        output.seek(0)
        printed = output.read()
    if done.returncode != 0:
        raise SystemExit(f"the build script failed for {compiler.name} at OPT_LEVEL={level}:\n{printed[-4000:]}")
    found = unit.unit_command(printed)
    if not found:
        raise SystemExit(f"{compiler.name}, OPT_LEVEL={level}: no command compiled the unit (see {out_dir}/output)")
    variables, words = found
    return {"env": {**env, **variables}, "argv": words, "out_dir": str(out_dir)}


def passed_on(argv, env):
    """The optimisation and sanitizer flags zig's driver gives its Clang for
    a command (`-###` prints the commands it would run): it reads -Og as its
    Debug mode and the other levels as its release modes, not as Clang
    does."""
    with tempfile.TemporaryDirectory(dir=WORK) as cache:
        printed = printed_by(argv + ["-###"], {**env, "ZIG_LOCAL_CACHE_DIR": cache})
    flags = []
    for word in re.findall(r'"([^"]*)"', printed):
        if re.fullmatch(r"-O[0-9a-z]*", word):
            flags.append(word)
        elif word.startswith("-fsanitize="):
            # UBSan's checks, a long list.
            flags.append("-fsanitize=…")
    return " ".join(dict.fromkeys(flags))


def normalised(argv, out_dir):
    """A command with its output directory taken out, to find levels that
    give the same command."""
    return tuple(word.replace(out_dir, "OUT") for word in argv)


# ---------------------------------------------------------------- measuring


CLOCK_TICK = os.sysconf("SC_CLK_TCK")


def proc_ticks(pid):
    """utime + stime + cutime + cstime of a process, in clock ticks."""
    stat = Path(f"/proc/{pid}/stat").read_text()
    fields = stat[stat.rindex(")") + 2:].split()
    return sum(int(field) for field in fields[11:15])


def session_processes(prefix):
    """The processes of the Wine session of `prefix` that are not this
    process's children: wineserver and the prefix's services. pid -> ticks."""
    marker = f"WINEPREFIX={prefix}".encode() + b"\0"
    me = os.getpid()
    found = {}
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            if marker not in (entry / "environ").read_bytes():
                continue
            parent = int((entry / "stat").read_text().rsplit(")", 1)[1].split()[1])
            if parent != me:
                found[int(entry.name)] = proc_ticks(entry.name)
        except (OSError, ValueError, IndexError):
            continue
    return found


def session_seconds(before, after):
    """What the session's processes used between two snapshots; a process
    that started in between counts whole."""
    return sum(ticks - before.get(pid, 0) for pid, ticks in after.items()) / CLOCK_TICK


def become_subreaper():
    """Orphans of the commands run from here on are reparented to this
    process, which reaps them, so their time counts in RUSAGE_CHILDREN."""
    libc = ctypes.CDLL(None, use_errno=True)
    PR_SET_CHILD_SUBREAPER = 36
    libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def reap_orphans():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def timed_run(argv, env, wine_prefix=None):
    """Runs one compile: (processor seconds of its process tree, the same with
    the Wine session's share, wall seconds)."""
    session_before = session_processes(wine_prefix) if wine_prefix else {}
    cpu_before = children_cpu()
    start = time.perf_counter()
    # Into a file, not a pipe, which a process left behind could hold open.
    with tempfile.TemporaryFile() as output:
        done = subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT)
        wall = time.perf_counter() - start
        reap_orphans()
        cpu = children_cpu() - cpu_before
        if done.returncode != 0:
            output.seek(0)
            raise SystemExit(f"failed: {' '.join(argv)}\n{output.read().decode(errors='replace')[-4000:]}")
    session = session_seconds(session_before, session_processes(wine_prefix)) if wine_prefix else 0.0
    return cpu, cpu + session, wall


def instructions(argv, env):
    """Instructions the command executed, its children's included, under
    cachegrind; None when valgrind cannot run it."""
    with tempfile.TemporaryDirectory() as logs:
        command = ["valgrind", "--tool=cachegrind", "--cache-sim=no", "--trace-children=yes",
                   "--cachegrind-out-file=/dev/null", f"--log-file={logs}/%p.log", *argv]
        done = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            log(f"cachegrind failed for {argv[0]}: {done.stderr[-2000:]}")
            return None
        total = 0
        for path in Path(logs).glob("*.log"):
            for match in re.finditer(r"I\s+refs:\s+([0-9,]+)", path.read_text(errors="replace")):
                total += int(match.group(1).replace(",", ""))
        return total or None


# ---------------------------------------------------------------- the engine's compile


def standard_headers():
    """The C++ standard headers the engine's library files include, sorted."""
    names = set()
    engine_dir = REPO / "engine"
    listed = [line.split() for line in (engine_dir / "files.txt").read_text().splitlines()]
    for path in (engine_dir / words[1] for words in listed if len(words) == 2 and words[0] == "library"):
        # Extensionless names only: the platform's headers (unistd.h, io.h)
        # are included under conditions this file would not repeat.
        names.update(re.findall(r"^\s*#\s*include\s*<([a-z_]+)>", path.read_text(errors="replace"), re.M))
    return sorted(names)


def floor_command(found, source, name):
    """The command of the unit `found` compiling `source` into an object of its own."""
    old_source = next(word for word in found["argv"] if word.endswith(unit.UNIT_NAME))
    object_dir = Path(found["out_dir"]) / name
    object_dir.mkdir(exist_ok=True)
    argv = []
    for word in found["argv"]:
        word = word.replace(old_source, str(source))
        # The object: -o PATH, -FoPATH; every one lands in a directory of its own.
        word = word.replace(found["out_dir"] + "/", str(object_dir) + "/")
        argv.append(word)
    return argv


def wine_session(msvc_env):
    """Makes the Wine prefix on the first run and starts its server, kept
    running until `wine_done`, so that no run pays for starting it."""
    prefix = msvc_env["WINEPREFIX"]
    env = {**os.environ, **msvc_env}
    # No pipes: the server and services that outlive these commands would
    # hold them open.
    quiet = {"env": env, "stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
    # Wine's programs with the address layout fixed: with it random, Wine
    # now and then finds the address of its shared data taken and fails.
    wine = ["setarch", os.uname().machine, "--addr-no-randomize", "wine"]
    if not (Path(prefix) / "system.reg").exists():
        log("making the Wine prefix (once)")
        Path(prefix).parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(wine + ["wineboot", "--init"], check=True, **quiet)
    # A server left running (the one that made the prefix) goes first: a
    # persistent one cannot start beside it.
    subprocess.run(["wineserver", "-k"], **quiet)
    subprocess.run(["wineserver", "-w"], **quiet)
    subprocess.run(["wineserver", "-p"], check=True, **quiet)
    # The prefix's services, started by the first program.
    subprocess.run(wine + ["cmd", "/c", "exit"], **quiet)


def wine_done(msvc_env):
    subprocess.run(["wineserver", "-k"], env={**os.environ, **msvc_env}, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def msvc_environment():
    """MSVC's toolset from the cached wheel, with this benchmark's Wine prefix."""
    printed = subprocess.run([str(REPO / "scripts" / "msvc-toolset"), str(OUT / "msvc" / "toolset")],
                             capture_output=True, text=True)
    if printed.returncode != 0:
        log(printed.stderr.strip())
        return {}
    env = dict(line.split("=", 1) for line in printed.stdout.splitlines())
    # The prefix lives under target/, as the checks' do: its drive Z: is a
    # link to /, which cargo would follow when it lists the files of the
    # package at the repository's root without git (in a worktree, say),
    # and fail on the first it may not read.
    env.update({"WINEPREFIX": str(REPO / "target" / "bench" / "wine"), "WINEDEBUG": "-all"})
    return env


def wrappers():
    """Copies of the wrappers at a path without spaces (cc splits a tool's
    variable at them), with the link named lib.exe cc archives with."""
    bin_dir = WORK / "bin"
    if " " in str(bin_dir):
        raise SystemExit(f"{bin_dir}: cc cannot be given a wrapper at a path with a space")
    bin_dir.mkdir(parents=True, exist_ok=True)
    for script in ("msvc-wine", "zig-cc-macos"):
        shutil.copy2(REPO / "scripts" / script, bin_dir / script)
    link = bin_dir / "lib.exe"
    if not link.is_symlink():
        link.symlink_to("msvc-wine")
    (WORK / "MacOSX.sdk").mkdir(parents=True, exist_ok=True)
    return bin_dir


def zig_binary():
    """zig on PATH, or the one the PyPI package ziglang installs, run
    directly rather than through python3 -m ziglang."""
    if os.environ.get("ZIG"):
        return os.environ["ZIG"]
    if shutil.which("zig"):
        return shutil.which("zig")
    done = subprocess.run([sys.executable, "-c", "import ziglang, os; print(os.path.dirname(ziglang.__file__))"],
                          capture_output=True, text=True)
    if done.returncode != 0:
        return "zig"  # not installed: left out
    return str(Path(done.stdout.strip()) / "zig")


def discover(script, chosen, host, levels):
    """Runs the build script for every compiler and level, side by side;
    returns the distinct commands, each with the levels that give it."""
    jobs = [(compiler, level) for compiler in chosen for level in levels]
    with ThreadPoolExecutor(max_workers=max(1, min(8, (os.cpu_count() or 2) // 2))) as pool:
        units = list(pool.map(lambda job: run_build_script(script, job[0], host, job[1]), jobs))
    commands = []
    for (compiler, level), found in zip(jobs, units):
        key = normalised(found["argv"], found["out_dir"])
        same = next((c for c in commands if c["compiler"] is compiler and c["key"] == key), None)
        if same:
            same["levels"].append(level)
            continue
        commands.append({"compiler": compiler, "levels": [level], "key": key, "unit": found})
    return commands


@contextlib.contextmanager
def fresh_cache(run):
    """The run's environment; for zig, with a cache of its own that starts
    empty: zig keeps the objects it compiles there, and would hand back the
    one of the run before without compiling."""
    env = run["unit"]["env"]
    if not run["compiler"].name.startswith("zig"):
        yield env
        return
    with tempfile.TemporaryDirectory(dir=WORK) as cache:
        yield {**env, "ZIG_LOCAL_CACHE_DIR": cache}


def counted_instructions(run):
    with fresh_cache(run) as env:
        return instructions(run["argv"], env)


def missing(compiler):
    """Why the compiler cannot run here, or None."""
    program = compiler.version_command[0]
    if not shutil.which(program) and not Path(program).is_file():
        return f"{program} is not installed"
    if compiler.target == MSVC_TRIPLE and "INCLUDE" not in compiler.variables:
        return "MSVC's toolset cannot be set up"
    if compiler.wine and not shutil.which("wine"):
        return "wine is not installed"
    return None


def engine_bench(args):
    msvc_env = msvc_environment()
    bin_dir = wrappers()
    every = compilers(msvc_env, bin_dir, zig_binary())
    chosen = []
    for compiler in every:
        if args.compiler and compiler.name not in args.compiler:
            continue
        why = missing(compiler)
        if why:
            log(f"left out: {compiler.name}: {why}")
            continue
        chosen.append(compiler)
    host = host_triple()
    script = build_script()
    wine = any(c.wine for c in chosen)
    if wine:
        wine_session(msvc_env)
    try:
        log("running the build script for each compiler and level")
        commands = discover(script, chosen, host, args.levels)
        headers = standard_headers()
        (WORK / "standard_headers.cpp").write_text("".join(f"#include <{name}>\n" for name in headers))
        (WORK / "empty.cpp").write_text("")
        runs = []
        for command in commands:
            runs.append({"what": "engine", **command, "argv": command["unit"]["argv"]})
        for compiler in chosen:
            default = next(c for c in commands if c["compiler"] is compiler and args.levels[0] in c["levels"])
            for what, source in (("headers", WORK / "standard_headers.cpp"), ("empty", WORK / "empty.cpp")):
                runs.append({"what": what, "compiler": compiler, "levels": [args.levels[0]], "unit": default["unit"],
                             "argv": floor_command(default["unit"], source, what)})
        become_subreaper()
        for run in runs:
            run.update(cpu=[], session_cpu=[], wall=[])
        for rep in range(args.reps):
            for run in compile_bench.turned(runs, rep):
                prefix = msvc_env["WINEPREFIX"] if run["compiler"].wine else None
                with fresh_cache(run) as env:
                    cpu, session, wall = timed_run(run["argv"], env, prefix)
                run["cpu"].append(cpu)
                run["session_cpu"].append(session)
                run["wall"].append(wall)
            log(f"engine compile: round {rep + 1}/{args.reps}")
        versions = {c.name: compiler_version(c, {**os.environ, **c.variables}) for c in chosen}
        for run in runs:
            if run["compiler"].name.startswith("zig"):
                run["passed_on"] = passed_on(run["argv"], run["unit"]["env"])
    finally:
        if wine:
            wine_done(msvc_env)
    counted = [run for run in runs if run["compiler"].native] if args.instructions else []
    if counted and not shutil.which("valgrind"):
        log("valgrind not found: no instruction counts")
        counted = []
    if counted:
        log(f"counting instructions of {len(counted)} compiles under cachegrind")
        with ThreadPoolExecutor(max_workers=max(1, (os.cpu_count() or 2) // 2)) as pool:
            counts = list(pool.map(counted_instructions, counted))
        for run, count in zip(counted, counts):
            run["instructions"] = count
    report = {
        "reps": args.reps,
        "levels": args.levels,
        "headers": headers,
        "compilers": [
            {"name": c.name, "label": c.label, "target": c.target or host, "version": versions[c.name],
             "native": c.native, "wine": c.wine}
            for c in chosen
        ],
        "runs": [
            {
                "what": run["what"],
                "compiler": run["compiler"].name,
                "levels": run["levels"],
                "flags": unit.shown_flags(run["argv"]),
                "passed_on": run.get("passed_on"),
                "command": run["argv"],
                "cpu": run["cpu"],
                "session_cpu": run["session_cpu"],
                "wall": run["wall"],
                "instructions": run.get("instructions"),
            }
            for run in runs
        ],
    }
    save("engine", report)


def save(part, report):
    results = json.loads(RESULTS.read_text()) if RESULTS.exists() else {}
    results[part] = {**report, **compile_bench.stamp()}
    RESULTS.write_text(json.dumps(results, indent=1))
    log(f"wrote {part} into {RESULTS}")


# ---------------------------------------------------------------- the build script's run, and the expansions


def script_bench(args):
    """The build script's run as cargo starts it: `cargo build -p
    talvex_engine` after a library source is touched, which runs the build
    script (the engine's compile) and builds the engine's small Rust crate
    again, with each family's compiler, in a snapshot of this tree and of
    the baseline's; processor time of cargo and all it ran, in alternating
    rounds."""
    trees = {"this tree": compile_bench.take_snapshot(REPO, OUT / "script-snapshot")}
    if args.baseline:
        trees[args.baseline] = compile_bench.take_baseline_snapshot(args.baseline, "script-baseline")
    builds = [(tree, cxx) for tree in trees for cxx in FAMILIES if shutil.which(cxx)]
    command = ["cargo", "build", "--quiet", "--offline", "-p", "talvex_engine"]

    def build(tree, cxx):
        # A target directory for each tree and compiler, which no other
        # build changes between its rounds.
        target = OUT / "target" / f"script-{list(trees).index(tree)}-{cxx}"
        return compile_bench.run(command, trees[tree], {"CARGO_TARGET_DIR": str(target), "CXX": cxx})

    for tree, cxx in builds:  # a first build of everything else
        if build(tree, cxx)[2].returncode != 0:
            raise SystemExit(f"cargo build -p talvex_engine fails in {trees[tree]} with CXX={cxx}")
    # A library source of each tree, touched before each build to run the
    # build script again.
    touched = {tree: next((trees[tree] / "engine").rglob("tokens.cpp")) for tree in trees}
    times = {build_key: {"wall": [], "cpu": []} for build_key in builds}
    for rep in range(args.reps):
        for tree, cxx in compile_bench.turned(builds, rep):
            os.utime(touched[tree])
            wall, cpu, done = build(tree, cxx)
            if done.returncode != 0:
                raise SystemExit(f"cargo build -p talvex_engine fails with CXX={cxx}\n{done.stderr}")
            times[(tree, cxx)]["wall"].append(wall)
            times[(tree, cxx)]["cpu"].append(cpu)
        log(f"the build script's run: round {rep + 1}/{args.reps}")
    save("script", {
        "reps": args.reps,
        "baseline": args.baseline,
        "command": " ".join(command),
        "versions": {cxx: printed_by([cxx, "--version"], os.environ).splitlines()[0] for cxx in FAMILIES},
        "rows": [{"tree": tree, "cxx": cxx, **t} for (tree, cxx), t in times.items()],
    })


# The engine benchmark's cases of one macro each, at their first size, whose
# instructions the families' expansions are compared by.
MACRO_CASES = 11


def first_sizes(binary):
    """The first MACRO_CASES cases of the benchmark, each at its first size."""
    first = {}
    for case, size in engine.cases(binary):
        first.setdefault(case, size)
    return list(first.items())[:MACRO_CASES]


def expansions_bench(args):
    """Each family's expansions at its default level, beside GCC's at the
    baseline's; each engine compiled as its own tree's build compiles it."""
    trees = [("this tree", REPO, cxx) for cxx in FAMILIES if shutil.which(cxx)]
    if args.baseline:
        trees.append((args.baseline, unit.git_tree(args.baseline, OUT / "expansions-baseline-tree"), "g++"))
    rows = []
    for name, tree, cxx in trees:
        binary, built = engine.bench_binary(tree, f"expansions-{'baseline' if tree != REPO else 'tree'}-{cxx}",
                                            env={"CXX": cxx})
        rows.append({"tree": name, "cxx": cxx, "command": built["argv"], "shown_flags": unit.shown_flags(built["argv"]),
                     "cases": engine.count_all(binary, first_sizes(binary))})
    save("expansions", {"baseline": args.baseline, "rows": rows})


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    e = sub.add_parser("engine")
    e.add_argument("--reps", type=int, default=5)
    e.add_argument("--levels", nargs="*", default=LEVELS, help="cargo's OPT_LEVELs, the default first")
    e.add_argument("--compiler", action="append", help="only this compiler (repeatable; g++, cl.exe, ...)")
    e.add_argument("--no-instructions", dest="instructions", action="store_false",
                   help="no instruction counts (cachegrind)")
    t = sub.add_parser("script")
    t.add_argument("--reps", type=int, default=5)
    t.add_argument("--baseline", help="a git revision measured beside this tree")
    x = sub.add_parser("expansions")
    x.add_argument("--baseline", help="a git revision whose engine GCC compiles beside")
    args = parser.parse_args()
    WORK.mkdir(parents=True, exist_ok=True)
    parts = {"engine": engine_bench, "script": script_bench, "expansions": expansions_bench}
    parts[args.command](args)


if __name__ == "__main__":
    main()
