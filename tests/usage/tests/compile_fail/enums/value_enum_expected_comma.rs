use talvex_proc_macros::{CustomValueEnum, EnumDisplay};

#[derive(CustomValueEnum, EnumDisplay)]
enum WithValue {
    #[value_enum(skip = true)]
    A,
}

#[derive(CustomValueEnum, EnumDisplay)]
enum WithList {
    #[value_enum(skip(x))]
    A,
}

fn main() {}
