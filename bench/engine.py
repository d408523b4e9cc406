"""The engine benchmark: each macro on generated input of growing size,
driven through the C entry the bridge calls (engine/bench/engine_bench.cpp,
Google Benchmark).

    python3 bench/engine.py [--reps N] [--baseline REV]

The benchmark is built by the engine's CMake build with the library compiled
as cargo's build compiles it: the one unit the build script writes
(CMake's TALVEX_ENGINE_UNIT) and the command cc ran for it, both taken from
cargo's build of talvex_engine (bench/unit.py). That command's flags are
CMake's flags for the build, so the lexer of whole files and the
benchmark's own code get them too; CMake adds its warnings and the
standard, which the command gives already.

Writes build/bench/engine.json: the benchmark's times and heap, and where
valgrind runs, the instructions of each case inside the engine's C entry
(callgrind, the same from run to run): of the engine at cargo's default
level, at `opt-level` 2, and with --baseline, of the engine at git revision
REV, built as that revision's build compiles it.
"""

import argparse
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

# No __pycache__ beside the sources in the repository.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
import compile_bench  # noqa: E402
import unit  # noqa: E402

REPO = Path(__file__).resolve().parent.parent
OUT = REPO / "build" / "bench"
# A case at its largest size can take many minutes under callgrind.
TIMEOUT = 900
# The engine's C entry as the linker names it, with its version line, and by
# the names it had in a baseline older than the line or than its own name.
C_ENTRY = ("talvex_engine_*_expand", "talvex_engine_expand", "talvex_expand")

log = compile_bench.log


def bench_binary(tree, name, level="0", env=None):
    """The engine benchmark of `tree`, its library compiled as cargo's build
    compiles it at OPT_LEVEL `level` with the variables `env`; returns the
    binary and the command cc ran for the unit."""
    tree = Path(tree)
    # The CMake project is the tree's root, or engine/ in a tree older than
    # the root's.
    project = tree if (tree / "CMakeLists.txt").exists() else tree / "engine"
    if "TALVEX_ENGINE_UNIT" not in (tree / "engine" / "CMakeLists.txt").read_text():
        raise SystemExit(f"{tree / 'engine' / 'CMakeLists.txt'} cannot compile the build's unit (no TALVEX_ENGINE_UNIT)")
    built = unit.from_cargo(tree, OUT / "target" / f"unit-{name}", level, env)
    build_dir = OUT / "engine" / name
    if build_dir.exists():
        shutil.rmtree(build_dir)
    quiet = {"check": True, "stdout": subprocess.DEVNULL}
    subprocess.run(["cmake", "-S", str(project), "-B", str(build_dir), "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=Release", f"-DCMAKE_CXX_COMPILER={built['argv'][0]}", "-DCMAKE_CXX_FLAGS=",
                    f"-DCMAKE_CXX_FLAGS_RELEASE={' '.join(unit.flags_of(built['argv']))}",
                    f"-DTALVEX_ENGINE_UNIT={built['unit']}", "-DTALVEX_TESTS=OFF", "-DTALVEX_BENCH=ON"],
                   env={**os.environ, **built["variables"]}, **quiet)
    subprocess.run(["ninja", "-C", str(build_dir), "talvex_bench"], **quiet)
    log(f"engine benchmark {name}: {' '.join(built['argv'])}")
    return build_dir / "talvex_bench", built


def cases(binary):
    """(case, size) pairs, read from the binary's own list."""
    listed = subprocess.run([str(binary), "--benchmark_list_tests=true"], capture_output=True, text=True, check=True)
    for line in listed.stdout.split():
        case, _, size = line.rpartition("/")
        yield case, int(size)


def count(binary, case, size, timeout=TIMEOUT):
    """The instructions of one expansion of `case` at `size` inside the
    engine's C entry, by callgrind."""
    with tempfile.TemporaryDirectory() as tmp:
        out = Path(tmp) / "callgrind.out"
        try:
            subprocess.run(["valgrind", "--tool=callgrind", *(f"--toggle-collect={entry}" for entry in C_ENTRY),
                            f"--callgrind-out-file={out}", str(binary), f"--profile={case}/{size}/1"],
                           capture_output=True, text=True, timeout=timeout, check=True)
        except subprocess.TimeoutExpired:
            return {"case": case, "size": size, "ir": None, "note": f"over {timeout:.0f} s under callgrind"}
        match = re.search(r"^summary:\s+(\d+)", out.read_text(), re.MULTILINE)
        return {"case": case, "size": size, "ir": int(match.group(1)) if match else None}


def count_all(binary, chosen=None):
    """`count` of every case at every size (or of `chosen`), one process per core."""
    todo = chosen or list(cases(binary))
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        return list(pool.map(lambda c: count(binary, c[0], c[1]), todo))


def described(built):
    return {"compiler": unit.compiler_version(built["argv"][0]), "command": built["argv"],
            "flags": unit.shown_flags(built["argv"])}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--reps", type=int, default=5)
    parser.add_argument("--baseline", help="a git revision whose engine's instructions are counted beside")
    args = parser.parse_args()
    OUT.mkdir(parents=True, exist_ok=True)
    binary, built = bench_binary(REPO, "default")
    with tempfile.TemporaryDirectory() as tmp:
        timed = Path(tmp) / "engine.json"
        subprocess.run([str(binary), f"--benchmark_repetitions={args.reps}", "--benchmark_report_aggregates_only=true",
                        f"--benchmark_out={timed}", "--benchmark_out_format=json"], check=True)
        report = {**compile_bench.stamp(), "reps": args.reps, **described(built),
                  "benchmark": json.loads(timed.read_text())}
    if shutil.which("valgrind"):
        report["ir"] = count_all(binary)
        optimised, built = bench_binary(REPO, "optimised", level="2")
        report["optimised"] = {**described(built), "ir": count_all(optimised)}
        if args.baseline:
            tree = unit.git_tree(args.baseline, OUT / "engine-baseline-tree")
            before, built = bench_binary(tree, "baseline")
            report["baseline"] = {"revision": args.baseline, **described(built), "ir": count_all(before)}
    else:
        log("valgrind not found: no instruction counts")
    (OUT / "engine.json").write_text(json.dumps(report, indent=1))
    log(f"wrote {OUT / 'engine.json'}")


if __name__ == "__main__":
    main()
