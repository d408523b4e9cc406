//! EnumDisplay compiled into real code.

use talvex_proc_macros::EnumDisplay;

#[derive(Clone, Copy, Debug, EnumDisplay)]
enum Dir {
    North,
    South,
}

#[test]
fn names_come_out_through_to_str_and_display() {
    assert_eq!(Dir::North.to_str(), "North");
    assert_eq!(Dir::South.to_str(), "South");
    assert_eq!(format!("{}", Dir::South), "South");
    assert_eq!(Dir::North.to_string(), "North");
}

#[test]
fn to_str_gives_static_text_that_outlives_the_value() {
    fn name_of(dir: Dir) -> &'static str {
        let local = dir;
        local.to_str()
    }
    let to_str: fn(&Dir) -> &'static str = Dir::to_str;
    assert_eq!(to_str(&Dir::South), "South");
    assert_eq!(name_of(Dir::North), "North");
}

#[test]
fn formatting_options_are_not_applied() {
    for (formatted, spec) in [
        (format!("{:>8}", Dir::North), "{:>8}"),
        (format!("{:-^11}", Dir::North), "{:-^11}"),
        (format!("{:<2}", Dir::North), "{:<2}"),
        (format!("{:.2}", Dir::North), "{:.2}"),
    ] {
        assert_eq!(formatted, "North", "{spec}");
    }
}

#[derive(EnumDisplay)]
#[allow(clippy::upper_case_acronyms, non_camel_case_types)]
enum Spelling {
    HTTPServer,
    snake_case,
    lowercase,
    Ünïcode,
    r#Type,
}

#[test]
fn names_are_kept_exactly_as_written() {
    let cases = [
        (Spelling::HTTPServer, "HTTPServer"),
        (Spelling::snake_case, "snake_case"),
        (Spelling::lowercase, "lowercase"),
        (Spelling::Ünïcode, "Ünïcode"),
        // A raw identifier is written with its prefix, and that is its text.
        (Spelling::r#Type, "r#Type"),
    ];
    for (value, expected) in cases {
        assert_eq!(value.to_str(), expected);
        assert_eq!(value.to_string(), expected);
    }
}

#[derive(EnumDisplay)]
#[repr(u8)]
#[allow(dead_code)]
enum Coded {
    A = 5,
    B,
    C = 1 + 2 * 3,
}

#[test]
fn discriminants_do_not_change_the_name() {
    assert_eq!(Coded::A.to_str(), "A");
    assert_eq!(Coded::B.to_string(), "B");
    assert_eq!(Coded::C.to_str(), "C");
    assert_eq!(Coded::C as u8, 7);
}

/// The doc comment is an attribute too.
#[derive(EnumDisplay, Debug, PartialEq)]
#[allow(dead_code)]
#[must_use]
enum Annotated {
    /// Documented.
    #[doc(alias = "first")]
    First,
    #[allow(unused)]
    #[deprecated = "no effect on the name"]
    Second,
    #[cfg(any())]
    ConfiguredOut,
}

#[test]
fn attributes_and_doc_comments_have_no_effect() {
    assert_eq!(Annotated::First.to_str(), "First");
    #[allow(deprecated)]
    let second = Annotated::Second;
    assert_eq!(second.to_string(), "Second");
}

#[derive(EnumDisplay)]
enum Never {}

#[test]
fn an_enum_without_variants_compiles() {
    let _: fn(&Never) -> &'static str = Never::to_str;
    let _: fn(&Never) -> String = ToString::to_string;
}

#[derive(EnumDisplay)]
enum Colour {
    South,
    Red,
}

#[test]
fn each_enum_gets_its_own_expansion() {
    assert_eq!(Colour::Red.to_str(), "Red");
    assert_eq!(Colour::South.to_string(), "South");
    assert_eq!(Dir::South.to_string(), "South");
}

mod nested {
    pub mod deeper {
        #[derive(talvex_proc_macros::EnumDisplay)]
        pub enum Level {
            Low,
            High,
        }
    }
}

#[test]
fn works_inside_modules_and_function_bodies() {
    // The generated method is public, so it is reachable from outside the module.
    assert_eq!(nested::deeper::Level::High.to_str(), "High");
    assert_eq!(nested::deeper::Level::Low.to_string(), "Low");

    #[derive(EnumDisplay)]
    enum Local {
        Here,
    }
    assert_eq!(Local::Here.to_str(), "Here");
    assert_eq!(format!("{}!", Local::Here), "Here!");
}
