#!/usr/bin/env bash
# talvex-expand built for aarch64 Linux and run under QEMU: the engine as it
# runs inside rustc on an aarch64 host, where char is unsigned.
source "$(dirname "$0")/lib/common.sh"

target=$check_dir/target
CARGO_TARGET_AARCH64_UNKNOWN_LINUX_GNU_LINKER=aarch64-linux-gnu-gcc \
    cargo build -p talvex-expand --locked -q --target aarch64-unknown-linux-gnu --target-dir "$target"
cat >"$scratch/aarch64-tool" <<EOS
#!/bin/sh
exec qemu-aarch64 -L /usr/aarch64-linux-gnu "$target/aarch64-unknown-linux-gnu/debug/talvex-expand" "\$@"
EOS
chmod +x "$scratch/aarch64-tool"
cases=$(golden_cases "$scratch/aarch64-tool")
python3 expand/tests/doc_escapes.py "$scratch/aarch64-tool" tests/token_dump/src/lib.rs >/dev/null ||
    fail "aarch64: doc comments are lexed differently from rustc"
pass "aarch64 talvex-expand under QEMU: $cases golden cases, and doc comments of every code point"
