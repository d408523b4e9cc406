//! Every identifier rustc may hand a macro, the engine takes. It checks each
//! identifier of its input against its own tables of the characters no
//! identifier holds, so a character those tables hold by mistake fails every
//! macro on a name that has it, with an internal error. Here every
//! character Unicode lets into an identifier, as unicode-ident has them (the
//! tables proc-macro2 reads identifiers with), goes to the engine after a
//! letter, and every one that may begin an identifier goes first.

use talvex_engine::wire::{
    Macro, DELIMITER_BRACE, DELIMITER_BRACKET, DELIMITER_PARENTHESIS, SPACING_ALONE, TAG_CLOSE,
    TAG_IDENT, TAG_OPEN, TAG_PUNCT,
};

/// Characters after the first in each identifier of the continuing ones.
const PER_IDENTIFIER: usize = 1000;

fn ident(records: &mut Vec<u8>, text: &str) {
    records.extend([TAG_IDENT, 0]);
    records.extend((text.len() as u32).to_le_bytes());
    records.extend(text.as_bytes());
}

fn open(records: &mut Vec<u8>, delimiter: u8) {
    records.extend([TAG_OPEN, delimiter]);
}

fn identifiers() -> Vec<String> {
    let chars = || (0..=char::MAX as u32).filter_map(char::from_u32);
    let continuing: Vec<char> = chars()
        .filter(|&c| unicode_ident::is_xid_continue(c))
        .collect();
    let mut names: Vec<String> = continuing
        .chunks(PER_IDENTIFIER)
        .map(|run| std::iter::once('a').chain(run.iter().copied()).collect())
        .collect();
    names.extend(
        chars()
            .filter(|&c| unicode_ident::is_xid_start(c))
            .map(String::from),
    );
    names
}

/// `#[names(...)] enum E {}`: EnumDisplay reads no attribute, and the
/// engine checks the identifiers of all its input.
fn input_naming(names: &[String]) -> Vec<u8> {
    let mut records = Vec::new();
    records.extend([TAG_PUNCT, b'#', SPACING_ALONE]);
    open(&mut records, DELIMITER_BRACKET);
    ident(&mut records, "names");
    open(&mut records, DELIMITER_PARENTHESIS);
    for name in names {
        ident(&mut records, name);
    }
    records.extend([TAG_CLOSE, TAG_CLOSE]);
    ident(&mut records, "enum");
    ident(&mut records, "E");
    open(&mut records, DELIMITER_BRACE);
    records.push(TAG_CLOSE);
    records
}

#[test]
fn every_unicode_identifier_character_reaches_the_macro() {
    let names = identifiers();
    assert!(
        names.len() > 100_000,
        "unicode-ident gave {} identifiers",
        names.len()
    );
    if let Err(message) = talvex_engine::expand(Macro::EnumDisplay, &input_naming(&names)) {
        // Which characters, for the failure to name them.
        let refused: Vec<String> = names
            .iter()
            .filter(|name| {
                talvex_engine::expand(Macro::EnumDisplay, &input_naming(&[(*name).clone()]))
                    .is_err()
            })
            .flat_map(|name| name.chars().skip(usize::from(name.chars().count() > 1)))
            .filter(|&c| {
                let alone = if unicode_ident::is_xid_start(c) {
                    c.to_string()
                } else {
                    format!("a{c}")
                };
                talvex_engine::expand(Macro::EnumDisplay, &input_naming(&[alone])).is_err()
            })
            .map(|c| format!("U+{:04X}", c as u32))
            .take(20)
            .collect();
        panic!(
            "the engine refused identifiers rustc takes ({message}): {}",
            refused.join(" ")
        );
    }
}
