#!/usr/bin/env python3
"""Checks that rustc gives every item of the table the verdict it states.

    rustc_agrees.py TABLE

A line of the table is `ok ITEM` or `err ITEM`; in a table of deep items,
`ok DEPTH ITEM`, where each «...» of the item stands for what it holds
repeated DEPTH times.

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
import re
import shutil
import subprocess
import sys
import tempfile

HEADER = "macro_rules! chk { ($i:item) => {}; }\n"
STOP = "chk! { struct }\n"


def expand(written, depth):
    return re.sub("«(.*?)»", lambda held: held.group(1) * depth, written)


def read_table(path):
    """(line number, valid, item, the item as written) for each case."""
    cases = []
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("//"):
                continue
            verdict, _, item = line.partition(" ")
            if verdict not in ("ok", "err"):
                sys.exit(f"{path}:{number}: a line starts with ok or err: {line}")
            written = item.strip()
            depth, _, rest = written.partition(" ")
            if depth.isdigit():
                written = f"{depth} {rest.strip()}"
                item = expand(rest.strip(), int(depth))
            cases.append((number, verdict == "ok", item.strip(), written))
    return cases


def rustc_run(items):
    """rustc's first error for each item it rejects, by index, and whether it
    reached the last invocation: on some errors in deeply nested items it
    gives up at once."""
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
    if run.returncode < 0 or "overflowed its stack" in run.stderr:
        sys.exit("rustc crashed: an item is nested deeper than its stack takes\n" + run.stderr[-2000:])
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
    if not stopped and not errors:
        sys.exit("rustc did not stop at the last invocation:\n" + run.stderr[-2000:])
    return errors, stopped


def rustc_errors(items):
    """Maps the index of each item that rustc rejects to its first error.
    Where rustc gave up, it runs again on the items after."""
    errors = {}
    start = 0
    while True:
        found, stopped = rustc_run(items[start:])
        errors.update({start + index: message for index, message in found.items()})
        if stopped:
            return errors
        start += max(found) + 1


def main():
    if shutil.which("rustc") is None:
        print("SKIP: rustc is not on PATH")
        return 77
    cases = read_table(sys.argv[1])
    errors = rustc_errors([item for _, _, item, _ in cases])
    disagreements = 0
    for index, (number, valid, _, written) in enumerate(cases):
        rejected = index in errors
        if rejected == valid:
            disagreements += 1
            said = f"rejects it: {errors[index]}" if rejected else "accepts it"
            print(f"line {number}: the table says {'ok' if valid else 'err'}, rustc {said}\n    {written}")
    print(f"{len(cases) - disagreements} passed, {disagreements} failed")
    return 1 if disagreements else 0


if __name__ == "__main__":
    sys.exit(main())
