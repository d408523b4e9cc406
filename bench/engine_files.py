"""The engine's library files, as a tree's build of the engine takes them:
from its file list, or, in a tree older than the list (a baseline), by the
rule its build script had."""

from pathlib import Path

# Where an engine older than its file list kept no library sources: its
# build script compiled every other directory.
OLD_NOT_LIBRARY = {"src", "tests", "tools", "bench", "fuzz"}


def library_files(engine: Path):
    """The library's sources and headers, in the order of the list."""
    for line in (engine / "files.txt").read_text().splitlines():
        part, _, path = line.partition(" ")
        if part == "library":
            yield engine / path.strip()


def library_sources(engine: Path):
    """The library's sources, in the order its build script compiles them."""
    if not (engine / "files.txt").exists():
        found = [p for p in engine.rglob("*.cpp") if p.relative_to(engine).parts[0] not in OLD_NOT_LIBRARY]
        return sorted(found, key=lambda p: p.parts)
    return [p for p in library_files(engine) if p.suffix == ".cpp"]
