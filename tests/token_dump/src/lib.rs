//! Shows the tokens rustc makes of Rust source, one a line with its kind,
//! text and spacing, in the columns `talvex-expand --tokens` prints, so that
//! tests can compare the engine's lexer with rustc's.

// Named, so that a plain rustc can build this crate as cargo does.
extern crate proc_macro;

use proc_macro::{Delimiter, Literal, Spacing, TokenStream, TokenTree};
use std::fmt::Write;
use std::path::PathBuf;

/// `file_tokens!("path")` is a string literal listing the tokens of the Rust
/// file at `path`, relative to the directory of the crate being compiled,
/// lexed by rustc: one line per token, `kind<TAB>text<TAB>spacing`.
#[proc_macro]
pub fn file_tokens(input: TokenStream) -> TokenStream {
    let path = match input.into_iter().next() {
        Some(TokenTree::Literal(literal)) => literal.to_string(),
        _ => panic!("file_tokens! takes a string literal"),
    };
    let path = path.trim_matches('"');
    // Without cargo (a test that runs rustc itself) the path is used as it is.
    let path = match std::env::var_os("CARGO_MANIFEST_DIR") {
        Some(dir) => PathBuf::from(dir).join(path),
        None => PathBuf::from(path),
    };
    let source = std::fs::read_to_string(&path)
        .unwrap_or_else(|error| panic!("cannot read {}: {error}", path.display()));
    let tokens: TokenStream = source
        .parse()
        .unwrap_or_else(|error| panic!("{} does not lex: {error}", path.display()));
    let mut out = String::new();
    dump(tokens, &mut out);
    TokenTree::Literal(Literal::string(&out)).into()
}

fn dump(tokens: TokenStream, out: &mut String) {
    for token in tokens {
        match token {
            TokenTree::Ident(ident) => writeln!(out, "ident\t{ident}\t-"),
            TokenTree::Literal(literal) => writeln!(out, "literal\t{literal}\t-"),
            TokenTree::Punct(punct) => {
                let spacing = match punct.spacing() {
                    Spacing::Alone => "alone",
                    Spacing::Joint => "joint",
                };
                writeln!(out, "punct\t{}\t{spacing}", punct.as_char())
            }
            TokenTree::Group(group) => {
                let (open, close) = match group.delimiter() {
                    Delimiter::Parenthesis => ("(", ")"),
                    Delimiter::Brace => ("{", "}"),
                    Delimiter::Bracket => ("[", "]"),
                    Delimiter::None => ("", ""),
                };
                writeln!(out, "open\t{open}\t-").expect("writing to a String");
                dump(group.stream(), out);
                writeln!(out, "close\t{close}\t-")
            }
        }
        .expect("writing to a String");
    }
}
