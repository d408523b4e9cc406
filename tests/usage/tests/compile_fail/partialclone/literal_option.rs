use talvex_common::frontend::PartialClone;

#[derive(PartialClone)]
struct S {
    #[partial_clone(3)]
    a: u8,
}

fn main() {}
