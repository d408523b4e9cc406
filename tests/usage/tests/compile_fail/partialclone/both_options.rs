use talvex_common::frontend::PartialClone;

#[derive(PartialClone)]
struct S {
    #[partial_clone(partial, default)]
    a: u8,
}

fn main() {}
