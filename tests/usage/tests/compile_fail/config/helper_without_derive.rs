// The helper attribute belongs to the derive; without it the compiler rejects it.
#[allow(dead_code)]
struct S {
    #[cfg_display(debug_fmt)]
    a: u8,
}

fn main() {}
