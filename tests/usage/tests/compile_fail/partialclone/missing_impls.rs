use talvex_common::frontend::PartialClone;

struct Plain;

// The macro does not look at field types; the compiler reports what is missing.
#[derive(PartialClone)]
struct S {
    cloned: Plain,
    #[partial_clone(partial)]
    partial: Plain,
    #[partial_clone(default)]
    defaulted: Plain,
}

fn main() {}
