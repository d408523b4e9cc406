use talvex_common::frontend::PartialClone;

// Rejected as a union before any field attribute is read.
#[derive(PartialClone)]
union U {
    #[partial_clone]
    a: u8,
    #[partial_clone(partial, default)]
    b: u16,
}

fn main() {}
