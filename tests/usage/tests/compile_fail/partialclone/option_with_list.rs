use talvex_common::frontend::PartialClone;

#[derive(PartialClone)]
enum E {
    A(#[partial_clone(default(x))] u8),
}

fn main() {}
