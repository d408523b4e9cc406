use talvex_proc_macros::ConfigDisplay;

#[derive(ConfigDisplay)]
union U {
    a: u8,
    b: u16,
}

fn main() {}
