//! EnumAll compiled into real code.

use talvex_proc_macros::{EnumAll, EnumDisplay};

#[derive(Clone, Copy, Debug, PartialEq, EnumAll, EnumDisplay)]
enum Dir {
    North,
    South,
}

#[test]
fn all_holds_every_variant_in_declaration_order() {
    assert_eq!(Dir::ALL, [Dir::North, Dir::South]);
    let names: Vec<&str> = Dir::ALL.iter().map(Dir::to_str).collect();
    assert_eq!(names, ["North", "South"]);
}

#[test]
fn all_is_a_fixed_size_array_usable_in_const_context() {
    const ALL: [Dir; 2] = Dir::ALL;
    const COUNT: usize = Dir::ALL.len();
    assert_eq!(COUNT, 2);
    assert_eq!(ALL[1], Dir::South);
}

#[derive(Clone, Copy, Debug, PartialEq, EnumAll)]
#[repr(u8)]
enum Coded {
    B = 2,
    A = 1,
    C = 9,
}

#[test]
fn discriminants_do_not_reorder() {
    assert_eq!(Coded::ALL, [Coded::B, Coded::A, Coded::C]);
    assert_eq!(Coded::ALL.map(|c| c as u8), [2, 1, 9]);
}

#[derive(Debug, EnumAll)]
enum Never {}

#[test]
fn an_enum_without_variants_has_an_empty_array() {
    let all: [Never; 0] = Never::ALL;
    assert!(all.is_empty());
}

mod private {
    #[derive(Debug, PartialEq, talvex_proc_macros::EnumAll)]
    enum Hidden {
        One,
    }

    pub fn all() -> usize {
        assert_eq!(Hidden::ALL, [Hidden::One]);
        Hidden::ALL.len()
    }
}

#[test]
fn works_on_a_private_enum() {
    assert_eq!(private::all(), 1);
}
