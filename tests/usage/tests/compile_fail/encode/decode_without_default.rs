use talvex_proc_macros::FakeDecode;

// The macro does not check for `default()`: the compiler reports its absence
// in the generated impls.
#[derive(FakeDecode)]
struct NoDefault {
    a: u8,
}

fn main() {}
