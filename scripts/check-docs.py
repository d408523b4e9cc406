"""Checks what rustdoc does not, in the documentation that `cargo doc` wrote
to DOC_DIR for the crates named on the command line:

- every link between pages of these crates leads to a page that exists, and
  to an anchor on it that exists (rustdoc checks the item a link names, not
  the `#heading` after it);
- no link text is left in brackets, as `[<code>Name</code>]`: rustdoc writes
  that, without a warning, for an intra-doc link in docs that it copies
  from a proc-macro crate into another crate's pages;
- the compile error quoted on talvex_proc_macros' front page is the one
  that its compile-fail fixture records, word for word;
- the README's table of the macros is the front page's, its links aside.

    python3 scripts/check-docs.py DOC_DIR CRATE...
"""

import re
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
# The front page quotes this fixture's source and the compiler's output.
QUOTED_FIXTURE = REPO / "tests/usage/tests/compile_fail/enum_display/struct"
FRONT_PAGE = REPO / "src/lib.rs"
README = REPO / "README.md"

HREF = re.compile(r'href="([^"]*)"')
ID = re.compile(r'id="([^"]*)"')
UNRESOLVED = re.compile(r"\[<code>[^<]*</code>\]")


def ids_of(page: Path, cache: dict) -> set:
    if page not in cache:
        cache[page] = set(ID.findall(page.read_text(encoding="utf-8")))
    return cache[page]


def link_problems(doc_dir: Path, crate: str) -> list:
    problems = []
    ids = {}
    for page in sorted((doc_dir / crate).rglob("*.html")):
        text = page.read_text(encoding="utf-8")
        shown = page.relative_to(doc_dir)
        for unresolved in UNRESOLVED.findall(text):
            problems.append(f"{shown}: unresolved link {unresolved}")
        for href in HREF.findall(text):
            if "://" in href or href.startswith(("mailto:", "javascript:")):
                continue
            path, _, anchor = href.partition("#")
            target = (page.parent / path).resolve() if path else page
            # Rustdoc's own files, and the source pages, whose line anchors
            # its scripts make.
            if target.is_relative_to(doc_dir / "static.files") or target.is_relative_to(doc_dir / "src"):
                continue
            if target.is_dir():
                target = target / "index.html"
            if not target.is_file():
                problems.append(f"{shown}: link to a missing page, {href}")
            elif anchor and target.suffix == ".html" and anchor not in ids_of(target, ids):
                problems.append(f"{shown}: link to a missing anchor, {href}")
    return problems


def doc_comment_blocks(source: Path) -> list:
    """The code blocks of the crate-level doc comment of `source`."""
    blocks, block = [], None
    for line in source.read_text(encoding="utf-8").splitlines():
        if not line.startswith("//!"):
            continue
        text = line[4:] if line.startswith("//! ") else line[3:]
        if text.startswith("```"):
            if block is None:
                block = []
            else:
                blocks.append("\n".join(block))
                block = None
        elif block is not None:
            block.append(text)
    return blocks


def quote_problems() -> list:
    blocks = doc_comment_blocks(FRONT_PAGE)
    problems = []
    for suffix in (".rs", ".stderr"):
        fixture = QUOTED_FIXTURE.with_suffix(suffix)
        if fixture.read_text(encoding="utf-8").strip() not in (block.strip() for block in blocks):
            problems.append(f"{FRONT_PAGE.relative_to(REPO)} does not quote {fixture.relative_to(REPO)} as it is")
    return problems


# A Markdown link, `[text](target)` or `[text][reference]`, or an intra-doc
# link `[text]`: its text stays.
LINK = re.compile(r"\[([^\]]*)\](?:\([^)]*\)|\[[^\]]*\])?")


def first_table(lines) -> list:
    """The rows of the first Markdown table among `lines`, links taken out."""
    rows = []
    for line in lines:
        if line.startswith("|"):
            rows.append(LINK.sub(r"\1", line).strip())
        elif rows:
            break
    return rows


def table_problems() -> list:
    front_page = [line[4:] if line.startswith("//! ") else line[3:]
                  for line in FRONT_PAGE.read_text(encoding="utf-8").splitlines() if line.startswith("//!")]
    readme = README.read_text(encoding="utf-8").splitlines()
    expected, found = first_table(front_page), first_table(readme)
    if expected == found:
        return []
    differing = [f"  README:     {b}\n  front page: {a}" for a, b in zip(expected, found) if a != b]
    if len(expected) != len(found):
        differing.append(f"  {len(found)} rows in the README, {len(expected)} on the front page")
    return ["the README's table of the macros is not the front page's, links aside:\n" + "\n".join(differing)]


def main() -> int:
    doc_dir = Path(sys.argv[1]).resolve()
    problems = quote_problems() + table_problems()
    for crate in sys.argv[2:]:
        if not (doc_dir / crate / "index.html").is_file() and not any((doc_dir / crate).glob("*.html")):
            problems.append(f"no documentation of {crate} in {doc_dir}")
            continue
        problems += link_problems(doc_dir, crate)
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
