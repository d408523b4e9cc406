//! Ten procedural macros for Rust, nine derives and one attribute, for
//! enums, configuration structs and encoding. An engine written in C++20,
//! built with this crate, does the expansion.
//!
//! | macro | kind | generates | helper | also needs |
//! | --- | --- | --- | --- | --- |
//! | [`EnumDisplay`] | derive | `to_str()` and [`Display`]: the variant's name as written | | |
//! | [`EnumFromStr`] | derive | [`FromStr`] from a variant's name, in any ASCII case | | |
//! | [`EnumAll`] | derive | `ALL`: every variant, in declaration order | | |
//! | [`CustomValueEnum`] | derive | clap's [`ValueEnum`], values named by `to_str()` | [`value_enum`](CustomValueEnum#helper-attribute) | `clap` 4; [`EnumDisplay`] |
//! | [`ConfigDisplay`] | derive | [`Display`] of a struct, one indented line per field | [`cfg_display`](ConfigDisplay#helper-attribute) | |
//! | [`FakeEncode`] | derive | bincode's [`Encode`], writing nothing | | `bincode` 2 |
//! | [`FakeDecode`] | derive | bincode's [`Decode`] and [`BorrowDecode`], giving `Self::default()` | | `bincode` 2 |
//! | [`PartialClone`] | derive | [`PartialClone`][trait]: a copy field by field, some left at `Default` | [`partial_clone`](PartialClone#helper-attribute) | [`talvex_common`] |
//! | [`MatchEachVariantMacro`] | derive | `match_each_variant!`: one arm for every variant | | |
//! | [`deserialize_default_on_error`] | attribute | the struct, a field that fails to deserialize taken from `Default`, the error logged | | `serde` (`derive`), `log` |
//!
//! *Also needs*: what the crate that uses the macro must depend on besides
//! this one.
//!
//! Each macro's page says what it generates, what it accepts, and the
//! options of its helper attribute.
//!
//! # A first example
//!
//! ```toml
//! [dependencies]
//! talvex_proc_macros = "0.1"
//! ```
//!
//! ```
//! use talvex_proc_macros::{EnumAll, EnumDisplay, EnumFromStr};
//!
//! #[derive(Debug, PartialEq, EnumAll, EnumDisplay, EnumFromStr)]
//! enum Level {
//!     Low,
//!     High,
//! }
//!
//! assert_eq!(Level::ALL, [Level::Low, Level::High]);
//! assert_eq!(Level::High.to_str(), "High");
//! assert_eq!(format!("level: {}", Level::Low), "level: Low");
//! assert_eq!("HIGH".parse(), Ok(Level::High));
//! assert_eq!(
//!     "medium".parse::<Level>(),
//!     Err("invalid Level string: 'medium'".to_string())
//! );
//! ```
//!
//! The code a macro generates names the crates it uses by absolute paths
//! (`::clap`, `::bincode`, `::serde`, `::log`), so the crate that uses the
//! macro depends on them itself, as the table says.
//!
//! # `PartialClone` comes from `talvex_common`
//!
//! The trait that [`PartialClone`] implements is not in this crate but in
//! [`talvex_common`], which re-exports the derive beside the trait. Depend
//! on that crate, which requires the exact version of this one it was
//! released with,
//!
//! ```toml
//! [dependencies]
//! talvex_common = "0.1"
//! ```
//!
//! and one import, `use talvex_common::frontend::PartialClone;`, brings
//! both. The derive's page has an example.
//!
//! # What a build needs
//!
//! The engine is compiled by the build script of the `talvex_engine` crate,
//! a dependency of this one, with the [`cc`] crate, like any other native
//! dependency. A build needs a C++20 compiler and its standard library:
//! GCC 11 or later with libstdc++, Clang 13 or later with libstdc++ or
//! libc++, or on Windows MSVC or clang-cl (checked: MSVC 19.44, of Visual
//! Studio 2022 17.14, and clang-cl 19). The compiler is the one cc chooses: `c++` on Linux, the BSDs and macOS,
//! `cl.exe` for Windows' MSVC targets, `g++` for mingw-w64, unless `CXX`
//! names another; `CXXFLAGS` adds flags and `CXXSTDLIB` names the C++
//! runtime to link. The macros run inside the compiler, on the machine that
//! builds, so when you cross-compile, the engine is built for the host:
//! give the host's compiler in `HOST_CXX` if `CXX` names the cross
//! compiler. The README's [requirements] list every variable, the platforms
//! checked and the C++ runtime linked on each.
//!
//! # How misuse is reported
//!
//! A macro that cannot expand its input stops the compilation with an error
//! at the macro, whose message says what is wrong. The derive of
//! [`EnumDisplay`] on a struct:
//!
//! ```compile_fail
//! use talvex_proc_macros::EnumDisplay;
//!
//! #[derive(EnumDisplay)]
//! struct S;
//!
//! fn main() {}
//! ```
//!
//! fails with
//!
//! ```text
//! error: proc-macro derive panicked
//!  --> tests/compile_fail/enum_display/struct.rs:3:10
//!   |
//! 3 | #[derive(EnumDisplay)]
//!   |          ^^^^^^^^^^^
//!   |
//!   = help: message: EnumDisplay derive macro can only be applied to enums; S is not an enum
//! ```
//!
//! The macro's own message follows `message:`; the macro adds nothing to
//! the crate, and the compiler goes on to report any other errors.
//!
//! A macro checks the shape of its input, not the types in it: when the
//! generated code does not compile (a generic enum given to
//! [`EnumDisplay`], a field type without the trait the code calls), the
//! compiler reports the error in the generated code, at the macro.
//!
//! # Reading the generated code
//!
//! `talvex-expand` prints a Rust file with every use of these macros
//! expanded as the compiler expands it, with the same engine:
//!
//! ```sh
//! cargo install talvex-expand
//! talvex-expand src/config.rs
//! echo 'enum Dir { North, South }' | talvex-expand --macro EnumFromStr -
//! ```
//!
//! The README's section on [`talvex-expand`][expand] describes its options
//! and its output.
//!
//! [`Display`]: std::fmt::Display
//! [`FromStr`]: std::str::FromStr
//! [`ValueEnum`]: https://docs.rs/clap/4/clap/trait.ValueEnum.html
//! [`Encode`]: https://docs.rs/bincode/2/bincode/enc/trait.Encode.html
//! [`Decode`]: https://docs.rs/bincode/2/bincode/de/trait.Decode.html
//! [`BorrowDecode`]: https://docs.rs/bincode/2/bincode/de/trait.BorrowDecode.html
//! [trait]: https://docs.rs/talvex_common/0.1/talvex_common/frontend/trait.PartialClone.html
//! [`talvex_common`]: https://docs.rs/talvex_common/0.1/talvex_common/
//! [`cc`]: https://docs.rs/cc/1/cc/
#![doc = concat!("[requirements]: ", env!("CARGO_PKG_REPOSITORY"), "#requirements")]
#![doc = concat!("[expand]: ", env!("CARGO_PKG_REPOSITORY"), "#seeing-the-generated-code-talvex-expand")]
#![deny(missing_docs)]

use proc_macro::TokenStream;
use talvex_engine::Macro;

mod bridge;

// Each entry below is a row of the table of the macros in the engine's
// host/talvex_wire.h (TALVEX_MACROS): tests/wire_constants holds each one's
// name, kind, helper attributes, function and `Macro` to it.

/// Gives a fieldless enum its variants' names as text.
///
/// Generates, for an enum `E`:
///
/// - an inherent `pub fn to_str(&self) -> &'static str`, `pub` whatever the
///   enum's visibility, that returns the name of the variant exactly as it is
///   written in the enum (not lowercased; a raw identifier keeps its `r#`),
///   documented in a line of its own ("Returns the variant's name as it is
///   written in the enum."), so that a crate denying `missing_docs` can
///   derive it on a public enum;
/// - `impl` [`Display`] `for E`, which writes that same text. Width, fill and
///   the other formatting options are not applied: `{:>8}` writes the bare
///   name.
///
/// Every variant must be without fields: a variant such as `B(u8)` or
/// `C { x: u8 }` is an error at the derive, while a discriminant (`A = 5`)
/// plays no part. Variants written with empty `()` or `{}`, and enums with
/// generic parameters, are not supported: the impls name the variants as
/// `Self::A` and carry no generics, so the generated code does not compile.
/// [`CustomValueEnum`] calls the `to_str` this derive generates.
///
/// [`Display`]: std::fmt::Display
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
    bridge::expand(Macro::EnumDisplay, input)
}

/// Parses a fieldless enum from the names of its variants.
///
/// Generates `impl` [`FromStr`] `for E` with `type Err = String`. `from_str`
/// turns the name of a variant into that variant, ignoring the case of ASCII
/// letters only (`north` and `NORTH` give `North`; `Äpfel` does not match
/// `äpfel`), and fails on any other text with the error
/// `invalid E string: '...'`, quoting the input unchanged. When two variants'
/// names differ only in ASCII case, the first declared is the one parsed. It
/// is the inverse of [`EnumDisplay`]'s `to_str`.
///
/// Every variant must be without fields, and the enum without generic
/// parameters, as for [`EnumDisplay`].
///
/// [`FromStr`]: std::str::FromStr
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
    bridge::expand(Macro::EnumFromStr, input)
}

/// Lists every variant of a fieldless enum.
///
/// Generates an inherent associated constant `pub const ALL: [Self; N]`, `N`
/// being the number of variants, that holds each variant in the order they
/// are declared, whatever their discriminants, documented in a line of its
/// own ("Every variant of the enum, in the order of declaration.") for a
/// crate that denies `missing_docs`. Every variant must be a unit
/// variant: `A(u8)`, and also `A()` and `A {}`, are errors at the derive. The
/// impl carries no generics, so the enum must not have generic parameters.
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
    bridge::expand(Macro::EnumAll, input)
}

/// Lets a fieldless enum be used as the value of a command-line argument.
///
/// Generates `impl ::clap::ValueEnum for E`, clap's [`ValueEnum`], so that
/// clap accepts the enum's variants as the possible values of an argument:
/// `value_variants` returns the variants that are not skipped, in
/// declaration order, and `to_possible_value` gives each of them a
/// `PossibleValue` named by `self.to_str()`, and `None` for a skipped
/// variant. Derive [`EnumDisplay`] alongside for that `to_str`: names are
/// then taken exactly as written, without lowercasing or hyphens, unlike
/// clap's own derive. [`EnumAll`] is customary beside them, though the
/// generated code does not use its `ALL`.
///
/// The crate that uses it depends on `clap` 4. The variants' shapes are not
/// checked: an enum with fields or generic parameters does not compile.
///
/// # Helper attribute
///
/// `#[value_enum(...)]` on a variant takes one option:
///
/// - `skip`: the variant is left out of the possible values.
///
/// `#[value_enum()]` sets nothing; any other option is an error at the
/// derive, and so is the attribute without its parentheses.
///
/// [`ValueEnum`]: https://docs.rs/clap/4/clap/trait.ValueEnum.html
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
    bridge::expand(Macro::CustomValueEnum, input)
}

/// Displays a configuration struct field by field.
///
/// Generates `impl` [`Display`] `for S`, which writes a line break and then
/// one line per field, `  name: value`, with a line break between fields and
/// none at the end, so that `format!("config: {value}")` gives a heading
/// line followed by the indented fields. A value is written with its own
/// `Display`; a field whose type is written `Option<...>` shows the value
/// inside, or `<None>`. The impl keeps the struct's generics and adds the
/// bounds `Display + Debug` to every type parameter.
///
/// The struct must have named fields, at least one of them shown; enums,
/// unions, tuple structs and structs without fields are errors at the derive.
///
/// # Helper attribute
///
/// `#[cfg_display(...)]` on a field takes these options, which combine:
///
/// - `debug_fmt`: the value is written with `{:?}`, its `Debug`;
/// - `path`: the value's `display()` is written, as for a `PathBuf`;
/// - `indent_nested`: the lines of a nested value that derives this too are
///   indented two more spaces;
/// - `skip`: the field is left out.
///
/// Only a field's first `cfg_display` attribute is read. `#[cfg_display()]`
/// sets nothing; any other option is an error at the derive, and so is the
/// attribute without its parentheses.
///
/// [`Display`]: std::fmt::Display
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
    bridge::expand(Macro::ConfigDisplay, input)
}

/// Gives a type a placeholder `bincode::Encode` implementation.
///
/// Generates `impl ::bincode::Encode for T`, bincode's [`Encode`], whose
/// `encode` writes nothing and returns `Ok(())`, for types that must meet an
/// `Encode` bound without being encoded for real. The impl keeps the type's
/// generics and where clause and adds no bound. Any struct, enum or union is
/// accepted. The crate that uses it depends on `bincode` 2.
///
/// [`Encode`]: https://docs.rs/bincode/2/bincode/enc/trait.Encode.html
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
    bridge::expand(Macro::FakeEncode, input)
}

/// Gives a type a placeholder `bincode::Decode` implementation.
///
/// Generates `impl<Context> ::bincode::Decode<Context> for T` and
/// `impl<'de, Context> ::bincode::BorrowDecode<'de, Context> for T`,
/// bincode's [`Decode`] and [`BorrowDecode`], whose `decode` and
/// `borrow_decode` read nothing and return `Ok(Self::default())`, for types
/// that must meet a `Decode` bound without being decoded for real. The impls
/// keep the type's generics and where clause, with `Context` (and `'de`)
/// added in front, and add no bound. Any struct, enum or union is accepted.
///
/// The type must have a `default()` function, as [`Default`] gives it, and no
/// parameter of its own named `Context` or `'de`. The crate that uses it
/// depends on `bincode` 2.
///
/// [`Decode`]: https://docs.rs/bincode/2/bincode/de/trait.Decode.html
/// [`BorrowDecode`]: https://docs.rs/bincode/2/bincode/de/trait.BorrowDecode.html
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
    bridge::expand(Macro::FakeDecode, input)
}

// talvex_common shows these docs as its own, where rustdoc resolves none of
// their intra-doc links: only URLs and this page's anchors link from here.
/// Copies a value while leaving chosen fields out.
///
/// Generates `impl ::talvex_common::frontend::PartialClone for T`, the trait
/// [`talvex_common::frontend::PartialClone`], whose `partial_clone(&self) ->
/// Self` builds a new value field by field: each field by `Clone`, unless
/// its helper attribute says otherwise. An enum's value is copied variant by
/// variant the same way. The impl keeps the type's generics and adds the
/// bound `PartialClone` to every type parameter. Structs and enums of any
/// shape are accepted; unions are an error at the derive.
///
/// The trait is the `talvex_common` crate's, which re-exports this derive
/// beside it: depend on that crate and import both at once, with
/// `use talvex_common::frontend::PartialClone;`.
///
/// # Helper attribute
///
/// `#[partial_clone(...)]` on a field takes one of two options:
///
/// - `partial`: the field is copied by its own `partial_clone`, so partial
///   copies nest;
/// - `default`: the field is not copied; the copy holds its type's
///   `Default`.
///
/// Only a field's first `partial_clone` attribute is read. Both options in
/// one attribute, none (`#[partial_clone()]`), any other option and the
/// attribute without its parentheses are errors at the derive.
///
/// [`talvex_common::frontend::PartialClone`]: https://docs.rs/talvex_common/0.1/talvex_common/frontend/trait.PartialClone.html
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
    bridge::expand(Macro::PartialClone, input)
}

/// Generates a `macro_rules!` macro that matches on every variant of an enum.
///
/// For an enum whose variants each wrap one value, of types with a common
/// interface, it generates a `macro_rules! match_each_variant` whose calls
/// expand to a `match` with one arm per variant, running the caller's
/// expression in each, so that code written once applies to every variant
/// without listing them by hand:
///
/// - `match_each_variant!(value, field => expr)` gives the value of `expr`,
///   with `field` bound to the variant's value;
/// - `match_each_variant!(value, field => :variant(expr))` wraps it in the
///   variant that matched, so the whole has the enum's type.
///
/// The arms name the variants by the enum's name, so the macro also works
/// outside the enum's `impl` blocks. It is not exported: it is defined where
/// the enum stands and can be used by the code that follows it, to the end of
/// the module. Where two enums in one module derive this, a use of
/// `match_each_variant!` after the second is ambiguous, an error: give each
/// enum its own module. No trait is implemented.
///
/// Every variant must wrap exactly one unnamed field; a unit variant, a
/// variant with named fields or with another number of fields is an error at
/// the derive.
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
    bridge::expand(Macro::MatchEachVariantMacro, input)
}

/// Makes serde fall back to the default value when a field fails to
/// deserialize.
///
/// Applied to a struct that derives serde's [`Deserialize`] and implements
/// [`Default`], it makes a field whose value fails to deserialize take its
/// value from the struct's `Default` instead of failing the whole struct, and
/// logs the error at error level through [`log::error!`]. A field missing
/// from the input is left to serde's own rules.
///
/// It replaces the struct with, for every field `f` of a struct `S`, a free
/// function `__deserialize_S_f_default_on_error` beside the struct, followed
/// by the struct itself, its attributes kept and each field given
/// `#[serde(deserialize_with = "__deserialize_S_f_default_on_error")]` (see
/// serde's [`deserialize_with`]) after its own attributes. A field's `#[cfg]`
/// attributes are copied onto its function too. The struct is written back
/// with braces, without a where clause.
///
/// The struct must have named fields and no generic parameters; an enum, any
/// other item, a tuple struct with fields and a struct with generic
/// parameters are errors at the attribute. No field may already carry a
/// `deserialize_with` or `with` attribute. Place the attribute above the
/// `derive`, so that serde's derive sees the rewritten fields. Arguments
/// given to the attribute are ignored. The crate that uses it depends on
/// `serde` with the `derive` feature and on `log` 0.4.4 or later (the first
/// whose `error!` expands where `log`'s other macros are not imported).
///
/// [`Deserialize`]: https://docs.rs/serde/1/serde/trait.Deserialize.html
/// [`log::error!`]: https://docs.rs/log/0.4/log/macro.error.html
/// [`deserialize_with`]: https://serde.rs/field-attrs.html#deserialize_with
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
    let expanded = bridge::expand(Macro::DeserializeDefaultOnError, item);
    // The attribute's arguments carry no meaning; they are accepted and not read.
    drop(args);
    expanded
}
