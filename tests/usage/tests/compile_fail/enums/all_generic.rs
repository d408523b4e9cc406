use talvex_proc_macros::EnumAll;

// The impl names the enum without its parameters.
#[derive(EnumAll)]
enum Tagged<const N: usize> {
    A,
    B,
}

fn main() {}
