"""The library through the real compiler: the macros' expansion in `cargo
check` against a floor and their peers' derives, the library's clean build,
and the clean build of a typical application.

    python3 bench/compile_bench.py compile [--reps N] [--passes-reps N] [--own-reps N] [--small] [--optimised]
                                           [--baseline REV]
    python3 bench/compile_bench.py build [--reps N] [--jobs J ...] [--baseline REV]
    python3 bench/compile_bench.py app [--reps N] [--jobs J ...] [--cxx CXX ...] [--baseline REV]

Results go to build/bench/compile.json (compile_optimised.json with
--optimised), build.json and app.json, which bench/report.py turns into the
report. Nothing here judges a figure.

The library is measured from a snapshot taken at the start of a run, so that
edits made to the working tree while the benchmark runs cannot trigger a
rebuild of the engine in the middle of the measurements. A baseline revision
is snapshotted the same way; it must have the layout of today's tree (the
engine its own package under engine/, talvex_common under common/).
"""

import argparse
import json
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

# No __pycache__ beside the sources in the repository.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
import crates  # noqa: E402
import unit  # noqa: E402

REPO = Path(__file__).resolve().parent.parent
OUT = REPO / "build" / "bench"
SNAPSHOT = OUT / "snapshot"
FLOOR = REPO / "bench" / "floor"


STARTED = time.monotonic()


def log(message: str) -> None:
    print(message, file=sys.stderr, flush=True)


def stamp() -> dict:
    """What the report says of a part's results: when they were measured, on
    which tree, how long the part took, how busy the machine was, and whether
    QUICK=1 asked for a look (fewer runs, smaller crates) rather than figures."""
    revision = subprocess.run(["git", "rev-parse", "--short", "HEAD"], cwd=REPO, capture_output=True,
                              text=True).stdout.strip()
    # The documents are not measured: a change to them leaves the tree the same.
    changed = subprocess.run(["git", "status", "--porcelain", "--untracked-files=no", "--", ".", ":!*.md"],
                             cwd=REPO, capture_output=True, text=True).stdout.strip()
    return {
        "date": time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()),
        "tree": f"{revision} with uncommitted changes" if changed else revision,
        "seconds": round(time.monotonic() - STARTED),
        "quick": os.environ.get("QUICK", "0") not in ("", "0"),
        # The machine is shared: how busy it was, over the last 15 minutes.
        "load": round(os.getloadavg()[2], 1),
    }


# What building the library reads: the macro crate, the engine and talvex_common.
SNAPSHOT_PATHS = ["Cargo.toml", "src", "engine", "common"]


def take_snapshot(source: Path = REPO, snapshot: Path = SNAPSHOT) -> Path:
    """Copies what building the library reads from `source`; returns the snapshot's root."""
    if snapshot.exists():
        shutil.rmtree(snapshot)
    snapshot.mkdir(parents=True)
    for relative in SNAPSHOT_PATHS:
        path = source / relative
        if path.is_dir():
            shutil.copytree(
                path, snapshot / relative, ignore=shutil.ignore_patterns("tests", "bench", "tools", "fuzz", "target")
            )
        elif path.is_file():
            shutil.copy2(path, snapshot / relative)
    manifest = (source / "Cargo.toml").read_text()
    # Only the package itself: no dev-dependencies, no workspace members. The
    # engine, a path dependency, is a member all the same.
    kept, skipping = [], False
    for line in manifest.splitlines():
        if line.startswith("["):
            skipping = line.strip() in ("[dev-dependencies]", "[workspace]")
        if not skipping:
            kept.append(line)
    (snapshot / "Cargo.toml").write_text("\n".join(kept).rstrip() + "\n\n[workspace]\n")
    return snapshot


def take_baseline_snapshot(revision: str, name: str = "baseline") -> Path:
    """The library as it was at a git revision, snapshotted like the working tree."""
    tree = unit.git_tree(revision, OUT / f"{name}-tree")
    return take_snapshot(tree, OUT / f"{name}-snapshot")


# Each check starts from nothing: with incremental compilation a re-check
# would reuse the type checking of generated code that did not change, and
# measure the incremental cache more than the macros.
BASE_ENV = {"CARGO_INCREMENTAL": "0"}


def run(command, cwd, env=None):
    """Runs a command; returns (wall seconds, cpu seconds of it and its children, completed process)."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    done = subprocess.run(
        command,
        cwd=cwd,
        env={**os.environ, **BASE_ENV, **(env or {})},
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        text=True,
    )
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu, done


def turned(items: list, rep: int) -> list:
    """The items in the order of round `rep` of interleaved rounds: turned by
    one each round, so that a slow spell of the machine falls on all alike."""
    return items[rep % len(items):] + items[: rep % len(items)]


def touch(directory: Path) -> None:
    os.utime(directory / "src" / "lib.rs")


UNIT_DATA = re.compile(r"const UNIT_DATA = (\[.*?\]);\n", re.S)


def timings_units(target: Path) -> list:
    """The units of the newest `cargo build --timings` report under `target`:
    name, what of it was built, when it started and how long it took."""
    report = sorted((target / "cargo-timings").glob("cargo-timing-*.html"))[-1]
    units = json.loads(UNIT_DATA.search(report.read_text()).group(1))
    return [
        {"name": u["name"], "target": u["target"].strip(), "start": u["start"], "duration": u["duration"]}
        for u in units
    ]


def build_timed(directory: Path, command: list, target: Path, timings: bool = False, env: dict = None):
    """A clean build in a fresh target directory, with `env` added to the
    environment: (wall, cpu, units of its --timings report or None)."""
    if target.exists():
        shutil.rmtree(target)
    full = command + (["--timings"] if timings else [])
    wall, cpu, done = run(full, directory, {**(env or {}), "CARGO_TARGET_DIR": str(target)})
    if done.returncode != 0:
        raise SystemExit(f"{directory.name}: build failed\n{done.stderr}")
    return wall, cpu, timings_units(target) if timings else None


PASS_LINE = re.compile(r"time:\s+([0-9.]+);.*\s(\S+)\s*$")


def expand_seconds(stderr: str):
    for line in stderr.splitlines():
        match = PASS_LINE.search(line)
        if match and match.group(2) == "expand_crate":
            return float(match.group(1))
    return None


# The macros' own time is sampled on the processor clock of the compiler's
# processes, one sample per this many nanoseconds of it.
SAMPLE_PERIOD_NS = 100_000

# Symbols of the proc-macro libraries by where their code comes from. Rust's
# symbols (v0 `_R...`, or legacy `_ZN...17h<hash>E`) name their crates with a
# length prefix, the crate whose path the symbol is first; what is not Rust's
# is the engine's C++.
LEGACY_RUST = re.compile(r"^_ZN(\d+)(.*)17h[0-9a-f]{16}E$")
V0_CRATE_ROOT = re.compile(r"C(?:s[0-9a-zA-Z]*_)?(\d+)")


def rust_crate(symbol: str):
    """The crate a Rust symbol's path starts in; None for a symbol not Rust's."""
    if symbol.startswith("_R"):
        root = V0_CRATE_ROOT.search(symbol)
        if not root:
            return ""
        start = root.end()
        return symbol[start:start + int(root.group(1))]
    legacy = LEGACY_RUST.match(symbol)
    if not legacy:
        return None
    component = legacy.group(2)[: int(legacy.group(1))]
    # `<proc_macro::TokenStream as ...>`, a trait's impl: the type's crate.
    return component.removeprefix("_$LT$").split("..")[0]


def symbol_origin(symbol: str) -> str:
    """"engine", "proc_macro" (the client side of the compiler's bridge,
    built into every proc-macro library), "rust" (the library's own Rust and
    the generic code of std it instantiates) or "unknown"."""
    if not symbol or symbol.startswith("[unknown]"):
        return "unknown"
    # LLVM's suffix on a local function it made a copy of.
    crate = rust_crate(re.sub(r"\.llvm\.\d+$", "", symbol))
    if crate is None:
        return "engine"
    return "proc_macro" if crate == "proc_macro" else "rust"


def perf_works() -> bool:
    done = subprocess.run(["perf", "record", "-q", "-e", "task-clock", "-o", os.devnull, "true"],
                          capture_output=True) if shutil.which("perf") else None
    return bool(done) and done.returncode == 0


def own_time(directory: Path, target: Path) -> dict:
    """One `cargo check` under perf: the processor time spent inside the
    proc-macro libraries the check loads (seconds), by symbol origin."""
    data = OUT / f"perf-{os.getpid()}.data"
    touch(directory)
    _, _, done = run(
        ["perf", "record", "-q", "-e", "task-clock", "-c", str(SAMPLE_PERIOD_NS), "-o", str(data), "--",
         "cargo", "check", "--quiet", "--offline"],
        directory, {"CARGO_TARGET_DIR": str(target)},
    )
    if done.returncode != 0:
        raise SystemExit(f"{directory.name}: cargo check under perf failed\n{done.stderr[-3000:]}")
    script = subprocess.run(["perf", "script", "-i", str(data), "-F", "ip,sym,dso", "--no-demangle"],
                            capture_output=True, text=True, check=True).stdout
    deps = str(target / "debug" / "deps") + "/"
    split = {}
    for line in script.splitlines():
        # "ADDRESS SYMBOL (LIBRARY)"
        sample, _, dso = line.strip().rpartition(" (")
        if not dso.startswith(deps) or not dso.endswith(".so)"):
            continue
        origin = symbol_origin(sample.partition(" ")[2].strip())
        split[origin] = split.get(origin, 0) + 1
    data.unlink()
    return {origin: samples * SAMPLE_PERIOD_NS * 1e-9 for origin, samples in split.items()}


def compile_bench(args) -> None:
    talvex = take_snapshot()
    before = take_baseline_snapshot(args.baseline) if args.baseline else None
    # The optimised case: the same crates, whose macros and everything they
    # are built from (the engine, syn and the other peers' stacks) cargo
    # builds at opt-level 3.
    suffix = "-optimised" if args.optimised else ""
    root = OUT / f"crates{suffix}"
    check_target = OUT / "target" / f"check{suffix}"
    passes_target = OUT / "target" / f"passes{suffix}"
    if args.small:
        job_list = crates.jobs(enum_count=50, struct_count=50, dispatch_count=10, serde_count=10)
    else:
        job_list = crates.jobs()
    if before:
        job_list = crates.with_before(job_list)
    entries = []
    for job in job_list:
        for crate in job.crates:
            entries.append(
                (job, crate, crates.write_crate(crate, root, talvex, FLOOR, before, optimised=args.optimised))
            )

    check = ["cargo", "check", "--quiet", "--offline"]
    # Fetches and builds every dependency once; a crate that fails to check is reported, not timed.
    failed = {}
    for job, crate, directory in entries:
        log(f"prebuild {crate.name}")
        for target, extra_env, command in (
            (check_target, {}, ["cargo", "check", "--quiet"]),
            (passes_target, {"RUSTC_BOOTSTRAP": "1"}, ["cargo", "check", "--quiet"]),
        ):
            _, _, done = run(command, directory, {"CARGO_TARGET_DIR": str(target), **extra_env})
            if done.returncode != 0:
                failed[crate.name] = done.stderr[-4000:]
                log(done.stderr[-4000:])
                break
    timed = [entry for entry in entries if entry[1].name not in failed]

    results = {c.name: {"wall": [], "cpu": [], "expand": []} for _, c, _ in timed}
    for rep in range(args.reps):
        for job, crate, directory in turned(timed, rep):
            touch(directory)
            wall, cpu, done = run(check, directory, {"CARGO_TARGET_DIR": str(check_target)})
            if done.returncode != 0:
                raise SystemExit(f"{crate.name}: cargo check failed\n{done.stderr}")
            results[crate.name]["wall"].append(wall)
            results[crate.name]["cpu"].append(cpu)
        log(f"round {rep + 1}/{args.reps} done")
    passes = ["cargo", "rustc", "--profile", "check", "--quiet", "--offline", "--", "-Z", "time-passes"]
    for rep in range(args.passes_reps):
        for job, crate, directory in timed:
            touch(directory)
            _, _, done = run(passes, directory, {"CARGO_TARGET_DIR": str(passes_target), "RUSTC_BOOTSTRAP": "1"})
            seconds = expand_seconds(done.stderr)
            if seconds is None:
                raise SystemExit(f"{crate.name}: no expand_crate line in\n{done.stderr[-3000:]}")
            results[crate.name]["expand"].append(seconds)
        log(f"time-passes round {rep + 1}/{args.passes_reps} done")
    own_reps = args.own_reps if perf_works() else 0
    if args.own_reps and not own_reps:
        log("perf cannot record here: no own times")
    # Only the jobs with a peer to compare with: the others' checks are long
    # and their macros' own time is a small part of them.
    sampled = [entry for entry in timed if any(c.kind == "peer" for c in entry[0].crates)]
    for rep in range(own_reps):
        for job, crate, directory in turned(sampled, rep):
            results[crate.name].setdefault("own", []).append(own_time(directory, check_target))
        log(f"own-time round {rep + 1}/{own_reps} done")

    report = {
        **stamp(),
        "rustc": subprocess.run(["rustc", "--version"], capture_output=True, text=True).stdout.strip(),
        "reps": args.reps,
        "passes_reps": args.passes_reps,
        "own_reps": own_reps,
        "optimised": args.optimised,
        "baseline": args.baseline,
        "failed": failed,
        "jobs": [],
    }
    for job in job_list:
        rows = []
        for crate in job.crates:
            if crate.name in failed:
                continue
            r = results[crate.name]
            rows.append(
                {
                    "label": crate.label,
                    "kind": crate.kind,
                    "crate": crate.name,
                    "wall": r["wall"],
                    "cpu": r["cpu"],
                    "expand": r["expand"],
                    "wall_median": statistics.median(r["wall"]),
                    "cpu_median": statistics.median(r["cpu"]),
                    "expand_median": statistics.median(r["expand"]) if r["expand"] else None,
                    "own": r.get("own", []),
                }
            )
        report["jobs"].append({"name": job.name, "title": job.title, "items": job.items, "rows": rows})
    name = f"compile{suffix.replace('-', '_')}.json"
    (OUT / name).write_text(json.dumps(report, indent=1))
    log(f"wrote {OUT / name}")



def build_bench(args) -> None:
    talvex = take_snapshot()
    stack = OUT / "crates" / "bench_syn_stack"
    (stack / "src").mkdir(parents=True, exist_ok=True)
    crates.write_if_changed(
        stack / "Cargo.toml",
        "[package]\n"
        'name = "bench_syn_stack"\nversion = "0.0.0"\nedition = "2021"\npublish = false\n\n'
        "[lib]\nproc-macro = true\n\n"
        "[dependencies]\n"
        'proc-macro2 = "1"\nquote = "1"\nsyn = { version = "2", features = ["full"] }\n\n'
        "# Generated; stands alone.\n[workspace]\n",
    )
    crates.write_if_changed(
        stack / "src" / "lib.rs",
        "//! The smallest derive on the usual stack: parse the item, quote nothing.\n"
        "use proc_macro::TokenStream;\n\n"
        "#[proc_macro_derive(Nothing)]\n"
        "pub fn nothing(input: TokenStream) -> TokenStream {\n"
        "    let item = syn::parse_macro_input!(input as syn::DeriveInput);\n"
        "    let name = &item.ident;\n"
        "    let _ = quote::quote!(impl #name {});\n"
        "    TokenStream::new()\n"
        "}\n",
    )
    # Sources first, so that no measured run downloads anything.
    subprocess.run(["cargo", "fetch", "--quiet"], cwd=stack, check=True)
    subprocess.run(["cargo", "fetch", "--quiet"], cwd=talvex, check=True)
    commands = {
        "talvex": (talvex, ["cargo", "build", "--quiet", "--offline", "-p", "talvex_proc_macros"]),
        "syn+quote+proc-macro2": (stack, ["cargo", "build", "--quiet", "--offline"]),
    }
    if args.baseline:
        baseline = take_baseline_snapshot(args.baseline)
        subprocess.run(["cargo", "fetch", "--quiet"], cwd=baseline, check=True)
        commands["baseline"] = (baseline, ["cargo", "build", "--quiet", "--offline", "-p", "talvex_proc_macros"])
    report = {"reps": args.reps, "baseline": args.baseline, "rows": []}
    for jobs in args.jobs:
        for profile in ("debug", "release"):
            times = {name: {"wall": [], "cpu": []} for name in commands}
            times["talvex, build-dependencies built"] = {"wall": [], "cpu": []}
            for rep in range(args.reps):
                for name, (directory, command) in commands.items():
                    target = OUT / "target" / f"clean-{name.replace('+', '_')}"
                    if target.exists():
                        shutil.rmtree(target)
                    full = command + (["--release"] if profile == "release" else [])
                    if jobs:
                        full += ["-j", str(jobs)]
                    env = {"CARGO_TARGET_DIR": str(target)}
                    wall, cpu, done = run(full, directory, env)
                    if done.returncode != 0:
                        raise SystemExit(f"{name}: build failed\n{done.stderr}")
                    times[name]["wall"].append(wall)
                    times[name]["cpu"].append(cpu)
                    if name == "talvex":
                        # Again with cc kept, as in a project whose build
                        # graph already holds it.
                        clean = ["cargo", "clean", "--quiet", "-p", "talvex_proc_macros", "-p", "talvex_engine"]
                        subprocess.run(clean + (["--release"] if profile == "release" else []),
                                       cwd=directory, env={**os.environ, **env}, check=True)
                        wall, cpu, done = run(full, directory, env)
                        if done.returncode != 0:
                            raise SystemExit(f"{name}: build failed\n{done.stderr}")
                        times["talvex, build-dependencies built"]["wall"].append(wall)
                        times["talvex, build-dependencies built"]["cpu"].append(cpu)
                log(f"build {profile} -j {jobs or 'default'}: round {rep + 1}/{args.reps}")
            # One more build of each library with --timings, for its phases.
            for name in ("talvex", "baseline"):
                if name not in commands:
                    continue
                directory, command = commands[name]
                full = command + (["--release"] if profile == "release" else []) + (["-j", str(jobs)] if jobs else [])
                target = OUT / "target" / f"timings-{name}"
                _, _, units = build_timed(directory, full, target, timings=True)
                report.setdefault("timings", []).append(
                    {"what": name, "profile": profile, "jobs": jobs or os.cpu_count(), "units": units}
                )
            for name, t in times.items():
                report["rows"].append(
                    {
                        "what": name,
                        "profile": profile,
                        "jobs": jobs or os.cpu_count(),
                        "wall": t["wall"],
                        "cpu": t["cpu"],
                        "wall_median": statistics.median(t["wall"]),
                        "cpu_median": statistics.median(t["cpu"]),
                    }
                )
    report.update(stamp())
    (OUT / "build.json").write_text(json.dumps(report, indent=1))
    log(f"wrote {OUT / 'build.json'}")


def app_bench(args) -> None:
    """The clean build of a typical application, with nothing added, with this
    library (its engine compiled by each of --cxx), with the library of a
    baseline revision and with strum's derives, each with and without a
    native dependency that puts cc in the graph."""
    talvex = take_snapshot()
    before = take_baseline_snapshot(args.baseline) if args.baseline else None
    root = OUT / "crates" / "apps"
    additions = [("none", None), ("talvex", talvex), ("strum", None)]
    if before:
        additions.insert(2, ("before", before))
    first = args.cxx[0]
    builds = []
    for native in (False, True):
        for addition, library in additions:
            name = f"bench_app_{addition}{'_native' if native else ''}"
            kind = "talvex" if addition == "before" else addition
            directory = crates.write_app(root, name, kind, native, library)
            subprocess.run(["cargo", "fetch", "--quiet"], cwd=directory, check=True)
            # Only the library's engine is C++: the other builds are the same
            # whatever CXX says.
            for cxx in args.cxx if addition == "talvex" else [first]:
                builds.append({"addition": addition, "cxx": cxx, "native": native, "directory": directory})
    results = {}
    for rep in range(args.reps):
        for jobs in args.jobs:
            for build in turned(builds, rep):
                command = ["cargo", "build", "--quiet", "--offline", "-j", str(jobs)]
                wall, cpu, _ = build_timed(build["directory"], command, OUT / "target" / "app", env={"CXX": build["cxx"]})
                key = (build["addition"], build["cxx"], build["native"], jobs)
                results.setdefault(key, {"wall": [], "cpu": []})
                results[key]["wall"].append(wall)
                results[key]["cpu"].append(cpu)
        log(f"application builds: round {rep + 1}/{args.reps}")
    timings = []
    for build in builds:
        if build["addition"] in ("talvex", "before") and build["cxx"] == first:
            command = ["cargo", "build", "--quiet", "--offline", "-j", str(args.timings_jobs)]
            _, _, units = build_timed(build["directory"], command, OUT / "target" / "app-timings", timings=True,
                                      env={"CXX": first})
            timings.append({"addition": build["addition"], "native": build["native"], "jobs": args.timings_jobs,
                            "app": build["directory"].name, "units": units})
    report = {
        **stamp(),
        "reps": args.reps,
        "baseline": args.baseline,
        "cxx": args.cxx,
        "versions": {cxx: unit.compiler_version(cxx) for cxx in args.cxx},
        "rows": [
            {"addition": a, "cxx": c, "native": n, "jobs": j, **t, "wall_median": statistics.median(t["wall"]),
             "cpu_median": statistics.median(t["cpu"])}
            for (a, c, n, j), t in results.items()
        ],
        "timings": timings,
    }
    (OUT / "app.json").write_text(json.dumps(report, indent=1))
    log(f"wrote {OUT / 'app.json'}")


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    c = sub.add_parser("compile")
    c.add_argument("--reps", type=int, default=5)
    c.add_argument("--passes-reps", type=int, default=3)
    c.add_argument("--small", action="store_true", help="50 items per crate, for a quick look")
    c.add_argument("--baseline", help="a git revision of the library whose crates are checked beside")
    c.add_argument("--optimised", action="store_true",
                   help="the macros and their dependencies built at opt-level 3 (compile_optimised.json)")
    c.add_argument("--own-reps", type=int, default=0,
                   help="checks under perf of each crate, for the time spent inside its macros")
    b = sub.add_parser("build")
    b.add_argument("--reps", type=int, default=3)
    b.add_argument("--jobs", type=int, nargs="*", default=[0, 2], help="0: cargo's default")
    b.add_argument("--baseline", help="a git revision of the library to build beside the working tree")
    a = sub.add_parser("app")
    a.add_argument("--reps", type=int, default=3)
    a.add_argument("--jobs", type=int, nargs="*", default=[2, 4])
    a.add_argument("--cxx", nargs="*", default=["c++"], help="the compilers of this library's engine (CXX)")
    a.add_argument("--timings-jobs", type=int, default=4, help="the jobs of the one --timings build of each")
    a.add_argument("--baseline", help="a git revision of the library to add beside the working tree's")
    args = parser.parse_args()
    OUT.mkdir(parents=True, exist_ok=True)
    {"compile": compile_bench, "build": build_bench, "app": app_bench}[args.command](args)


if __name__ == "__main__":
    main()
