#!/usr/bin/env bash
# The engine's sources against libc++'s availability annotations for macOS
# 10.12, the oldest deployment target rustc defaults to.
source "$(dirname "$0")/lib/common.sh"

# Debian's libc++ is configured without availability annotations; a copy of
# its configuration header without that setting, found first, switches them
# on. Linux's C headers stand in for the macOS SDK: the C library is not
# what is checked. Clang predefines __nonnull and its kin for Apple targets,
# which glibc's headers define as macros of their own, and does not define
# _GNU_SOURCE there, which libc++'s headers need from glibc.
site=$(echo '#include <__config_site>' | clang++ -stdlib=libc++ -x c++ -M - | tr ' \\' '\n\n' |
    grep '__config_site$')
[[ -f $site ]] || fail "libc++'s __config_site is not found (libc++-dev)"
grep -v '#define _LIBCPP_HAS_NO_VENDOR_AVAILABILITY_ANNOTATIONS' "$site" >"$scratch/__config_site"
check=(clang++ -target x86_64-apple-macosx10.12 -std=c++20 -stdlib=libc++
    -isystem "$scratch" -isystem "/usr/include/$(gcc -print-multiarch)"
    -U__nonnull -U__nullable -U__null_unspecified -D_GNU_SOURCE
    -fsyntax-only -Wall -Wextra -Wpedantic -Werror -I engine -I expand)
# The check is real: what macOS 10.12 lacks is refused.
printf '#include <variant>\nint f(std::variant<int, long> v) { return std::get<int>(v); }\n' >"$scratch/probe.cpp"
if "${check[@]}" "$scratch/probe.cpp" 2>/dev/null; then
    fail "the availability annotations are not on"
fi
# The engine's sources, the lexer of whole files and the tool's apart from
# its process and command line: iostreams need the macOS C library's locale
# functions, which glibc lacks.
mapfile -t sources < <(checked_sources
    expand_files tool .cpp | grep -v -E '^(cli|entry)\.cpp$' | sed 's|^|expand/|')
for source in "${sources[@]}"; do
    "${check[@]}" "$source" || fail "$source uses what macOS 10.12 lacks"
done
pass "${#sources[@]} engine and tool sources compile for macOS 10.12 with the annotations on"
