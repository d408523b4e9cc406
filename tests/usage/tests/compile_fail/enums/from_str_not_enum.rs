use talvex_proc_macros::EnumFromStr;

#[derive(EnumFromStr)]
struct S;

#[derive(EnumFromStr)]
union U {
    a: u8,
}

fn main() {}
