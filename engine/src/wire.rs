//! The values that cross the engine's C interface: the record tags and the
//! values of their fields, the characters of punctuation, the span handle of
//! the call site, the statuses of an answer, its out-of-memory message and
//! the macros' numbers.
//!
//! They are defined in C, in this package's `host/talvex_wire.h`, whose
//! comment describes the records of both directions byte by byte; each is
//! here under the header's name less its `TALVEX_` prefix ([`Macro`]'s
//! variants stand for the `TALVEX_MACRO_` values). A test of the workspace
//! compiles the header and fails when a value here differs from the header's
//! or a name is on one side only, so every constant of this module has its
//! counterpart there.

/// Tag of an identifier record: flags, then the text.
pub const TAG_IDENT: u8 = 0;
/// Tag of a punctuation record: the character, then its spacing.
pub const TAG_PUNCT: u8 = 1;
/// Tag of a literal record: the text in the input; a form, then the text,
/// in the output.
pub const TAG_LITERAL: u8 = 2;
/// Tag of the record that opens a group: its delimiter; in the output, then
/// the span handle of the input group whose span it takes, or [`CALL_SITE`].
pub const TAG_OPEN: u8 = 3;
/// Tag of the record that closes the innermost open group.
pub const TAG_CLOSE: u8 = 4;
/// Tag of an output record that copies an input token, a group with all its
/// contents, by its span handle.
pub const TAG_COPIED: u8 = 5;

/// An identifier's flag: a raw identifier. Its input text keeps the `r#`,
/// its output text has the name alone.
pub const FLAG_RAW: u8 = 1;

/// An output literal's form: the text is the value of a string literal.
pub const FORM_STRING: u8 = 0;
/// An output literal's form: the text is a `usize` in decimal digits, to be
/// written with its suffix.
pub const FORM_USIZE_SUFFIXED: u8 = 1;
/// An output literal's form: the text is a `usize` in decimal digits, to be
/// written without a suffix.
pub const FORM_USIZE_UNSUFFIXED: u8 = 2;
/// An output literal's form: the text is the literal's source.
pub const FORM_SOURCE: u8 = 3;

/// A group delimited by `( )`.
pub const DELIMITER_PARENTHESIS: u8 = 0;
/// A group delimited by `{ }`.
pub const DELIMITER_BRACE: u8 = 1;
/// A group delimited by `[ ]`.
pub const DELIMITER_BRACKET: u8 = 2;
/// An invisible group.
pub const DELIMITER_NONE: u8 = 3;

/// A punctuation character not joined to the next token.
pub const SPACING_ALONE: u8 = 0;
/// A punctuation character joined to the next, as the first of `::`.
pub const SPACING_JOINT: u8 = 1;

/// The characters a punctuation record may hold, the compiler's own set.
pub const PUNCTUATION_CHARS: &str = "=<>!~+-*/%^&|@.,;:#$?'";

/// The span handle of the call site, which no input token has.
pub const CALL_SITE: u32 = u32::MAX;

/// The status of an answer that holds the output records.
pub const STATUS_OK: u32 = 0;
/// The status of an answer that holds the UTF-8 message the macro fails
/// with.
pub const STATUS_PANIC: u32 = 1;
/// The status of an answer without data: the engine ran out of memory, even
/// for its message.
pub const STATUS_OUT_OF_MEMORY: u32 = 2;

/// The message of an invocation that ran out of memory.
pub const OUT_OF_MEMORY_MESSAGE: &str = "out of memory while expanding the macro";

/// The engine's macros, each with the number the C interface knows it by.
#[repr(u32)]
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum Macro {
    /// `#[derive(EnumDisplay)]`
    EnumDisplay = 1,
    /// `#[derive(EnumFromStr)]`
    EnumFromStr = 2,
    /// `#[derive(EnumAll)]`
    EnumAll = 3,
    /// `#[derive(CustomValueEnum)]`
    CustomValueEnum = 4,
    /// `#[derive(ConfigDisplay)]`
    ConfigDisplay = 5,
    /// `#[derive(FakeEncode)]`
    FakeEncode = 6,
    /// `#[derive(FakeDecode)]`
    FakeDecode = 7,
    /// `#[derive(PartialClone)]`
    PartialClone = 8,
    /// `#[derive(MatchEachVariantMacro)]`
    MatchEachVariantMacro = 9,
    /// `#[deserialize_default_on_error]`
    DeserializeDefaultOnError = 10,
}
