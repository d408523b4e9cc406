//! The doc comments of the golden case `doc_comments.rs` become the same
//! tokens for rustc as for talvex-expand: its recorded `--tokens` output,
//! which the golden test holds talvex-expand to, in kind, text and spacing.

const FIXTURE: &str = "../../expand/tests/golden/doc_comments.rs";
const RUSTC_TOKENS: &str = token_dump::file_tokens!("../../expand/tests/golden/doc_comments.rs");
// Rebuilds this test when the fixture changes.
const _: &str = include_str!("../../../expand/tests/golden/doc_comments.rs");
const ENGINE_OUTPUT: &str = include_str!("../../../expand/tests/golden/doc_comments.stdout");

#[test]
fn doc_comments_are_the_tokens_rustc_makes() {
    // The fourth column, where a token came from, is the tool's own.
    let engine: Vec<String> = ENGINE_OUTPUT
        .lines()
        .map(|line| line.split('\t').take(3).collect::<Vec<_>>().join("\t"))
        .collect();
    let rustc: Vec<&str> = RUSTC_TOKENS.lines().collect();
    assert!(
        rustc
            .iter()
            .filter(|line| line.starts_with("literal\t"))
            .count()
            > 10,
        "{FIXTURE} holds the doc comments"
    );
    assert_eq!(engine, rustc);
}
