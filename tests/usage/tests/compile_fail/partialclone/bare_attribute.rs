use talvex_common::frontend::PartialClone;

#[derive(PartialClone)]
struct S {
    #[partial_clone]
    a: u8,
}

fn main() {}
