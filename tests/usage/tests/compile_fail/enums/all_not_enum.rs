use talvex_proc_macros::EnumAll;

#[derive(EnumAll)]
struct S {
    x: u8,
}

#[derive(EnumAll)]
union U {
    a: u8,
}

fn main() {}
