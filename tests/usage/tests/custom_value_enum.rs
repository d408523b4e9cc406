//! CustomValueEnum compiled into real code, driving clap's parser.

use clap::builder::{EnumValueParser, PossibleValue};
use clap::error::ErrorKind;
use clap::{Arg, Command, ValueEnum};
use talvex_proc_macros::{CustomValueEnum, EnumAll, EnumDisplay};

/// The three derives the macro is meant to be used with, on one enum.
#[derive(Clone, Copy, Debug, PartialEq, CustomValueEnum, EnumAll, EnumDisplay)]
enum Mode {
    Fast,
    SlowAndSteady,
    #[value_enum(skip)]
    Internal,
}

fn command() -> Command {
    Command::new("app").arg(
        Arg::new("mode")
            .long("mode")
            .value_parser(EnumValueParser::<Mode>::new()),
    )
}

fn parse(args: &[&str]) -> Result<Option<Mode>, clap::Error> {
    let matches = command().try_get_matches_from(args)?;
    Ok(matches.get_one::<Mode>("mode").copied())
}

#[test]
fn clap_accepts_names_exactly_as_written() {
    assert_eq!(parse(&["app", "--mode", "Fast"]).unwrap(), Some(Mode::Fast));
    assert_eq!(
        parse(&["app", "--mode=SlowAndSteady"]).unwrap(),
        Some(Mode::SlowAndSteady)
    );
    assert_eq!(parse(&["app"]).unwrap(), None);
}

#[test]
fn clap_rejects_other_spellings_and_skipped_variants() {
    for value in ["slow-and-steady", "slowandsteady", "fast", "Internal", ""] {
        let error = parse(&["app", "--mode", value]).unwrap_err();
        assert_eq!(error.kind(), ErrorKind::InvalidValue, "{value:?}");
    }
    let rendered = parse(&["app", "--mode", "Internal"])
        .unwrap_err()
        .to_string();
    assert!(
        rendered.contains("[possible values: Fast, SlowAndSteady]"),
        "{rendered}"
    );
}

#[test]
fn value_variants_keep_declaration_order_without_skipped_ones() {
    assert_eq!(Mode::value_variants(), &[Mode::Fast, Mode::SlowAndSteady]);
    // EnumAll's constant is unaffected by the skip and by the local one.
    assert_eq!(Mode::ALL, [Mode::Fast, Mode::SlowAndSteady, Mode::Internal]);
}

#[test]
fn possible_values_are_named_by_to_str() {
    let names: Vec<Option<String>> = Mode::ALL
        .iter()
        .map(|m| m.to_possible_value().map(|v| v.get_name().to_string()))
        .collect();
    assert_eq!(
        names,
        [Some("Fast".into()), Some("SlowAndSteady".into()), None]
    );
    assert_eq!(
        Mode::from_str("SlowAndSteady", false),
        Ok(Mode::SlowAndSteady)
    );
    assert!(Mode::from_str("Internal", false).is_err());
}

// rustfmt would drop the trailing comma in `skip,`, which is one of the forms under test.
#[rustfmt::skip]
#[derive(Clone, Copy, Debug, PartialEq, CustomValueEnum, EnumDisplay)]
#[allow(dead_code)]
enum Odd {
    /// Once a variant is skipped, its later `value_enum` attributes are not read.
    #[value_enum(skip)]
    #[value_enum(other)]
    Skipped,
    #[value_enum()]
    EmptyList,
    #[value_enum(skip,)]
    TrailingComma,
    #[value_enum(skip, skip)]
    Twice,
    #[value_enum[skip]]
    Brackets,
    #[value_enum{skip}]
    Braces,
    #[value_enum()]
    #[value_enum(skip)]
    SecondAttribute,
    #[doc = "value_enum(skip)"]
    Documented,
}

#[test]
fn unusual_attribute_forms_that_compile() {
    assert_eq!(Odd::value_variants(), &[Odd::EmptyList, Odd::Documented]);
    for skipped in [
        Odd::Skipped,
        Odd::TrailingComma,
        Odd::Twice,
        Odd::Brackets,
        Odd::Braces,
        Odd::SecondAttribute,
    ] {
        assert_eq!(skipped.to_possible_value(), None, "{skipped}");
    }
}

#[derive(Clone, Copy, Debug, CustomValueEnum, EnumDisplay)]
enum Never {}

#[derive(Clone, Copy, Debug, CustomValueEnum, EnumDisplay)]
#[allow(dead_code)]
enum AllSkipped {
    #[value_enum(skip)]
    Only,
}

#[test]
fn no_kept_variant_means_no_value() {
    assert!(Never::value_variants().is_empty());
    assert!(AllSkipped::value_variants().is_empty());
    assert_eq!(AllSkipped::Only.to_possible_value(), None);
    let result = Command::new("app")
        .arg(
            Arg::new("v")
                .long("v")
                .value_parser(EnumValueParser::<AllSkipped>::new()),
        )
        .try_get_matches_from(["app", "--v", "Only"]);
    assert_eq!(result.unwrap_err().kind(), ErrorKind::InvalidValue);
}

/// A hand-written `to_str` serves as well as the one EnumDisplay generates.
#[derive(Clone, Debug, PartialEq, CustomValueEnum)]
enum Custom {
    Plain,
}

impl Custom {
    fn to_str(&self) -> &'static str {
        "plain-name"
    }
}

#[test]
fn the_name_comes_from_whatever_to_str_returns() {
    assert_eq!(
        Custom::Plain.to_possible_value(),
        Some(PossibleValue::new("plain-name"))
    );
    assert_eq!(Custom::from_str("plain-name", false), Ok(Custom::Plain));
}
