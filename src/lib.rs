//! Derive and attribute macros for enums, configuration types and encoding.
//!
//! The expansion of every macro is done by a C++ engine that this crate
//! builds and links; each entry point below hands its tokens to the engine
//! and returns what the engine produced. A macro reports misuse by failing
//! to expand with a message that says what was wrong.

use proc_macro::TokenStream;

mod bridge;

/// Gives a fieldless enum its variants' names as text.
///
/// Generates an inherent `pub fn to_str(&self) -> &'static str` that returns
/// the name of the variant exactly as it is written in the enum, and an
/// `impl Display` that writes that same text (width, fill and other
/// formatting options are not applied). Only enums whose variants all have
/// no fields are accepted.
///
/// ```
/// use talvex_proc_macros::EnumDisplay;
///
/// #[derive(EnumDisplay)]
/// enum Dir {
///     North,
///     South,
/// }
///
/// assert_eq!(Dir::South.to_str(), "South");
/// assert_eq!(format!("{}", Dir::North), "North");
/// ```
#[proc_macro_derive(EnumDisplay)]
pub fn enum_display(input: TokenStream) -> TokenStream {
    bridge::expand(1, input)
}

/// Parses a fieldless enum from the names of its variants.
///
/// Generates an `impl FromStr` for the enum that turns the name of a variant
/// into that variant, ignoring the case of ASCII letters, and fails on any
/// other text with a `String` error that quotes the input.
///
/// ```
/// use talvex_proc_macros::EnumFromStr;
///
/// #[derive(Debug, PartialEq, EnumFromStr)]
/// enum Dir {
///     North,
///     NorthEast,
/// }
///
/// assert_eq!("north".parse(), Ok(Dir::North));
/// assert_eq!("NORTHEAST".parse(), Ok(Dir::NorthEast));
/// assert_eq!(
///     "west".parse::<Dir>(),
///     Err("invalid Dir string: 'west'".to_string())
/// );
/// ```
#[proc_macro_derive(EnumFromStr)]
pub fn enum_from_str(input: TokenStream) -> TokenStream {
    bridge::expand(2, input)
}

/// Lists every variant of a fieldless enum.
///
/// Generates an associated constant `ALL` on the enum that holds each of its
/// variants, in the order they are declared. Every variant must be a unit
/// variant: `A()` and `A {}` are rejected too.
///
/// ```
/// use talvex_proc_macros::EnumAll;
///
/// #[derive(Debug, PartialEq, EnumAll)]
/// enum Dir {
///     North,
///     South,
/// }
///
/// assert_eq!(Dir::ALL, [Dir::North, Dir::South]);
/// ```
#[proc_macro_derive(EnumAll)]
pub fn enum_all(input: TokenStream) -> TokenStream {
    bridge::expand(3, input)
}

/// Lets a fieldless enum be used as the value of a command-line argument.
///
/// Generates an implementation of `clap::ValueEnum` for the enum, so that
/// clap accepts its variants as the possible values of an argument. Each
/// value is named by the enum's `to_str` method, so derive [`EnumDisplay`]
/// (and [`EnumAll`], to list every variant) alongside: names are then taken
/// exactly as written, without lowercasing or hyphens. A variant marked
/// `#[value_enum(skip)]` is left out of the possible values.
///
/// ```
/// use clap::builder::EnumValueParser;
/// use clap::{Arg, Command};
/// use talvex_proc_macros::{CustomValueEnum, EnumAll, EnumDisplay};
///
/// #[derive(Clone, Copy, Debug, PartialEq, CustomValueEnum, EnumAll, EnumDisplay)]
/// enum Mode {
///     Fast,
///     SlowAndSteady,
///     #[value_enum(skip)]
///     Internal,
/// }
///
/// let command = Command::new("app").arg(
///     Arg::new("mode")
///         .long("mode")
///         .value_parser(EnumValueParser::<Mode>::new()),
/// );
/// let parse = |value: &str| {
///     let matches = command.clone().try_get_matches_from(["app", "--mode", value])?;
///     Ok::<_, clap::Error>(matches.get_one::<Mode>("mode").copied())
/// };
///
/// assert_eq!(parse("SlowAndSteady").unwrap(), Some(Mode::SlowAndSteady));
/// assert!(parse("slow-and-steady").is_err());
/// assert!(parse("Internal").is_err());
/// ```
#[proc_macro_derive(CustomValueEnum, attributes(value_enum))]
pub fn custom_value_enum(input: TokenStream) -> TokenStream {
    bridge::expand(4, input)
}

/// Displays a configuration struct field by field.
///
/// Generates an `impl Display` for the struct that writes one indented line
/// per field, with the field's name and value. The `#[cfg_display(...)]`
/// helper attribute on a field changes how that field is written, or leaves
/// it out: `debug_fmt` writes the value with `{:?}`, `path` writes its
/// `display()` (as for a `PathBuf`), `indent_nested` indents the lines of a
/// nested value that derives this too, and `skip` leaves the field out. A field
/// whose type is written `Option<...>` shows its value, or `<None>`. Every
/// type parameter must implement `Display` and `Debug`.
///
/// ```
/// use std::path::PathBuf;
/// use talvex_proc_macros::ConfigDisplay;
///
/// #[derive(ConfigDisplay)]
/// struct Cache {
///     size: u32,
/// }
///
/// #[derive(ConfigDisplay)]
/// struct Config {
///     name: String,
///     #[cfg_display(path)]
///     root: PathBuf,
///     #[cfg_display(indent_nested)]
///     cache: Cache,
///     port: Option<u16>,
///     #[cfg_display(debug_fmt)]
///     tags: Vec<&'static str>,
/// }
///
/// let config = Config {
///     name: "demo".into(),
///     root: PathBuf::from("/srv"),
///     cache: Cache { size: 64 },
///     port: None,
///     tags: vec!["a"],
/// };
/// assert_eq!(
///     format!("config: {config}"),
///     "config: \n  name: demo\n  root: /srv\n  cache: \n    size: 64\n  port: <None>\n  tags: [\"a\"]"
/// );
/// ```
#[proc_macro_derive(ConfigDisplay, attributes(cfg_display))]
pub fn config_display(input: TokenStream) -> TokenStream {
    bridge::expand(5, input)
}

/// Gives a type a placeholder `bincode::Encode` implementation.
///
/// Generates an implementation of bincode's `Encode` trait that encodes
/// nothing, for types that must meet an `Encode` bound without being encoded
/// for real.
///
/// ```
/// use talvex_proc_macros::FakeEncode;
///
/// #[derive(FakeEncode)]
/// struct Cache {
///     entries: Vec<u64>,
/// }
///
/// #[derive(bincode::Encode)]
/// struct Record {
///     id: u8,
///     cache: Cache,
/// }
///
/// let record = Record { id: 7, cache: Cache { entries: vec![1, 2, 3] } };
/// let bytes = bincode::encode_to_vec(&record, bincode::config::standard()).unwrap();
/// assert_eq!(bytes, [7]);
/// ```
#[proc_macro_derive(FakeEncode)]
pub fn fake_encode(input: TokenStream) -> TokenStream {
    bridge::expand(6, input)
}

/// Gives a type a placeholder `bincode::Decode` implementation.
///
/// Generates implementations of bincode's `Decode` and `BorrowDecode` traits
/// that read nothing and give `Self::default()`, for types that must meet a
/// `Decode` bound without being decoded for real. The type must have a
/// `default()` function, as `Default` gives it.
///
/// ```
/// use talvex_proc_macros::FakeDecode;
///
/// #[derive(Debug, PartialEq, FakeDecode)]
/// struct Cache {
///     entries: Vec<u64>,
/// }
///
/// impl Default for Cache {
///     fn default() -> Self {
///         Cache { entries: vec![0] }
///     }
/// }
///
/// #[derive(Debug, PartialEq, bincode::Decode)]
/// struct Record {
///     id: u8,
///     cache: Cache,
/// }
///
/// let (record, read): (Record, usize) =
///     bincode::decode_from_slice(&[7], bincode::config::standard()).unwrap();
/// assert_eq!(read, 1);
/// assert_eq!(record, Record { id: 7, cache: Cache::default() });
/// ```
#[proc_macro_derive(FakeDecode)]
pub fn fake_decode(input: TokenStream) -> TokenStream {
    bridge::expand(7, input)
}

/// Copies a value while leaving chosen fields out.
///
/// Generates an implementation of `talvex_common::frontend::PartialClone`
/// whose `partial_clone` builds a new value field by field: by `Clone`, or as
/// the `#[partial_clone(...)]` helper attribute on the field says, by the
/// field's own `partial_clone` or not at all, leaving it at its `Default`.
/// Every type parameter must implement `PartialClone` too. Unions are not
/// supported.
///
/// The trait is the `talvex_common` crate's, which re-exports this derive
/// beside it: add that crate and import both at once through
/// `talvex_common::frontend`.
///
/// ```
/// # // talvex_common depends on this crate, so here a stand-in plays its part.
/// # extern crate self as talvex_common;
/// # pub mod frontend {
/// #     pub trait PartialClone {
/// #         fn partial_clone(&self) -> Self;
/// #     }
/// #     pub use talvex_proc_macros::PartialClone;
/// # }
/// use talvex_common::frontend::PartialClone;
///
/// #[derive(PartialClone, Debug, PartialEq)]
/// struct Session {
///     user: String,
///     #[partial_clone(default)]
///     scratch: Vec<u8>,
///     #[partial_clone(partial)]
///     view: View,
/// }
///
/// #[derive(PartialClone, Debug, PartialEq)]
/// enum View {
///     Empty,
///     Page(u32, #[partial_clone(default)] Vec<String>),
/// }
///
/// # fn main() {
/// let session = Session {
///     user: "ada".into(),
///     scratch: vec![1, 2],
///     view: View::Page(3, vec!["cached".into()]),
/// };
/// assert_eq!(
///     session.partial_clone(),
///     Session { user: "ada".into(), scratch: vec![], view: View::Page(3, vec![]) }
/// );
/// assert_eq!(View::Empty.partial_clone(), View::Empty);
/// # }
/// ```
#[proc_macro_derive(PartialClone, attributes(partial_clone))]
pub fn partial_clone(input: TokenStream) -> TokenStream {
    bridge::expand(8, input)
}

/// Generates a `macro_rules!` macro that matches on every variant of an enum.
///
/// The generated macro expands to a `match` with one arm per variant of the
/// enum, running the caller's code in each, so that code written once applies
/// to every variant without listing them by hand. Every variant must wrap
/// exactly one unnamed field. `match_each_variant!(value, field => expr)`
/// gives the value of `expr`; `match_each_variant!(value, field =>
/// :variant(expr))` wraps it in the variant that matched. The macro is
/// defined beside the enum and can be used by the code that follows it.
///
/// ```
/// use talvex_proc_macros::MatchEachVariantMacro;
///
/// #[derive(Debug, PartialEq, MatchEachVariantMacro)]
/// enum Number {
///     Small(u16),
///     Large(u64),
/// }
///
/// impl Number {
///     fn widened(&self) -> u64 {
///         match_each_variant!(*self, n => u64::from(n))
///     }
///
///     fn doubled(&self) -> Self {
///         match_each_variant!(*self, n => :variant(n * 2))
///     }
/// }
///
/// assert_eq!(Number::Small(5).widened(), 5);
/// assert_eq!(Number::Large(7).doubled(), Number::Large(14));
/// ```
#[proc_macro_derive(MatchEachVariantMacro)]
pub fn match_each_variant_macro(input: TokenStream) -> TokenStream {
    bridge::expand(9, input)
}

/// Makes serde fall back to the default value when a field fails to
/// deserialize.
///
/// Applied to a struct that derives serde's `Deserialize` and implements
/// `Default`, it makes a field whose value fails to deserialize take its value
/// from the struct's `Default` instead of failing the whole struct, and logs
/// the error at error level through `log`. The struct must have named fields
/// and no generic parameters, and no field may already carry a
/// `deserialize_with` attribute. Place the attribute above the `derive`.
/// Arguments given to the attribute are ignored.
///
/// ```
/// use talvex_proc_macros::deserialize_default_on_error;
///
/// #[deserialize_default_on_error]
/// #[derive(Debug, PartialEq, Eq, serde::Deserialize)]
/// #[serde(default)]
/// struct Foo {
///     a: u32,
///     b: String,
/// }
///
/// impl Default for Foo {
///     fn default() -> Self {
///         Foo { a: 5, b: "hello".to_string() }
///     }
/// }
///
/// let foo: Foo = serde_json::from_str(r#"{"a": "not a number", "b": "world"}"#).unwrap();
/// assert_eq!(foo, Foo { a: 5, b: "world".to_string() });
/// ```
#[proc_macro_attribute]
pub fn deserialize_default_on_error(args: TokenStream, item: TokenStream) -> TokenStream {
    let expanded = bridge::expand(10, item);
    // The attribute's arguments carry no meaning; they are accepted and not read.
    drop(args);
    expanded
}
