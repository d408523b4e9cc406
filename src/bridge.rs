//! Carries token streams between `proc_macro` and the C++ engine.
//!
//! The input is flattened into a buffer of records in which every token and
//! every group gets a span handle, its position in record order. The engine
//! answers with records of its own that either make new call-site tokens or
//! name an input handle, so that what it copies keeps the user's spans and
//! compiler errors land on the user's source. The engine's
//! `host/talvex_wire.h` describes the records byte by byte; their values are
//! those of `talvex_engine::wire`.
//!
//! Derive input can nest far deeper than the native stack allows, so both
//! directions walk with explicit stacks.

use std::fmt::{self, Display, Write};
use std::{mem, str};

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};
use talvex_engine::wire::{
    CALL_SITE, DELIMITER_BRACE, DELIMITER_BRACKET, DELIMITER_NONE, DELIMITER_PARENTHESIS, FLAG_RAW,
    FORM_SOURCE, FORM_STRING, FORM_USIZE_SUFFIXED, FORM_USIZE_UNSUFFIXED, PUNCTUATION_CHARS,
    SPACING_ALONE, SPACING_JOINT, TAG_CLOSE, TAG_COPIED, TAG_IDENT, TAG_LITERAL, TAG_OPEN,
    TAG_PUNCT,
};
use talvex_engine::Macro;

/// Runs macro `which` of the engine on `input`.
///
/// A panic message from the engine becomes this macro's panic, word for word,
/// which the compiler reports as the macro's error.
pub(crate) fn expand(which: Macro, input: TokenStream) -> TokenStream {
    let (wire, originals) = flatten(input);
    let output = talvex_engine::expand(which, &wire);
    drop(wire);
    match output {
        Ok(output) => match rebuild(&mut TokenFactory::new(), &originals, &output) {
            Ok(trees) => trees.into_iter().collect(),
            Err(error) => panic!("internal error: {error}"),
        },
        Err(message) => panic!("{message}"),
    }
}

/// Encodes `input` for the engine. The returned trees are indexed by span
/// handle: leaves to be cloned by `Copied`, groups to lend their spans.
fn flatten(input: TokenStream) -> (Vec<u8>, Vec<TokenTree>) {
    let mut encoder = Encoder::default();
    let mut originals = Vec::new();
    let mut open = vec![input.into_iter()];
    while let Some(tokens) = open.last_mut() {
        let Some(tree) = tokens.next() else {
            open.pop();
            // The outermost stream is not a group and has no close of its own.
            if !open.is_empty() {
                encoder.close();
            }
            continue;
        };
        match &tree {
            TokenTree::Group(group) => {
                encoder.open(group.delimiter());
                open.push(group.stream().into_iter());
            }
            TokenTree::Ident(ident) => encoder.ident(ident),
            TokenTree::Punct(punct) => encoder.punct(punct.as_char(), punct.spacing()),
            TokenTree::Literal(literal) => encoder.literal(literal),
        }
        originals.push(tree);
    }
    (encoder.buf, originals)
}

/// Writes input records.
#[derive(Default)]
struct Encoder {
    buf: Vec<u8>,
}

impl Encoder {
    fn ident(&mut self, ident: &dyn Display) {
        self.buf.push(TAG_IDENT);
        let flags = self.buf.len();
        self.buf.push(0);
        let text = self.text(ident);
        // `proc_macro` does not expose the raw flag; its text does.
        if self.buf[text..].starts_with(b"r#") {
            self.buf[flags] = FLAG_RAW;
        }
    }

    fn punct(&mut self, ch: char, spacing: Spacing) {
        debug_assert!(ch.is_ascii(), "every Rust punctuation character is ASCII");
        let spacing = match spacing {
            Spacing::Alone => SPACING_ALONE,
            Spacing::Joint => SPACING_JOINT,
        };
        self.buf.extend_from_slice(&[TAG_PUNCT, ch as u8, spacing]);
    }

    fn literal(&mut self, literal: &dyn Display) {
        self.buf.push(TAG_LITERAL);
        self.text(literal);
    }

    fn open(&mut self, delimiter: Delimiter) {
        let delimiter = match delimiter {
            Delimiter::Parenthesis => DELIMITER_PARENTHESIS,
            Delimiter::Brace => DELIMITER_BRACE,
            Delimiter::Bracket => DELIMITER_BRACKET,
            Delimiter::None => DELIMITER_NONE,
        };
        self.buf.extend_from_slice(&[TAG_OPEN, delimiter]);
    }

    fn close(&mut self) {
        self.buf.push(TAG_CLOSE);
    }

    /// Writes a length-prefixed text straight from its `Display` form and
    /// returns where the text starts.
    fn text(&mut self, value: &dyn Display) -> usize {
        let length_at = self.buf.len();
        self.buf.extend_from_slice(&[0; 4]);
        let start = self.buf.len();
        write!(Bytes(&mut self.buf), "{value}").expect("writing to a Vec does not fail");
        let length = u32::try_from(self.buf.len() - start)
            .unwrap_or_else(|_| panic!("a token of 4 GiB or more cannot be passed to the engine"));
        self.buf[length_at..start].copy_from_slice(&length.to_le_bytes());
        start
    }
}

/// Formats into a byte buffer without `io::Write`'s layer of adapters, which
/// every token's text would pass through.
struct Bytes<'a>(&'a mut Vec<u8>);

impl Write for Bytes<'_> {
    fn write_str(&mut self, text: &str) -> fmt::Result {
        self.0.extend_from_slice(text.as_bytes());
        Ok(())
    }
}

/// A leaf that the engine makes anew, at the call site.
enum Leaf<'a> {
    Ident { text: &'a str, raw: bool },
    Punct { ch: char, spacing: Spacing },
    Str(&'a str),
    Usize { value: usize, suffixed: bool },
    Source(&'a str),
}

enum Record<'a> {
    Leaf(Leaf<'a>),
    Open {
        delimiter: Delimiter,
        span_of: Option<usize>,
    },
    Close,
    Copied(usize),
}

/// Reads output records, checking each against the format as it goes.
///
/// Proc macros are built without optimisation, where every call of a small
/// helper costs and decoding is a good part of an expansion, so a record is
/// read by plain indexing after one check of the bytes its next field needs.
struct Reader<'a> {
    data: &'a [u8],
    pos: usize,
}

impl<'a> Reader<'a> {
    fn next_record(&mut self) -> Result<Option<Record<'a>>, String> {
        let data = self.data;
        let at = self.pos;
        if at == data.len() {
            return Ok(None);
        }
        // How many bytes there are after the tag.
        let after = data.len() - at - 1;
        let field = at + 1;
        let record = match data[at] {
            TAG_IDENT => {
                if after < 1 {
                    return Err(truncated());
                }
                let raw = match data[field] {
                    0 => false,
                    FLAG_RAW => true,
                    flags => return Err(format!("unknown identifier flags {flags:#04x}")),
                };
                self.pos = field + 1;
                Record::Leaf(Leaf::Ident {
                    text: self.text()?,
                    raw,
                })
            }
            TAG_PUNCT => {
                if after < 2 {
                    return Err(truncated());
                }
                let ch = data[field];
                if !is_punctuation_char(ch) {
                    return Err(format!(
                        "{:?} is not a punctuation character",
                        char::from(ch)
                    ));
                }
                let spacing = match data[field + 1] {
                    SPACING_ALONE => Spacing::Alone,
                    SPACING_JOINT => Spacing::Joint,
                    spacing => return Err(format!("unknown spacing {spacing}")),
                };
                self.pos = field + 2;
                Record::Leaf(Leaf::Punct {
                    ch: char::from(ch),
                    spacing,
                })
            }
            TAG_LITERAL => {
                if after < 1 {
                    return Err(truncated());
                }
                let form = data[field];
                self.pos = field + 1;
                let text = self.text()?;
                Record::Leaf(match form {
                    FORM_STRING => Leaf::Str(text),
                    FORM_USIZE_SUFFIXED | FORM_USIZE_UNSUFFIXED => Leaf::Usize {
                        value: decimal(text)?,
                        suffixed: form == FORM_USIZE_SUFFIXED,
                    },
                    FORM_SOURCE => Leaf::Source(text),
                    form => return Err(format!("unknown literal form {form}")),
                })
            }
            TAG_OPEN => {
                if after < 1 {
                    return Err(truncated());
                }
                let delimiter = match data[field] {
                    DELIMITER_PARENTHESIS => Delimiter::Parenthesis,
                    DELIMITER_BRACE => Delimiter::Brace,
                    DELIMITER_BRACKET => Delimiter::Bracket,
                    DELIMITER_NONE => Delimiter::None,
                    delimiter => return Err(format!("unknown delimiter {delimiter}")),
                };
                if after < 5 {
                    return Err(truncated());
                }
                self.pos = field + 5;
                let span_of = match le_u32(data, field + 1) {
                    CALL_SITE => None,
                    handle => Some(handle as usize),
                };
                Record::Open { delimiter, span_of }
            }
            TAG_CLOSE => {
                self.pos = field;
                Record::Close
            }
            TAG_COPIED => {
                if after < 4 {
                    return Err(truncated());
                }
                self.pos = field + 4;
                Record::Copied(le_u32(data, field) as usize)
            }
            tag => return Err(format!("unknown record tag {tag}")),
        };
        Ok(Some(record))
    }

    /// A text at the reader's position: its length, then its bytes.
    fn text(&mut self) -> Result<&'a str, String> {
        let data = self.data;
        let at = self.pos;
        if data.len() - at < 4 {
            return Err(truncated());
        }
        let start = at + 4;
        let length = le_u32(data, at) as usize;
        if data.len() - start < length {
            return Err(truncated());
        }
        self.pos = start + length;
        str::from_utf8(&data[start..start + length]).map_err(|_| "text is not UTF-8".to_owned())
    }
}

fn truncated() -> String {
    "truncated record".to_owned()
}

/// The little-endian `u32` at `data[at..at + 4]`, which the caller has checked
/// is there.
fn le_u32(data: &[u8], at: usize) -> u32 {
    data[at] as u32
        | (data[at + 1] as u32) << 8
        | (data[at + 2] as u32) << 16
        | (data[at + 3] as u32) << 24
}

/// For each byte, whether it is one of the characters `Punct::new` accepts,
/// [`PUNCTUATION_CHARS`]: anything else from the engine is a bug on its side.
/// A table, so that the unoptimised build tests a byte with one load.
const IS_PUNCTUATION_CHAR: [bool; 256] = {
    let mut table = [false; 256];
    let chars = PUNCTUATION_CHARS.as_bytes();
    let mut at = 0;
    while at < chars.len() {
        table[chars[at] as usize] = true;
        at += 1;
    }
    table
};

fn is_punctuation_char(ch: u8) -> bool {
    IS_PUNCTUATION_CHAR[usize::from(ch)]
}

fn decimal(text: &str) -> Result<usize, String> {
    // `usize::from_str` would also take a sign.
    if text.is_empty() || !text.bytes().all(|byte| byte.is_ascii_digit()) {
        return Err(format!("{text:?} is not a decimal number"));
    }
    text.parse()
        .map_err(|_| format!("{text} does not fit in a usize"))
}

/// What rebuilding needs of a token model. The compiler's, [`TokenFactory`],
/// is the one in use; tests bring their own, since `proc_macro` works only
/// inside a macro.
trait Model<'a> {
    type Tree: Clone;

    fn leaf(&mut self, leaf: Leaf<'a>) -> Result<Self::Tree, String>;

    /// `span_of` is the input group whose span the new group takes, if any.
    fn group(
        &mut self,
        delimiter: Delimiter,
        span_of: Option<&Self::Tree>,
        trees: Vec<Self::Tree>,
    ) -> Self::Tree;

    fn is_group(tree: &Self::Tree) -> bool;
}

/// The slots of the cache of new identifiers.
const IDENT_SLOTS: usize = 64;
/// The index of a slot that holds no identifier yet.
const EMPTY: usize = usize::MAX;

/// Makes the compiler's tokens for the engine's output: new ones at the call
/// site, groups around trees already made.
struct TokenFactory<'a> {
    /// Asked for once: each request reads the compiler's bridge state.
    call_site: Span,
    /// For each slot, the text and rawness of the identifier made last in it,
    /// and its index in `made`. An output names the same few identifiers over
    /// and over (`Self`, `std`, `Ok`), and a clone costs a small part of what
    /// making one anew does: checking and interning its text. Plain values,
    /// which the dev profile's unoptimised build too sets up in one fill.
    slots: [(&'a str, bool, usize); IDENT_SLOTS],
    made: Vec<Ident>,
}

impl<'a> TokenFactory<'a> {
    fn new() -> TokenFactory<'a> {
        TokenFactory {
            call_site: Span::call_site(),
            slots: [("", false, EMPTY); IDENT_SLOTS],
            made: Vec::new(),
        }
    }

    fn ident(&mut self, text: &'a str, raw: bool) -> Ident {
        let bytes = text.as_bytes();
        let Some(&first) = bytes.first() else {
            // Not an identifier: proc_macro says so.
            return Ident::new(text, self.call_site);
        };
        let slot = (bytes.len() + 3 * usize::from(first) + usize::from(bytes[bytes.len() - 1]))
            % IDENT_SLOTS;
        let (made_text, made_raw, index) = self.slots[slot];
        if index != EMPTY && made_raw == raw && made_text == text {
            return self.made[index].clone();
        }
        let ident = if raw {
            Ident::new_raw(text, self.call_site)
        } else {
            Ident::new(text, self.call_site)
        };
        self.slots[slot] = (text, raw, self.made.len());
        self.made.push(ident.clone());
        ident
    }
}

impl<'a> Model<'a> for TokenFactory<'a> {
    type Tree = TokenTree;

    fn leaf(&mut self, leaf: Leaf<'a>) -> Result<TokenTree, String> {
        Ok(match leaf {
            Leaf::Ident { text, raw } => self.ident(text, raw).into(),
            Leaf::Punct { ch, spacing } => Punct::new(ch, spacing).into(),
            Leaf::Str(value) => Literal::string(value).into(),
            Leaf::Usize {
                value,
                suffixed: true,
            } => Literal::usize_suffixed(value).into(),
            Leaf::Usize {
                value,
                suffixed: false,
            } => Literal::usize_unsuffixed(value).into(),
            Leaf::Source(text) => text
                .parse::<Literal>()
                .map_err(|_| format!("{text:?} is not a literal"))?
                .into(),
        })
    }

    fn group(
        &mut self,
        delimiter: Delimiter,
        span_of: Option<&TokenTree>,
        trees: Vec<TokenTree>,
    ) -> TokenTree {
        // One call of the compiler for the whole group.
        let mut group = Group::new(delimiter, trees.into_iter().collect());
        if let Some(original) = span_of {
            group.set_span(original.span());
        }
        group.into()
    }

    fn is_group(tree: &TokenTree) -> bool {
        matches!(tree, TokenTree::Group(_))
    }
}

/// Builds the engine's output, resolving handles against `originals`.
fn rebuild<'a, M: Model<'a>>(
    model: &mut M,
    originals: &[M::Tree],
    data: &'a [u8],
) -> Result<Vec<M::Tree>, String> {
    let mut reader = Reader { data, pos: 0 };
    // Each open group keeps its delimiter, its span donor and the trees of
    // its parent, which `trees` returns to on the matching close.
    let mut open: Vec<(Delimiter, Option<usize>, Vec<M::Tree>)> = Vec::new();
    let mut trees = Vec::new();
    loop {
        let at = reader.pos;
        let malformed = |what: String| format!("malformed engine output at byte {at}: {what}");
        let original = |handle: usize| {
            originals.get(handle).ok_or_else(|| {
                malformed(format!(
                    "handle {handle} is out of range; the input has {}",
                    originals.len()
                ))
            })
        };
        let Some(record) = reader.next_record().map_err(malformed)? else {
            break;
        };
        match record {
            Record::Leaf(leaf) => trees.push(model.leaf(leaf).map_err(malformed)?),
            // A copied group is the original tree itself: rebuilding an
            // invisible group would lose the precedence it gives an
            // interpolated `$expr` or `$ty`.
            Record::Copied(handle) => trees.push(original(handle)?.clone()),
            Record::Open { delimiter, span_of } => {
                if let Some(handle) = span_of {
                    if !M::is_group(original(handle)?) {
                        return Err(malformed(format!(
                            "handle {handle} names a leaf, not a group"
                        )));
                    }
                }
                open.push((delimiter, span_of, mem::take(&mut trees)));
            }
            Record::Close => {
                let Some((delimiter, span_of, parent)) = open.pop() else {
                    return Err(malformed("close without an open group".to_owned()));
                };
                let inner = mem::replace(&mut trees, parent);
                let span_of = span_of.map(|handle| &originals[handle]);
                trees.push(model.group(delimiter, span_of, inner));
            }
        }
    }
    if !open.is_empty() {
        return Err(format!(
            "malformed engine output: {} group(s) left open at the end",
            open.len()
        ));
    }
    Ok(trees)
}

#[cfg(test)]
mod tests {
    use super::*;

    /// Renders trees as text so expectations read like the tokens they stand for.
    #[derive(Clone, Debug, PartialEq)]
    struct Shown {
        text: String,
        group: bool,
    }

    fn leaf(text: &str) -> Shown {
        Shown {
            text: text.to_owned(),
            group: false,
        }
    }

    struct Render;

    impl Model<'_> for Render {
        type Tree = Shown;

        fn leaf(&mut self, leaf: Leaf<'_>) -> Result<Shown, String> {
            let text = match leaf {
                Leaf::Ident { text, raw } => format!("{}{text}", if raw { "r#" } else { "" }),
                Leaf::Punct { ch, spacing } => match spacing {
                    Spacing::Joint => format!("{ch}~"),
                    Spacing::Alone => ch.to_string(),
                },
                Leaf::Str(value) => format!("{value:?}"),
                Leaf::Usize { value, suffixed } => {
                    format!("{value}{}", if suffixed { "usize" } else { "" })
                }
                Leaf::Source(text) => format!("`{text}`"),
            };
            Ok(Shown { text, group: false })
        }

        fn group(
            &mut self,
            delimiter: Delimiter,
            span_of: Option<&Shown>,
            trees: Vec<Shown>,
        ) -> Shown {
            let (open, close) = match delimiter {
                Delimiter::Parenthesis => ("(", ")"),
                Delimiter::Brace => ("{", "}"),
                Delimiter::Bracket => ("[", "]"),
                Delimiter::None => ("<", ">"),
            };
            let inner: Vec<&str> = trees.iter().map(|tree| tree.text.as_str()).collect();
            let donor = span_of.map_or(String::new(), |tree| format!("@{}", tree.text));
            Shown {
                text: format!("{open}{}{close}{donor}", inner.join(" ")),
                group: true,
            }
        }

        fn is_group(tree: &Shown) -> bool {
            tree.group
        }
    }

    /// Input as the engine would see it: `struct S { x }`, handles 0 to 3.
    fn originals() -> Vec<Shown> {
        vec![
            leaf("struct"),
            leaf("S"),
            Shown {
                text: "S-body".to_owned(),
                group: true,
            },
            leaf("x"),
        ]
    }

    /// Builds output records by hand.
    #[derive(Default)]
    struct Out(Vec<u8>);

    impl Out {
        fn ident(mut self, text: &str, raw: bool) -> Self {
            let flags = if raw { FLAG_RAW } else { 0 };
            self.0.extend_from_slice(&[TAG_IDENT, flags]);
            self.bytes(text.as_bytes())
        }
        fn punct(mut self, ch: u8, joint: bool) -> Self {
            let spacing = if joint { SPACING_JOINT } else { SPACING_ALONE };
            self.0.extend_from_slice(&[TAG_PUNCT, ch, spacing]);
            self
        }
        fn literal(mut self, form: u8, text: &str) -> Self {
            self.0.extend_from_slice(&[TAG_LITERAL, form]);
            self.bytes(text.as_bytes())
        }
        fn open(mut self, delimiter: u8, span_of: u32) -> Self {
            self.0.extend_from_slice(&[TAG_OPEN, delimiter]);
            self.0.extend_from_slice(&span_of.to_le_bytes());
            self
        }
        fn close(mut self) -> Self {
            self.0.push(TAG_CLOSE);
            self
        }
        fn copied(mut self, handle: u32) -> Self {
            self.0.push(TAG_COPIED);
            self.0.extend_from_slice(&handle.to_le_bytes());
            self
        }
        fn raw(mut self, bytes: &[u8]) -> Self {
            self.0.extend_from_slice(bytes);
            self
        }
        fn bytes(mut self, bytes: &[u8]) -> Self {
            self.0
                .extend_from_slice(&(bytes.len() as u32).to_le_bytes());
            self.raw(bytes)
        }
    }

    fn render(out: Out) -> Result<String, String> {
        let trees = rebuild(&mut Render, &originals(), &out.0)?;
        Ok(trees
            .iter()
            .map(|tree| tree.text.as_str())
            .collect::<Vec<_>>()
            .join(" "))
    }

    #[test]
    fn input_records_are_encoded_byte_for_byte() {
        let mut encoder = Encoder::default();
        encoder.ident(&"r#Type");
        encoder.ident(&"é");
        encoder.punct('\'', Spacing::Joint);
        encoder.punct(':', Spacing::Alone);
        encoder.literal(&"\"a\\\"b\"");
        encoder.open(Delimiter::None);
        encoder.open(Delimiter::Bracket);
        encoder.close();
        encoder.close();
        let mut expected = vec![TAG_IDENT, FLAG_RAW, 6, 0, 0, 0];
        expected.extend_from_slice(b"r#Type");
        // The length counts UTF-8 bytes, not characters.
        expected.extend_from_slice(&[TAG_IDENT, 0, 2, 0, 0, 0, 0xC3, 0xA9]);
        expected.extend_from_slice(&[
            TAG_PUNCT,
            b'\'',
            SPACING_JOINT,
            TAG_PUNCT,
            b':',
            SPACING_ALONE,
        ]);
        expected.extend_from_slice(&[TAG_LITERAL, 6, 0, 0, 0]);
        expected.extend_from_slice(b"\"a\\\"b\"");
        expected.extend_from_slice(&[
            TAG_OPEN,
            DELIMITER_NONE,
            TAG_OPEN,
            DELIMITER_BRACKET,
            TAG_CLOSE,
            TAG_CLOSE,
        ]);
        assert_eq!(encoder.buf, expected);
    }

    #[test]
    fn a_long_text_gets_its_full_length() {
        let text = "x".repeat(70_000);
        let mut encoder = Encoder::default();
        encoder.literal(&text);
        assert_eq!(&encoder.buf[1..5], &70_000u32.to_le_bytes());
        assert_eq!(encoder.buf.len(), 5 + 70_000);
    }

    #[test]
    fn output_records_rebuild_into_trees() {
        let cases: [(&str, Out, &str); 8] = [
            ("nothing", Out::default(), ""),
            (
                "new leaves",
                Out::default()
                    .ident("impl", false)
                    .ident("match", true)
                    .punct(b':', true)
                    .punct(b':', false),
                "impl r#match :~ :",
            ),
            (
                "literal forms",
                Out::default()
                    .literal(FORM_STRING, "a\"b")
                    .literal(FORM_USIZE_SUFFIXED, "7")
                    .literal(FORM_USIZE_UNSUFFIXED, "18446744073709551615")
                    .literal(FORM_SOURCE, "1.5f32"),
                "\"a\\\"b\" 7usize 18446744073709551615 `1.5f32`",
            ),
            (
                "copied leaves",
                Out::default().copied(1).copied(3).copied(1),
                "S x S",
            ),
            (
                "nested groups",
                Out::default()
                    .open(DELIMITER_BRACE, CALL_SITE)
                    .open(DELIMITER_PARENTHESIS, CALL_SITE)
                    .close()
                    .open(DELIMITER_BRACKET, CALL_SITE)
                    .open(DELIMITER_NONE, CALL_SITE)
                    .copied(0)
                    .close()
                    .close()
                    .close(),
                "{() [<struct>]}",
            ),
            (
                "a copied group is the original",
                Out::default().copied(2),
                "S-body",
            ),
            (
                "a group lends its span",
                Out::default().open(DELIMITER_BRACE, 2).copied(3).close(),
                "{x}@S-body",
            ),
            (
                "empty texts",
                Out::default()
                    .literal(FORM_STRING, "")
                    .literal(FORM_SOURCE, ""),
                "\"\" ``",
            ),
        ];
        for (name, out, expected) in cases {
            assert_eq!(render(out).as_deref(), Ok(expected), "{name}");
        }
    }

    #[test]
    fn malformed_output_is_an_error_not_a_crash() {
        let whole = Out::default().ident("abc", false).0;
        let cases: Vec<(&str, Out, &str)> = vec![
            (
                "unknown tag",
                Out::default().copied(0).raw(&[9]),
                "at byte 5: unknown record tag 9",
            ),
            (
                "unknown ident flags",
                Out::default().raw(&[TAG_IDENT, 2]),
                "unknown identifier flags 0x02",
            ),
            (
                "bad punct",
                Out::default().punct(b'a', false),
                "'a' is not a punctuation character",
            ),
            (
                "bad spacing",
                Out::default().punct(b'+', true).raw(&[TAG_PUNCT, b'+', 2]),
                "at byte 3: unknown spacing 2",
            ),
            (
                "unknown literal form",
                Out::default().literal(4, "1"),
                "unknown literal form 4",
            ),
            (
                "signed usize",
                Out::default().literal(FORM_USIZE_UNSUFFIXED, "+1"),
                "\"+1\" is not a decimal number",
            ),
            (
                "empty usize",
                Out::default().literal(FORM_USIZE_SUFFIXED, ""),
                "\"\" is not a decimal number",
            ),
            (
                "usize overflow",
                Out::default().literal(FORM_USIZE_SUFFIXED, "18446744073709551616"),
                "does not fit in a usize",
            ),
            (
                "unknown delimiter",
                Out::default().open(4, CALL_SITE),
                "unknown delimiter 4",
            ),
            (
                "text not UTF-8",
                Out::default().raw(&[TAG_LITERAL, 0]).bytes(&[0xFF]),
                "text is not UTF-8",
            ),
            (
                "copied out of range",
                Out::default().copied(4),
                "handle 4 is out of range; the input has 4",
            ),
            (
                "span of a leaf",
                Out::default().open(DELIMITER_PARENTHESIS, 1).close(),
                "handle 1 names a leaf, not a group",
            ),
            (
                "span out of range",
                Out::default()
                    .open(DELIMITER_PARENTHESIS, 0xFFFF_FFFE)
                    .close(),
                "handle 4294967294 is out of range",
            ),
            (
                "close without open",
                Out::default()
                    .open(DELIMITER_PARENTHESIS, CALL_SITE)
                    .close()
                    .close(),
                "at byte 7: close without an open group",
            ),
            (
                "left open",
                Out::default()
                    .open(DELIMITER_PARENTHESIS, CALL_SITE)
                    .open(DELIMITER_BRACE, CALL_SITE)
                    .close(),
                "1 group(s) left open",
            ),
            (
                "truncated length",
                Out::default().raw(&whole[..4]),
                "at byte 0: truncated record",
            ),
            (
                "truncated text",
                Out::default().raw(&whole[..8]),
                "truncated record",
            ),
            (
                "text length past the end",
                Out::default().raw(&[TAG_LITERAL, 0, 0xFF, 0xFF, 0xFF, 0xFF]),
                "truncated record",
            ),
            (
                "truncated handle",
                Out::default().raw(&[TAG_COPIED, 0, 0]),
                "truncated record",
            ),
        ];
        for (name, out, expected) in cases {
            let error = render(out).expect_err(name);
            assert!(
                error.starts_with("malformed engine output"),
                "{name}: {error}"
            );
            assert!(
                error.contains(expected),
                "{name}: {error:?} lacks {expected:?}"
            );
        }
    }

    /// Counts nesting instead of rendering, which would be quadratic here.
    struct Depth;

    impl Model<'_> for Depth {
        type Tree = usize;

        fn leaf(&mut self, _: Leaf<'_>) -> Result<usize, String> {
            Ok(0)
        }

        fn group(&mut self, _: Delimiter, _: Option<&usize>, trees: Vec<usize>) -> usize {
            1 + trees.into_iter().max().unwrap_or(0)
        }

        fn is_group(_: &usize) -> bool {
            false
        }
    }

    #[test]
    fn deep_nesting_does_not_recurse() {
        const DEPTH: usize = 100_000;
        let mut out = Out::default();
        for _ in 0..DEPTH {
            out = out.open(DELIMITER_PARENTHESIS, CALL_SITE);
        }
        out = out.ident("x", false);
        for _ in 0..DEPTH {
            out = out.close();
        }
        assert_eq!(rebuild(&mut Depth, &[], &out.0), Ok(vec![DEPTH]));
    }
}
