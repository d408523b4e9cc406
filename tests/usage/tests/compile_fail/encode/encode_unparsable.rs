use talvex_proc_macros::FakeEncode;

// Default field values are not accepted by the derive's parser.
#[derive(FakeEncode)]
struct S {
    a: u8 = 1,
}

fn main() {}
