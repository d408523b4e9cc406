use talvex_proc_macros::CustomValueEnum;

// Rejected before any attribute is read.
#[derive(CustomValueEnum)]
struct S {
    #[value_enum(bad)]
    x: u8,
}

#[derive(CustomValueEnum)]
union U {
    a: u8,
}

fn main() {}
