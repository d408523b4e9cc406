use talvex_proc_macros::EnumDisplay;

#[derive(EnumDisplay)]
enum E {
    A,
    C { x: u8 },
}

fn main() {}
