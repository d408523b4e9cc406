//! The floor of the compile-time benchmark: the ten macros under their real
//! names and helper attributes, each reading its input exactly as the real
//! bridge does (a walk of every token into the same flat buffer, keeping
//! every tree) and then expanding to nothing. A derive returns no items; the
//! attribute returns its item unchanged, as the least an attribute can do.
//!
//! What the real crate costs above this is the engine's work plus the
//! compiler's work on the generated code.

use std::fmt::Display;
use std::hint::black_box;
use std::io::Write;

use proc_macro::{Delimiter, Spacing, TokenStream, TokenTree};

macro_rules! floor_derives {
    ($($name:ident => $entry:ident $(, attributes($helper:ident))?;)*) => {
        $(
            #[proc_macro_derive($name $(, attributes($helper))?)]
            pub fn $entry(input: TokenStream) -> TokenStream {
                read(input);
                TokenStream::new()
            }
        )*
    };
}

floor_derives! {
    EnumDisplay => enum_display;
    EnumFromStr => enum_from_str;
    EnumAll => enum_all;
    CustomValueEnum => custom_value_enum, attributes(value_enum);
    ConfigDisplay => config_display, attributes(cfg_display);
    FakeEncode => fake_encode;
    FakeDecode => fake_decode;
    PartialClone => partial_clone, attributes(partial_clone);
    MatchEachVariantMacro => match_each_variant_macro;
}

#[proc_macro_attribute]
pub fn deserialize_default_on_error(_args: TokenStream, item: TokenStream) -> TokenStream {
    read(item.clone());
    item
}

/// The bridge's input walk: every token and group into one buffer of
/// records, every tree kept for span lookups, with an explicit stack.
fn read(input: TokenStream) {
    let mut buf = Vec::new();
    let mut originals = Vec::new();
    let mut open = vec![input.into_iter()];
    while let Some(tokens) = open.last_mut() {
        let Some(tree) = tokens.next() else {
            open.pop();
            if !open.is_empty() {
                buf.push(4);
            }
            continue;
        };
        match &tree {
            TokenTree::Group(group) => {
                let delimiter = match group.delimiter() {
                    Delimiter::Parenthesis => 0,
                    Delimiter::Brace => 1,
                    Delimiter::Bracket => 2,
                    Delimiter::None => 3,
                };
                buf.extend_from_slice(&[3, delimiter]);
                open.push(group.stream().into_iter());
            }
            TokenTree::Ident(ident) => {
                buf.extend_from_slice(&[0, 0]);
                let flags = buf.len() - 1;
                let text = text(&mut buf, ident);
                if buf[text..].starts_with(b"r#") {
                    buf[flags] = 1;
                }
            }
            TokenTree::Punct(punct) => {
                let spacing = match punct.spacing() {
                    Spacing::Alone => 0,
                    Spacing::Joint => 1,
                };
                buf.extend_from_slice(&[1, punct.as_char() as u8, spacing]);
            }
            TokenTree::Literal(literal) => {
                buf.push(2);
                text(&mut buf, literal);
            }
        }
        originals.push(tree);
    }
    black_box((buf, originals));
}

fn text(buf: &mut Vec<u8>, value: &dyn Display) -> usize {
    let length_at = buf.len();
    buf.extend_from_slice(&[0; 4]);
    let start = buf.len();
    write!(buf, "{value}").expect("writing to a Vec does not fail");
    let length = u32::try_from(buf.len() - start).expect("a token under 4 GiB");
    buf[length_at..start].copy_from_slice(&length.to_le_bytes());
    start
}
