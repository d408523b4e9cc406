#!/usr/bin/env python3
"""Checks that rustc gives every item of the table the verdict it states.

    rustc_agrees.py TABLE

Each item is handed to `macro_rules! chk { ($i:item) => {}; }`, which makes
rustc parse it as an item, all in one crate with one item a line; an error
whose primary span is on an item's line is that item's. A last invocation
that never parses stops rustc once macros are expanded, so that what it
checks later (feature gates, match arms without a body) is not reported:
a derive would have received those items. Exits 77 (skipped) when rustc is
not on PATH.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

HEADER = "macro_rules! chk { ($i:item) => {}; }\n"
STOP = "chk! { struct }\n"


def read_table(path):
    cases = []
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("//"):
                continue
            verdict, _, item = line.partition(" ")
            if verdict not in ("ok", "err"):
                sys.exit(f"{path}:{number}: a line starts with ok or err: {line}")
            cases.append((number, verdict == "ok", item.strip()))
    return cases


def rustc_errors(items):
    """Maps the index of each item that rustc rejects to its first error."""
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "items.rs")
        with open(source, "w", encoding="utf-8") as out:
            out.write(HEADER)
            out.writelines(f"chk! {{ {item} }}\n" for item in items)
            out.write(STOP)
        run = subprocess.run(
            ["rustc", "--edition", "2021", "--emit=metadata", "--crate-type", "lib",
             "--error-format=json", "-o", os.path.join(work, "out.rmeta"), source],
            capture_output=True, text=True, check=False)
    errors = {}
    stopped = False
    for line in run.stderr.splitlines():
        try:
            message = json.loads(line)
        except json.JSONDecodeError:
            continue
        if message.get("level") != "error":
            continue
        for span in message["spans"]:
            if not span["is_primary"]:
                continue
            if span["line_start"] - 2 == len(items):
                stopped = True
            else:
                errors.setdefault(span["line_start"] - 2, message["message"])
    if not stopped:
        sys.exit("rustc did not stop at the last invocation:\n" + run.stderr)
    return errors


def main():
    if shutil.which("rustc") is None:
        print("SKIP: rustc is not on PATH")
        return 77
    cases = read_table(sys.argv[1])
    errors = rustc_errors([item for _, _, item in cases])
    disagreements = 0
    for index, (number, valid, item) in enumerate(cases):
        rejected = index in errors
        if rejected == valid:
            disagreements += 1
            said = f"rejects it: {errors[index]}" if rejected else "accepts it"
            print(f"line {number}: the table says {'ok' if valid else 'err'}, rustc {said}\n    {item}")
    print(f"{len(cases) - disagreements} passed, {disagreements} failed")
    return 1 if disagreements else 0


if __name__ == "__main__":
    sys.exit(main())
