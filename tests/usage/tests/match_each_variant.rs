//! The `match_each_variant!` macro that MatchEachVariantMacro defines, used
//! inside and outside impl blocks.

mod example {
    use talvex_proc_macros::MatchEachVariantMacro;

    #[derive(Clone, Copy, Debug, PartialEq, MatchEachVariantMacro)]
    pub enum Example {
        VariantA(u16),
        VariantB(u32),
        VariantC(u64),
    }

    impl Example {
        // The arm is expanded once per variant; for `VariantC` the field is
        // already a `u64`, so clippy sees that one copy as a no-op conversion.
        #[allow(clippy::useless_conversion)]
        pub fn plus_twenty(&self) -> u64 {
            match_each_variant!(*self, number => u64::from(number) + 20)
        }

        pub fn add_twenty(&self) -> Self {
            match_each_variant!(*self, number => :variant(number + 20))
        }
    }

    // Outside an impl block there is no `Self`: the arms name the enum.
    pub fn describe(value: Example) -> String {
        match_each_variant!(value, inner => format!("{inner}"))
    }

    pub fn doubled(value: &Example) -> Example {
        match_each_variant!(*value, n => :variant(n * 2))
    }

    pub fn field_type_size(value: Example) -> usize {
        match_each_variant!(value, field => std::mem::size_of_val(&field))
    }
}

use example::Example;

#[test]
fn plain_rule_gives_the_arm_value() {
    assert_eq!(Example::VariantA(5).plus_twenty(), 25);
    assert_eq!(Example::VariantB(10).plus_twenty(), 30);
    assert_eq!(Example::VariantC(15).plus_twenty(), 35);
}

#[test]
fn variant_rule_wraps_the_result_in_the_matched_variant() {
    assert_eq!(Example::VariantA(5).add_twenty(), Example::VariantA(25));
    assert_eq!(Example::VariantB(100).add_twenty(), Example::VariantB(120));
    assert_eq!(Example::VariantC(1).add_twenty(), Example::VariantC(21));
}

#[test]
fn both_rules_work_in_free_functions() {
    assert_eq!(example::describe(Example::VariantB(7)), "7");
    assert_eq!(
        example::doubled(&Example::VariantC(21)),
        Example::VariantC(42)
    );
    // The arm is compiled once per variant, with that variant's field type.
    assert_eq!(example::field_type_size(Example::VariantA(0)), 2);
    assert_eq!(example::field_type_size(Example::VariantB(0)), 4);
    assert_eq!(example::field_type_size(Example::VariantC(0)), 8);
}

mod shapes {
    use talvex_proc_macros::MatchEachVariantMacro;

    pub trait Area {
        fn area(&self) -> f64;
    }

    pub struct Square(pub f64);
    pub struct Circle(pub f64);

    impl Area for Square {
        fn area(&self) -> f64 {
            self.0 * self.0
        }
    }

    impl Area for Circle {
        fn area(&self) -> f64 {
            3.0 * self.0 * self.0
        }
    }

    #[derive(MatchEachVariantMacro)]
    pub enum Shape {
        Square(Square),
        Circle(Circle),
    }

    // The value may be any expression, here a borrowed place; the field
    // binds by reference through match ergonomics.
    pub fn area(shape: &Shape) -> f64 {
        match_each_variant!(shape, s => s.area())
    }
}

#[test]
fn works_over_types_sharing_a_trait() {
    use shapes::{Circle, Shape, Square};
    assert_eq!(shapes::area(&Shape::Square(Square(3.0))), 9.0);
    assert_eq!(shapes::area(&Shape::Circle(Circle(2.0))), 12.0);
}

mod empty {
    #[derive(talvex_proc_macros::MatchEachVariantMacro)]
    pub enum Never {}

    pub fn absurd(value: Never) -> u8 {
        match_each_variant!(value, x => x)
    }
}

#[test]
fn an_enum_without_variants_gives_an_empty_match() {
    let _: fn(empty::Never) -> u8 = empty::absurd;
}
