use talvex_common::frontend::PartialClone;

// Default field values are not accepted by the derive's parser.
#[derive(PartialClone)]
struct S {
    a: u8 = 1,
}

fn main() {}
