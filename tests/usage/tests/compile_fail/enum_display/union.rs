use talvex_proc_macros::EnumDisplay;

#[derive(EnumDisplay)]
union U {
    a: u8,
    b: u16,
}

fn main() {}
