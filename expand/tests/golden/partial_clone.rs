// PartialClone on structs and enums, through the path the common crate gives it.

use talvex_common::frontend::PartialClone;

#[derive(talvex_common::frontend::PartialClone, Debug, PartialEq)]
struct Nested(Vec<u8>, #[partial_clone(default)] Vec<u16>, String);

#[derive(PartialClone)]
struct UnnamedFields(Vec<u8>, #[partial_clone(default)] Vec<u16>, #[partial_clone(partial)] Nested);

#[derive(PartialClone)]
enum Slot {
    Idle,
    Pair(u8, #[partial_clone(default)] Vec<u16>, String),
    Record {
        a: u8,
        #[partial_clone(default)]
        b: Vec<u16>,
    },
}

#[derive(PartialClone)]
struct Holder<'a, T: Clone, U, const N: usize>
where
    U: std::fmt::Debug,
{
    borrowed: &'a T,
    #[partial_clone(partial)]
    owned: U,
}
