use talvex_common::frontend::PartialClone;

#[derive(PartialClone)]
struct S {
    #[partial_clone(partial = true)]
    a: u8,
}

fn main() {}
