//! EnumFromStr compiled into real code.

use std::str::FromStr;

use talvex_proc_macros::{EnumDisplay, EnumFromStr};

#[derive(Clone, Copy, Debug, PartialEq, EnumDisplay, EnumFromStr)]
enum Dir {
    North,
    South,
    NorthEast,
}

#[test]
fn any_ascii_case_of_a_name_parses() {
    for (input, expected) in [
        ("north", Dir::North),
        ("NORTH", Dir::North),
        ("nOrTh", Dir::North),
        ("South", Dir::South),
        ("northeast", Dir::NorthEast),
        ("NorthEast", Dir::NorthEast),
    ] {
        assert_eq!(Dir::from_str(input), Ok(expected), "{input}");
        assert_eq!(input.parse::<Dir>(), Ok(expected), "{input}");
    }
}

#[test]
fn display_text_parses_back() {
    for dir in [Dir::North, Dir::South, Dir::NorthEast] {
        assert_eq!(dir.to_str().parse::<Dir>(), Ok(dir));
        assert_eq!(dir.to_string().parse::<Dir>(), Ok(dir));
    }
}

#[test]
fn other_text_is_an_error_quoting_the_input_unchanged() {
    for input in [
        "west",
        "WEST",
        "",
        " north",
        "north ",
        "north_east",
        "North-East",
    ] {
        assert_eq!(
            Dir::from_str(input),
            Err(format!("invalid Dir string: '{input}'")),
            "{input:?}"
        );
    }
}

#[test]
fn error_type_is_string() {
    let error: <Dir as FromStr>::Err = "x".parse::<Dir>().unwrap_err();
    let owned: String = error;
    assert_eq!(owned, "invalid Dir string: 'x'");
}

#[derive(Debug, PartialEq, EnumFromStr)]
#[allow(clippy::upper_case_acronyms, non_camel_case_types)]
enum Spelling {
    Äpfel,
    Ünïcode,
    snake_case,
    r#Type,
}

#[test]
fn only_ascii_letters_fold() {
    assert_eq!("Äpfel".parse(), Ok(Spelling::Äpfel));
    assert_eq!("ÄPFEL".parse(), Ok(Spelling::Äpfel));
    assert_eq!(
        "äpfel".parse::<Spelling>(),
        Err("invalid Spelling string: 'äpfel'".to_string())
    );
    assert_eq!("ÜNïCODE".parse(), Ok(Spelling::Ünïcode));
    assert!("ünïcode".parse::<Spelling>().is_err());
    assert_eq!("SNAKE_CASE".parse(), Ok(Spelling::snake_case));
}

#[test]
fn a_raw_variant_is_keyed_by_its_written_text() {
    assert_eq!("r#type".parse(), Ok(Spelling::r#Type));
    assert_eq!("R#TYPE".parse(), Ok(Spelling::r#Type));
    assert!("type".parse::<Spelling>().is_err());
}

#[derive(Debug, PartialEq, EnumFromStr)]
#[allow(clippy::upper_case_acronyms, dead_code)]
enum Clash {
    North,
    NORTH,
}

#[test]
fn the_first_of_two_equal_keys_wins() {
    for input in ["north", "NORTH", "North"] {
        assert_eq!(input.parse(), Ok(Clash::North), "{input}");
    }
}

#[derive(Debug, PartialEq, EnumFromStr)]
#[repr(u8)]
enum Coded {
    B = 2,
    A = 1,
}

#[test]
fn discriminants_play_no_part() {
    assert_eq!("a".parse(), Ok(Coded::A));
    assert_eq!("b".parse(), Ok(Coded::B));
    assert!("1".parse::<Coded>().is_err());
    assert!("2".parse::<Coded>().is_err());
}

#[derive(Debug, EnumFromStr)]
enum Never {}

#[test]
fn an_enum_without_variants_rejects_everything() {
    for input in ["", "never", "Never"] {
        assert_eq!(
            input.parse::<Never>().unwrap_err(),
            format!("invalid Never string: '{input}'")
        );
    }
}
