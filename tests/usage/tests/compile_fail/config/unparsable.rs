use talvex_proc_macros::ConfigDisplay;

// Default field values are not accepted by the derive's parser.
#[derive(ConfigDisplay)]
struct S {
    a: u8 = 1,
}

fn main() {}
