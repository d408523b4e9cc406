use talvex_proc_macros::EnumAll;

// Default field values are not accepted by the derive's parser.
#[derive(EnumAll)]
enum E {
    A { x: u8 = 1 },
}

fn main() {}
