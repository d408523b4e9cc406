//! PartialClone compiled into real code.

use std::fmt::Debug;

// One import brings both the derive and the trait.
use talvex_common::frontend::PartialClone;

#[derive(PartialClone, Debug, PartialEq)]
struct Nested(Vec<u8>, #[partial_clone(default)] Vec<u16>, String);

#[derive(PartialClone, Debug, PartialEq)]
struct UnnamedFields(
    Vec<u8>,
    #[partial_clone(default)] Vec<u16>,
    #[partial_clone(partial)] Nested,
);

#[test]
fn default_fields_come_back_empty_at_every_level() {
    let value = UnnamedFields(
        vec![7, 8, 9],
        vec![10, 11, 12],
        Nested(vec![1, 2, 3], vec![4, 5, 6], "hello".into()),
    );
    assert_eq!(
        value.partial_clone(),
        UnnamedFields(
            vec![7, 8, 9],
            vec![],
            Nested(vec![1, 2, 3], vec![], "hello".into())
        )
    );
}

#[derive(PartialClone, Debug, PartialEq)]
enum Slot {
    Idle,
    Pair(u8, #[partial_clone(default)] Vec<u16>, String),
    Record {
        a: u8,
        #[partial_clone(default)]
        b: Vec<u16>,
    },
}

#[test]
fn enum_variants_copy_their_own_fields() {
    assert_eq!(Slot::Idle.partial_clone(), Slot::Idle);
    assert_eq!(
        Slot::Pair(1, vec![2, 3], "s".into()).partial_clone(),
        Slot::Pair(1, vec![], "s".into())
    );
    assert_eq!(
        Slot::Record { a: 4, b: vec![5] }.partial_clone(),
        Slot::Record { a: 4, b: vec![] }
    );
}

/// Tells by its text how it was copied: by `Clone`, by the partial clone, or not at all.
#[derive(Debug, PartialEq, Default)]
pub struct Probe(&'static str);

impl Clone for Probe {
    fn clone(&self) -> Self {
        Probe("cloned")
    }
}

impl PartialClone for Probe {
    fn partial_clone(&self) -> Self {
        Probe("partial")
    }
}

#[derive(PartialClone, Debug, PartialEq)]
pub struct Named {
    pub plain: Probe,
    #[partial_clone(partial)]
    nested: Probe,
    /// Documented, and left at its default.
    #[partial_clone(default)]
    skipped: Probe,
    #[partial_clone(partial)]
    #[partial_clone(default)]
    first_wins: Probe,
    #[partial_clone(default)]
    trailing_comma: Probe,
    #[partial_clone(partial, partial)]
    repeated: Probe,
    r#type: Probe,
}

#[test]
fn each_field_is_copied_as_its_attribute_says() {
    let value = Named {
        plain: Probe("a"),
        nested: Probe("b"),
        skipped: Probe("c"),
        first_wins: Probe("d"),
        trailing_comma: Probe("e"),
        repeated: Probe("f"),
        r#type: Probe("g"),
    };
    assert_eq!(
        value.partial_clone(),
        Named {
            plain: Probe("cloned"),
            nested: Probe("partial"),
            skipped: Probe(""),
            first_wins: Probe("partial"),
            trailing_comma: Probe(""),
            repeated: Probe("partial"),
            r#type: Probe("cloned"),
        }
    );
}

#[derive(PartialClone, Debug, PartialEq)]
struct BlankNamed {}

#[derive(PartialClone, Debug, PartialEq)]
struct BlankTuple();

#[derive(PartialClone, Debug, PartialEq)]
struct Unit;

#[derive(PartialClone)]
enum Never {}

#[derive(PartialClone, Debug, PartialEq)]
#[repr(u8)]
enum Coded {
    A = 1,
    B(#[partial_clone(default)] u8) = 2,
    C {} = 3,
}

#[test]
fn empty_shapes_and_discriminants() {
    assert_eq!(BlankNamed {}.partial_clone(), BlankNamed {});
    assert_eq!(BlankTuple().partial_clone(), BlankTuple());
    assert_eq!(Unit.partial_clone(), Unit);
    let _: fn(&Never) -> Never = PartialClone::partial_clone;
    assert_eq!(Coded::A.partial_clone(), Coded::A);
    assert_eq!(Coded::B(9).partial_clone(), Coded::B(0));
    assert_eq!(Coded::C {}.partial_clone(), Coded::C {});
}

#[derive(PartialClone, Debug, PartialEq)]
struct Holder<'a, T: Clone, U, const N: usize>
where
    U: Debug + Clone,
{
    borrowed: &'a str,
    #[partial_clone(partial)]
    t: T,
    u: [U; N],
}

#[derive(PartialClone, Debug, PartialEq)]
enum Either<L, R> {
    Left(#[partial_clone(partial)] L),
    Right {
        #[partial_clone(partial)]
        r: R,
    },
}

#[test]
fn generic_types_require_the_trait_of_their_parameters() {
    let holder = Holder {
        borrowed: "kept",
        t: Probe("t"),
        u: [Probe("u"), Probe("v")],
    };
    assert_eq!(
        holder.partial_clone(),
        Holder {
            borrowed: "kept",
            t: Probe("partial"),
            u: [Probe("cloned"), Probe("cloned")],
        }
    );
    let left: Either<Probe, Probe> = Either::Left(Probe("l"));
    assert_eq!(left.partial_clone(), Either::Left(Probe("partial")));
    let right: Either<Probe, Probe> = Either::Right { r: Probe("r") };
    assert_eq!(
        right.partial_clone(),
        Either::Right {
            r: Probe("partial")
        }
    );
}

mod elsewhere {
    // The derive alone, by its path; the trait path is absolute in the output.
    #[derive(talvex_common::frontend::PartialClone)]
    pub struct Remote(pub u8);
}

#[test]
fn works_without_the_trait_in_scope_at_the_derive() {
    assert_eq!(elsewhere::Remote(3).partial_clone().0, 3);
}
