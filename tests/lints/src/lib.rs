//! A library as careful crates write one: documented, every lint they turn on
//! denied, and each macro derived on public items in the shapes users give
//! it. The code the macros generate is this crate's code, under its lints.
//! The packages `edition2018/`, `edition2021/` and `edition2024/` build this
//! same file in their editions.
#![deny(missing_docs, warnings)]
#![deny(
    elided_lifetimes_in_paths,
    keyword_idents,
    let_underscore_drop,
    macro_use_extern_crate,
    meta_variable_misuse,
    missing_copy_implementations,
    missing_debug_implementations,
    non_ascii_idents,
    trivial_casts,
    trivial_numeric_casts,
    unreachable_pub,
    unsafe_code,
    unused_extern_crates,
    unused_import_braces,
    unused_lifetimes,
    unused_macro_rules,
    unused_qualifications,
    unused_results,
    future_incompatible,
    nonstandard_style,
    rust_2018_compatibility,
    rust_2018_idioms,
    rust_2021_compatibility,
    rust_2024_compatibility,
    unused
)]
#![deny(clippy::all, clippy::pedantic, clippy::nursery, clippy::cargo)]
// The manifests of a test crate name no authors, keywords or repository.
#![allow(clippy::cargo_common_metadata)]

use std::fmt::Display;
use std::path::PathBuf;

use talvex_common::frontend::PartialClone;
use talvex_proc_macros::{
    deserialize_default_on_error, ConfigDisplay, CustomValueEnum, EnumAll, EnumDisplay,
    EnumFromStr, FakeDecode, FakeEncode, MatchEachVariantMacro,
};

/// How loud a run is.
#[derive(Clone, Copy, Debug, PartialEq, Eq, EnumDisplay, EnumFromStr, EnumAll, CustomValueEnum)]
pub enum Level {
    /// Nothing but errors.
    Quiet,
    /// Everything.
    Verbose,
    /// Kept off the command line.
    #[value_enum(skip)]
    Internal,
}

/// A state that cannot be reached.
#[derive(Clone, Copy, Debug, EnumDisplay, EnumFromStr, EnumAll)]
pub enum Never {}

/// The crate's own phases, not exported.
#[derive(Clone, Copy, Debug, EnumDisplay, EnumAll)]
pub(crate) enum Phase {
    /// Reading.
    Read,
    /// Writing.
    Write,
}

/// The names of the crate's phases.
#[must_use]
pub fn phase_names() -> Vec<&'static str> {
    Phase::ALL.iter().map(Phase::to_str).collect()
}

/// A reading of one of several widths.
#[derive(Clone, Copy, Debug, MatchEachVariantMacro)]
pub enum Reading {
    /// Eight bits.
    Narrow(u8),
    /// Sixty-four bits.
    Wide(u64),
}

impl Reading {
    /// How many bits of the reading are set.
    #[must_use]
    pub const fn ones(&self) -> u32 {
        match_each_variant!(*self, n => n.count_ones())
    }

    /// The reading with its bits reversed, of the same width.
    #[must_use]
    pub const fn reversed(&self) -> Self {
        match_each_variant!(*self, n => :variant(n.reverse_bits()))
    }
}

/// Where a server listens.
#[derive(Debug, ConfigDisplay)]
pub struct Listen {
    /// The port.
    pub port: u16,
    /// The host, quoted.
    #[cfg_display(debug_fmt)]
    pub host: String,
}

/// A server's settings, borrowing its name.
#[derive(Debug, ConfigDisplay)]
pub struct Settings<'a, T>
where
    T: Display,
{
    /// The server's name.
    pub name: &'a str,
    /// A value of the caller's type.
    pub value: T,
    /// Where it keeps its data.
    #[cfg_display(path)]
    pub data_dir: PathBuf,
    /// Where it listens.
    #[cfg_display(indent_nested)]
    pub listen: Listen,
    /// Never shown.
    #[cfg_display(skip)]
    pub secret: String,
}

/// A session whose cache is not copied.
#[derive(Debug, PartialClone)]
pub struct Session<'a, T>
where
    T: Clone,
{
    /// Whose session it is.
    pub user: &'a str,
    /// Rows kept for later.
    #[partial_clone(default)]
    pub cache: Vec<T>,
    /// What the user looks at.
    #[partial_clone(partial)]
    pub view: View,
}

/// What a session shows.
#[derive(Debug, PartialClone)]
pub enum View {
    /// Nothing.
    Empty,
    /// A page and the rows drawn on it.
    Page(u32, #[partial_clone(default)] Vec<String>),
    /// A record by its key.
    Record {
        /// The record's key.
        key: u64,
    },
}

/// A value wrapped.
#[derive(Debug, PartialClone)]
pub struct Wrapped<T: Clone>(pub T);

/// A handle that has no place in an encoded value.
#[derive(Debug, Default, Clone, Copy, PartialEq, Eq, FakeEncode, FakeDecode)]
pub struct Handle(pub Option<u32>);

/// A slot borrowing its label.
#[derive(Debug, Default, FakeEncode, FakeDecode)]
pub struct Slot<'a, T>
where
    T: Default,
{
    /// The label.
    pub label: &'a str,
    /// The value.
    pub value: T,
}

/// A switch.
#[derive(Debug, Default, Clone, Copy, FakeEncode, FakeDecode)]
pub enum Switch {
    /// Off.
    #[default]
    Off,
    /// On.
    On,
}

/// Settings read leniently: a field that fails to read keeps its default.
#[deserialize_default_on_error]
#[derive(Debug, Default, serde::Deserialize)]
pub struct Lenient {
    /// The port.
    pub port: u16,
    /// The kind of server.
    pub r#type: String,
    /// How many threads, the crate's own.
    pub(crate) threads: u8,
}

impl Lenient {
    /// How many threads.
    #[must_use]
    pub const fn threads(&self) -> u8 {
        self.threads
    }
}
