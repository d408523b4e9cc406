"""Instructions per expansion of each engine benchmark case, counted by
callgrind inside talvex_engine_expand only: a repeatable measure of how the
cost grows with the input, untouched by the machine's noise.

    python3 bench/engine_ir.py BENCH_BINARY [--timeout SECONDS] [--baseline REV]

Runs every case at every size in parallel, one process per core, and writes
build/bench/engine_ir.json. A run that outlasts the timeout is recorded as
such: a quadratic case at its largest size can take many minutes under
callgrind.
"""

import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import tempfile
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
OUT = REPO / "build" / "bench"


def cases(binary: str):
    """(case, size) pairs, read from the binary's own list."""
    listed = subprocess.run([binary, "--benchmark_list_tests=true"], capture_output=True, text=True, check=True)
    for line in listed.stdout.split():
        case, _, size = line.rpartition("/")
        yield case, int(size)


def count(binary: str, case: str, size: int, timeout: float):
    with tempfile.TemporaryDirectory() as tmp:
        out = Path(tmp) / "callgrind.out"
        try:
            subprocess.run(
                [
                    "valgrind",
                    "--tool=callgrind",
                    "--toggle-collect=talvex_engine_expand",
                    # The C entry's earlier name, in a baseline built before it had this one.
                    "--toggle-collect=talvex_expand",
                    f"--callgrind-out-file={out}",
                    binary,
                    f"--profile={case}/{size}/1",
                ],
                capture_output=True,
                text=True,
                timeout=timeout,
                check=True,
            )
        except subprocess.TimeoutExpired:
            return {"case": case, "size": size, "ir": None, "note": f"over {timeout:.0f} s under callgrind"}
        match = re.search(r"^summary:\s+(\d+)", out.read_text(), re.MULTILINE)
        return {"case": case, "size": size, "ir": int(match.group(1)) if match else None}


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary")
    parser.add_argument("--timeout", type=float, default=600)
    parser.add_argument("--baseline", help="the git revision BENCH_BINARY was built from: its counts go to "
                        "engine_ir_before.json, beside this tree's")
    parser.add_argument("--optimised", action="store_true",
                        help="BENCH_BINARY is this tree's engine at the optimised level: engine_ir_optimised.json")
    args = parser.parse_args()
    todo = list(cases(args.binary))
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        rows = list(pool.map(lambda c: count(args.binary, c[0], c[1], args.timeout), todo))
    OUT.mkdir(parents=True, exist_ok=True)
    if args.baseline:
        path = OUT / "engine_ir_before.json"
        path.write_text(json.dumps({"baseline": args.baseline, "rows": rows}, indent=1))
    elif args.optimised:
        path = OUT / "engine_ir_optimised.json"
        path.write_text(json.dumps(rows, indent=1))
    else:
        path = OUT / "engine_ir.json"
        path.write_text(json.dumps(rows, indent=1))
    print(f"wrote {path}")


if __name__ == "__main__":
    main()
