"""Reads `cargo metadata` on standard input and checks that each package named
on the command line states what the registry shows of it, and requires the
others among them at their exact version, as they are released together."""

import json
import sys

FIELDS = ("description", "license", "repository", "rust_version", "readme")


def main() -> int:
    names = set(sys.argv[1:])
    problems = []
    for package in json.load(sys.stdin)["packages"]:
        if package["name"] not in names:
            continue
        names.discard(package["name"])
        problems += [f"{package['name']} states no {field}" for field in FIELDS if not package.get(field)]
        for dependency in package["dependencies"]:
            if dependency["name"] in sys.argv[1:] and not dependency["req"].startswith("="):
                problems.append(f"{package['name']} requires {dependency['name']} {dependency['req']}, not one exact version")
    problems += [f"no package named {name}" for name in sorted(names)]
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
