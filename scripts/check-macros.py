"""Holds what names the macros as text to their table, TALVEX_MACROS in
engine/host/talvex_wire.h, read through the C preprocessor: the benchmark's
floor crate, the table of the crate's front page (the README's is held to it
by the docs check), the demo and the lints crate, which use every macro, the
round trip's lists of derives and helper attributes, and the counts of
macros that the prose gives. The engine's registry is made from the table,
and tests/wire_constants holds the Rust crates' entries and names to it.

    python3 scripts/check-macros.py        (from the repository's root)
"""

import os
import re
import subprocess
import sys
from pathlib import Path

ROW = re.compile(r'ROW: (\w+) (\w+) "([^"]*)" (\w+) "([^"]*)"')
NUMBERS = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven",
           "twelve"]


def table() -> list:
    """The rows of the table: (name, kind, helper), in its order."""
    program = ('#include "host/talvex_wire.h"\n'
               "#define ROW(NAME, number, name, kind, helper) ROW: NAME number name kind helper\n"
               "TALVEX_MACROS(ROW)\n")
    compiler = os.environ.get("CXX", "c++").split()
    expanded = subprocess.run(compiler + ["-E", "-P", "-x", "c", "-I", "engine", "-"], input=program,
                              capture_output=True, text=True, check=True).stdout
    rows = [(name, kind, helper) for _, _, name, kind, helper in ROW.findall(expanded)]
    if not rows:
        raise SystemExit("found no rows in TALVEX_MACROS")
    return rows


def floor_problems(rows) -> list:
    text = Path("bench/floor/src/lib.rs").read_text(encoding="utf-8")
    found = {(name, "derive", helper or "")
             for name, _, helper in re.findall(r"^\s*(\w+) => (\w+)(?:, attributes\((\w+)\))?;$", text, re.M)}
    found |= {(name, "attribute", "") for name in re.findall(r"#\[proc_macro_attribute\]\s*pub fn (\w+)", text)}
    if found == set(rows):
        return []
    return [f"bench/floor/src/lib.rs has {sorted(found - set(rows))} that the table lacks, "
            f"and lacks {sorted(set(rows) - found)}"]


def front_page_problems(rows) -> list:
    link = re.compile(r"\[([^\]]*)\](?:\([^)]*\)|\[[^\]]*\])?")
    found = []
    for line in Path("src/lib.rs").read_text(encoding="utf-8").splitlines():
        if not line.startswith("//! |"):
            if found:
                break
            continue
        cells = [cell.strip().strip("`") for cell in link.sub(r"\1", line[4:]).strip("|").split("|")]
        if cells[0] not in ("macro", "---"):
            found.append((cells[0], cells[1], cells[3]))
    if found == rows:
        return []
    return ["the front page's table of the macros (macro, kind, helper) is not the table's:\n"
            + "\n".join(f"  front page: {a}\n  table:      {b}" for a, b in zip(found, rows) if a != b)
            + (f"\n  {len(found)} rows on the front page, {len(rows)} in the table" if len(found) != len(rows) else "")]


def use_problems(rows) -> list:
    problems = []
    for path in ("demo/src/main.rs", "tests/lints/src/lib.rs"):
        text = Path(path).read_text(encoding="utf-8")
        missing = [name for name, _, _ in rows if not re.search(rf"\b{name}\b", text)]
        if missing:
            problems.append(f"{path} uses every macro but {', '.join(missing)}")
    return problems


def roundtrip_problems(rows) -> list:
    text = Path("expand/tests/roundtrip.sh").read_text(encoding="utf-8")
    problems = []
    derives = sorted(name for name, kind, _ in rows if kind == "derive")
    listed = re.search(r"^derives='([\w|]*)'$", text, re.M)
    if not listed or sorted(listed.group(1).split("|")) != derives:
        problems.append(f"expand/tests/roundtrip.sh's derives are not {'|'.join(derives)}")
    helpers = sorted(helper for _, _, helper in rows if helper)
    for group in re.findall(r"#\\\[\(([\w|]+)\)", text):
        if sorted(group.split("|")) != helpers:
            problems.append(f"expand/tests/roundtrip.sh strips the helper attributes {group}, "
                            f"not {'|'.join(helpers)}")
    return problems


def prose_problems(rows) -> list:
    """Each count of the macros, derives or attribute macros written in words."""
    counts = {"macros": len(rows), "entries": len(rows),
              "derives": sum(kind == "derive" for _, kind, _ in rows),
              "attribute": sum(kind == "attribute" for _, kind, _ in rows)}
    phrase = re.compile(rf"\b({'|'.join(NUMBERS)})\s+(?:procedural\s+|macro\s+)?(macros|entries|derives|attribute)\b",
                        re.I)
    problems = []
    for path in ("README.md", "CONTRIBUTING.md", "engine/README.md", "expand/README.md", "demo/src/main.rs",
                 "bench/floor/src/lib.rs", "bench/floor/Cargo.toml", "src/lib.rs"):
        lines = Path(path).read_text(encoding="utf-8").splitlines()
        if path == "src/lib.rs":
            # The crate's own documentation; an entry's may count other things.
            lines = [line for line in lines if line.startswith("//!")]
        for number, line in enumerate(lines, 1):
            for word, what in phrase.findall(line):
                if NUMBERS.index(word.lower()) != counts[what.lower()]:
                    problems.append(f"{path}:{number}: \"{word} {what}\", but the table has "
                                    f"{counts[what.lower()]}")
    return problems


def main() -> int:
    rows = table()
    problems = (floor_problems(rows) + front_page_problems(rows) + use_problems(rows) + roundtrip_problems(rows)
                + prose_problems(rows))
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
