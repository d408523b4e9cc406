use talvex_proc_macros::EnumDisplay;

// Only the first variant with fields is reported.
#[derive(EnumDisplay)]
enum E {
    A,
    B(u8),
    C { x: u8 },
}

fn main() {}
