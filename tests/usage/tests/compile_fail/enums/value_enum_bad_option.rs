use talvex_proc_macros::{CustomValueEnum, EnumDisplay};

#[derive(CustomValueEnum, EnumDisplay)]
enum Literal {
    #[value_enum(skip, 3)]
    A,
}

#[derive(CustomValueEnum, EnumDisplay)]
enum DoubleComma {
    #[value_enum(skip,,)]
    A,
}

#[derive(CustomValueEnum, EnumDisplay)]
enum OtherAfterSkip {
    #[value_enum(skip, other)]
    A,
}

#[derive(CustomValueEnum, EnumDisplay)]
enum OtherBeforeSkip {
    #[value_enum(other, skip)]
    A,
}

// The bad attribute comes first, so it is read.
#[derive(CustomValueEnum, EnumDisplay)]
enum OtherAttributeFirst {
    #[value_enum(other)]
    #[value_enum(skip)]
    A,
}

fn main() {}
