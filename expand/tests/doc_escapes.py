#!/usr/bin/env python3
"""Compares the tokens talvex-expand makes of doc comments with rustc's, over
every code point: a file of doc comments that together hold every character
a doc comment can hold is lexed by talvex-expand --tokens and by rustc,
through the token_dump proc macro built here with plain rustc.

    doc_escapes.py TOOL TOKEN_DUMP_LIB_RS

Exits 77 (skipped) when rustc is not on PATH.
"""
import os
import shutil
import subprocess
import sys
import tempfile

PER_LINE = 64


def doc_comments():
    """Every code point but line ends and surrogates, in line doc comments."""
    chars = [chr(cp) for cp in range(0x110000)
             if cp not in (0x0A, 0x0D) and not 0xD800 <= cp < 0xE000]
    lines = ["/// " + "".join(chars[i:i + PER_LINE]) for i in range(0, len(chars), PER_LINE)]
    return "\n".join(lines) + "\nstruct S;\n"


def run(command, **kwargs):
    result = subprocess.run(command, capture_output=True, check=False, **kwargs)
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)} failed:\n{result.stderr.decode(errors='replace')}")
    return result.stdout


def main():
    tool, token_dump = sys.argv[1], sys.argv[2]
    if shutil.which("rustc") is None:
        print("SKIP: rustc is not on PATH")
        return 77
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "docs.rs")
        with open(source, "w", encoding="utf-8") as out:
            out.write(doc_comments())
        dump_lib = os.path.join(work, "libtoken_dump.so")
        run(["rustc", "--edition", "2021", "--crate-type", "proc-macro", "--crate-name", "token_dump",
             "-o", dump_lib, token_dump])
        main_rs = os.path.join(work, "main.rs")
        with open(main_rs, "w", encoding="utf-8") as out:
            out.write(f'fn main() {{ print!("{{}}", token_dump::file_tokens!({source!r})); }}\n'
                      .replace("'", '"'))
        program = os.path.join(work, "dump")
        run(["rustc", "--edition", "2021", "--extern", f"token_dump={dump_lib}", "-o", program, main_rs],
            env=dict(os.environ, CARGO_MANIFEST_DIR=""))
        rustc_tokens = run([program]).decode("utf-8").splitlines()
        engine_tokens = ["\t".join(line.split("\t")[:3])
                         for line in run([tool, "--tokens", source]).decode("utf-8").splitlines()]
    literals = sum(1 for line in rustc_tokens if line.startswith("literal\t"))
    differing = [(ours, theirs) for ours, theirs in zip(engine_tokens, rustc_tokens) if ours != theirs]
    for ours, theirs in differing[:5]:
        print(f"talvex-expand: {ours}\nrustc:         {theirs}\n")
    failed = len(differing) + abs(len(engine_tokens) - len(rustc_tokens))
    print(f"{literals - min(failed, literals)} passed, {min(failed, literals)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
