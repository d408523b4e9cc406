use talvex_proc_macros::CustomValueEnum;

// Default field values are not accepted by the derive's parser.
#[derive(CustomValueEnum)]
enum E {
    A { x: u8 = 1 },
}

fn main() {}
