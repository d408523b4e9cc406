use talvex_common::frontend::PartialClone;

// The bad option fails the attribute although a valid one stands first.
#[derive(PartialClone)]
struct S(#[partial_clone(partial, shallow)] u8);

fn main() {}
