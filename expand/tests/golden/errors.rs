// A failing macro is reported at its name; the rest of the file is still expanded.

#[derive(EnumDisplay)]
enum Before {
    A,
}

#[derive(Debug, EnumAll, EnumDisplay)]
enum HasFields {
    Unit,
    Tuple(u8),
}

#[derive(MatchEachVariantMacro)]
enum Pair {
    Two(u8, u16),
}

#[deserialize_default_on_error]
struct Generic<T> {
    value: T,
}

#[derive(EnumDisplay)]
fn not_an_item_that_derives() {}

#[derive(EnumDisplay)]
enum After {
    B,
}
