use talvex_common::frontend::PartialClone;

// The first bad field in declaration order is reported, whatever its kind.
#[derive(PartialClone)]
enum E {
    A,
    B {
        #[partial_clone()]
        x: u8,
    },
    C(#[partial_clone(bogus)] u8),
}

fn main() {}
