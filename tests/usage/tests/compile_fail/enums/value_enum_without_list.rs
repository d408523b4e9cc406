use talvex_proc_macros::{CustomValueEnum, EnumDisplay};

#[derive(CustomValueEnum, EnumDisplay)]
enum Bare {
    #[value_enum]
    A,
}

#[derive(CustomValueEnum, EnumDisplay)]
enum NameValue {
    #[value_enum = 1]
    A,
}

fn main() {}
