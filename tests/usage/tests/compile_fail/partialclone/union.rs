use talvex_common::frontend::PartialClone;

#[derive(PartialClone)]
union U {
    a: u8,
    b: u16,
}

fn main() {}
