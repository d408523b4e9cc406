use talvex_proc_macros::FakeDecode;

// Default field values are not accepted by the derive's parser.
#[derive(Default, FakeDecode)]
struct S {
    a: u8 = 1,
}

fn main() {}
