use talvex_proc_macros::EnumFromStr;

// Default field values are not accepted by the derive's parser.
#[derive(EnumFromStr)]
enum E {
    A { x: u8 = 1 },
}

fn main() {}
