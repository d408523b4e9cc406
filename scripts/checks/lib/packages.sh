# What the checks of the published packages share. Sourced after common.sh.

# The packages published to the registry, each a dependency of the next.
publishable=(talvex_engine talvex_proc_macros talvex_common talvex-expand)

# Runs `cargo doc` with the arguments given as the documentation host builds
# a package: DOCS_RS set, --cfg docsrs, no network, and the package alone.
# Rustdoc's warnings are errors here: broken intra-doc links, and missing
# docs, which each library crate denies.
document() {
    DOCS_RS=1 CARGO_NET_OFFLINE=true RUSTDOCFLAGS="-D warnings --cfg docsrs" cargo doc --no-deps -q "$@"
}
