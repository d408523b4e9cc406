use talvex_proc_macros::EnumDisplay;

// Default field values are not accepted by the derive's parser.
#[derive(EnumDisplay)]
enum E {
    A { x: u8 = 1 },
}

fn main() {}
