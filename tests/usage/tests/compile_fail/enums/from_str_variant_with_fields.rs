use talvex_proc_macros::EnumFromStr;

#[derive(EnumFromStr)]
enum Tuple {
    A,
    B(u8),
    C { x: u8 },
}

#[derive(EnumFromStr)]
enum Named {
    C { x: u8 },
}

fn main() {}
