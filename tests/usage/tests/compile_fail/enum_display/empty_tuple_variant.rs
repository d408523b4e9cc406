use talvex_proc_macros::EnumDisplay;

// `A()` has no fields, so the derive accepts it, but the code it generates
// matches `A` as a unit variant, which the compiler rejects.
#[derive(EnumDisplay)]
enum E {
    A(),
}

fn main() {}
