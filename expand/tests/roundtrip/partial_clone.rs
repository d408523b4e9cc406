// PartialClone, whose output needs the trait from talvex_common; the test
// builds a stand-in for that crate from talvex_common.rs.
#![allow(dead_code)]

use talvex_common::frontend::PartialClone;

#[derive(Debug, PartialEq)]
#[derive(talvex_common::frontend::PartialClone)]
struct Nested(Vec<u8>, #[partial_clone(default)] Vec<u16>, String);

#[derive(Debug, PartialEq)]
#[derive(talvex_common::frontend::PartialClone)]
struct UnnamedFields(Vec<u8>, #[partial_clone(default)] Vec<u16>, #[partial_clone(partial)] Nested);

#[derive(Debug, PartialEq)]
#[derive(talvex_common::frontend::PartialClone)]
enum Slot {
    Idle,
    Pair(u8, #[partial_clone(default)] Vec<u16>, String),
    Record {
        a: u8,
        #[partial_clone(default)]
        b: Vec<u16>,
    },
}

#[derive(Debug, Clone, PartialEq)]
#[derive(talvex_common::frontend::PartialClone)]
struct Counter(u8);

#[derive(Debug, PartialEq)]
#[derive(talvex_common::frontend::PartialClone)]
struct Holder<'a, T: Clone> {
    name: &'a str,
    #[partial_clone(partial)]
    value: T,
    #[partial_clone(default)]
    cache: Vec<u8>,
}

fn main() {
    let value = UnnamedFields(vec![7, 8, 9], vec![10, 11, 12], Nested(vec![1, 2, 3], vec![4, 5, 6], "hello".into()));
    assert_eq!(
        value.partial_clone(),
        UnnamedFields(vec![7, 8, 9], vec![], Nested(vec![1, 2, 3], vec![], "hello".into()))
    );

    assert_eq!(Slot::Idle.partial_clone(), Slot::Idle);
    assert_eq!(Slot::Pair(1, vec![2], "x".into()).partial_clone(), Slot::Pair(1, vec![], "x".into()));
    assert_eq!(Slot::Record { a: 3, b: vec![4] }.partial_clone(), Slot::Record { a: 3, b: vec![] });

    let holder = Holder { name: "h", value: Counter(9), cache: vec![1] };
    assert_eq!(holder.partial_clone(), Holder { name: "h", value: Counter(9), cache: vec![] });
}
