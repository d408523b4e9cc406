"""Reads what cargo prints as JSON, for the checks of scripts/test and the
benchmarks: the one reader of `cargo build --message-format=json` and
`cargo metadata`, and of what cargo tells a build script of its manifest.

    ... --message-format=json | cargo_messages.py artifact PACKAGE KIND [SUFFIX]
        the files of PACKAGE's target of kind KIND (lib, proc-macro, bin,
        custom-build), those ending in SUFFIX when given, one a line
    ... --message-format=json | cargo_messages.py out-dir PACKAGE
        the OUT_DIR of PACKAGE's build script, as it ran
    cargo metadata ... | cargo_messages.py version PACKAGE
        the version of workspace package PACKAGE
    cargo metadata ... | cargo_messages.py rustc-env PACKAGE
        what cargo tells rustc of workspace package PACKAGE in its
        environment (CARGO_PKG_NAME=..., CARGO_MANIFEST_DIR=...), a line each
    cargo metadata ... | cargo_messages.py lowest-versions PACKAGE...
        each registry dependency of the PACKAGEs (of every kind) and the
        lowest version their requirements allow, `cc 1.7.0` for `cc = "1.7"`
    cargo_messages.py manifest-env MANIFEST
        what cargo tells the build script of the package whose manifest is
        MANIFEST: CARGO_PKG_VERSION=..., and CARGO_MANIFEST_LINKS=... when it
        has a links value

Exits with status 1, printing nothing, when there is nothing of the kind.
"""

import json
import os
import re
import sys
import tomllib


def package_name(package_id: str) -> str:
    """The name in a package id, in the form of cargo 1.77 and later
    (`path+file:///...#name@1.0.0`, or `...#1.0.0` when the name is the
    path's last part) or the older one (`name 1.0.0 (path+file:///...)`)."""
    if " " in package_id:
        return package_id.split(" ")[0]
    source, _, fragment = package_id.rpartition("#")
    if "@" in fragment:
        return fragment.split("@")[0]
    return re.sub(r"[?#].*$", "", source).rstrip("/").rsplit("/", 1)[-1]


def messages():
    for line in sys.stdin:
        line = line.strip()
        if line.startswith("{"):
            yield json.loads(line)


def artifact(package: str, kind: str, suffix: str = "") -> list:
    found = []
    for message in messages():
        if message.get("reason") != "compiler-artifact" or package_name(message["package_id"]) != package:
            continue
        if kind not in message["target"]["kind"]:
            continue
        if kind == "custom-build" and message.get("executable"):
            found.append(message["executable"])
            continue
        found += [name for name in message["filenames"] if name.endswith(suffix)]
    return found


def out_dir(package: str) -> list:
    return [
        message["out_dir"]
        for message in messages()
        if message.get("reason") == "build-script-executed" and package_name(message["package_id"]) == package
    ]


def workspace_package(name: str) -> dict:
    metadata = json.load(sys.stdin)
    return next(package for package in metadata["packages"] if package["name"] == name)


def version(name: str) -> list:
    return [workspace_package(name)["version"]]


def rustc_env(name: str) -> list:
    package = workspace_package(name)
    lines = ["CARGO_MANIFEST_DIR=" + os.path.dirname(package["manifest_path"])]
    for field in ("name", "version", "description", "repository", "homepage", "license"):
        lines.append(f"CARGO_PKG_{field.upper()}=" + (package[field] or ""))
    return lines


# A requirement of one comparator whose lowest version is its own: `1.7`,
# `^1.7`, `~1.7`, `=0.4.4` or `>=0.4.4`.
REQUIREMENT = re.compile(r"(?:\^|~|=|>=)?\s*(\d+)(?:\.(\d+))?(?:\.(\d+))?")


def lowest_allowed(requirement: str) -> tuple:
    """The lowest version a requirement allows: `1.7` is 1.7.0."""
    found = REQUIREMENT.fullmatch(requirement.strip())
    if found is None:
        raise SystemExit(f"cargo_messages.py: cannot tell the lowest version of `{requirement}`")
    return tuple(int(part or 0) for part in found.groups())


def lowest_versions(*names: str) -> list:
    metadata = json.load(sys.stdin)
    lowest = {}
    for package in metadata["packages"]:
        if package["name"] not in names:
            continue
        for dependency in package["dependencies"]:
            if dependency["source"] is None:
                continue  # a package of the workspace, by its path
            version = lowest_allowed(dependency["req"])
            # Stated in several places, it must meet the highest bound.
            lowest[dependency["name"]] = max(version, lowest.get(dependency["name"], version))
    return [f"{name} {'.'.join(map(str, version))}" for name, version in sorted(lowest.items())]


def manifest_env(manifest: str) -> list:
    with open(manifest, "rb") as file:
        package = tomllib.load(file)["package"]
    lines = [f"CARGO_PKG_VERSION={package['version']}"]
    if "links" in package:
        lines.append(f"CARGO_MANIFEST_LINKS={package['links']}")
    return lines


COMMANDS = {
    "artifact": artifact,
    "out-dir": out_dir,
    "version": version,
    "rustc-env": rustc_env,
    "lowest-versions": lowest_versions,
    "manifest-env": manifest_env,
}


def main() -> int:
    if len(sys.argv) < 3 or sys.argv[1] not in COMMANDS:
        print(__doc__, file=sys.stderr)
        return 2
    lines = COMMANDS[sys.argv[1]](*sys.argv[2:])
    for line in lines:
        print(line)
    return 0 if lines else 1


if __name__ == "__main__":
    sys.exit(main())
