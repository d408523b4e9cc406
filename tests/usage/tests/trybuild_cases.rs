//! The cases trybuild puts through the real compiler:
//!
//! - every fixture under `tests/compile_fail/`, a folder for each macro's
//!   misuses and `hostile/`, fails with the compiler's exact diagnostics,
//!   kept in the `.stderr` beside it;
//! - the cases under `tests/pass/`, and the large ones written at test time,
//!   compile and run.
//!
//! The hostile inputs are far larger or deeper than real code: each ends in
//! the compiler's ordinary success or error, never in an internal compiler
//! error.
//!
//! The two kinds run as two batches: trybuild checks a batch of compile-fail
//! cases in one `cargo check`, side by side, but builds and runs a batch that
//! has a case to pass one case at a time.

use std::fmt::Write;
use std::fs;
use std::path::{Path, PathBuf};

/// Variants in the large enum: as many as real compilation handles in
/// reasonable time, a hundred times more than real code has.
const VARIANTS: usize = 20_000;

/// Fields in the large struct.
const FIELDS: usize = 2_000;

/// Type nesting in fields that every macro and serde derive code for, and
/// rustc's trait solver checks within its recursion limit.
const ACCEPTED_DEPTH: usize = 100;

fn write_case(dir: &Path, name: &str, source: &str) -> PathBuf {
    let path = dir.join(format!("{name}.rs"));
    fs::write(&path, source)
        .unwrap_or_else(|error| panic!("cannot write {}: {error}", path.display()));
    path
}

/// The enum derives no `Debug`, which `assert_eq!` would need: rustc's own
/// derive of it for 20,000 variants takes some 10 GB, where the rest of the
/// case takes 2, and the checks that run these cases side by side share one
/// machine's memory.
fn large_enum() -> String {
    let variants: String = (0..VARIANTS).map(|i| format!("V{i}, ")).collect();
    let last = VARIANTS - 1;
    format!(
        "use talvex_proc_macros::{{EnumAll, EnumDisplay, EnumFromStr}};\n\
         #[derive(Clone, Copy, PartialEq, EnumDisplay, EnumFromStr, EnumAll)]\n\
         enum Huge {{ {variants} }}\n\
         fn main() {{\n\
             assert_eq!(Huge::ALL.len(), {VARIANTS});\n\
             assert!(Huge::ALL[{last}] == Huge::V{last});\n\
             assert_eq!(Huge::V{last}.to_str(), \"V{last}\");\n\
             assert!(\"v12345\".parse::<Huge>() == Ok(Huge::V12345));\n\
             assert_eq!(Huge::V7.to_string(), \"V7\");\n\
         }}\n"
    )
}

fn megabyte_identifier() -> String {
    let name = format!("N{}", "x".repeat(1 << 20));
    format!(
        "use talvex_proc_macros::{{EnumAll, EnumDisplay, EnumFromStr}};\n\
         #[derive(Clone, Copy, Debug, PartialEq, EnumDisplay, EnumFromStr, EnumAll)]\n\
         enum Long {{ {name}, Short }}\n\
         fn main() {{\n\
             assert_eq!(Long::{name}.to_str().len(), {len});\n\
             assert_eq!(Long::ALL, [Long::{name}, Long::Short]);\n\
             assert_eq!(Long::{name}.to_str().to_ascii_lowercase().parse::<Long>(), Ok(Long::{name}));\n\
         }}\n",
        len = name.len()
    )
}

fn large_struct() -> String {
    let mut fields = String::new();
    let mut values = String::new();
    for i in 0..FIELDS {
        let attr = match i % 3 {
            0 => "#[cfg_display(debug_fmt)] #[partial_clone(default)]",
            1 => "#[partial_clone(partial)]",
            _ => "",
        };
        let ty = if i % 3 == 1 { "Inner" } else { "u32" };
        writeln!(fields, "    {attr} pub f{i}: {ty},").unwrap();
        if i % 3 == 0 {
            writeln!(values, "    assert_eq!(copy.f{i}, 0);").unwrap();
        }
    }
    format!(
        "use talvex_common::frontend::PartialClone;\n\
         use talvex_proc_macros::{{ConfigDisplay, FakeDecode, FakeEncode}};\n\
         #[derive(Clone, Debug, Default, PartialEq, PartialClone)]\n\
         pub struct Inner {{ pub a: u8 }}\n\
         impl ::std::fmt::Display for Inner {{\n\
             fn fmt(&self, f: &mut ::std::fmt::Formatter<'_>) -> ::std::fmt::Result {{ write!(f, \"{{}}\", self.a) }}\n\
         }}\n\
         #[derive(Clone, Debug, Default, ConfigDisplay, FakeEncode, FakeDecode, PartialClone)]\n\
         pub struct Wide {{\n{fields}}}\n\
         fn main() {{\n\
             let mut wide = Wide::default();\n\
             wide.f0 = 7;\n\
             let copy = wide.partial_clone();\n\
         {values}\
             let shown = wide.to_string();\n\
             assert!(shown.starts_with(\"\\n  f0: 7\\n  f1: 0\\n\"));\n\
             assert_eq!(shown.lines().count(), {lines});\n\
             let bytes = ::bincode::encode_to_vec(&wide, ::bincode::config::standard()).unwrap();\n\
             assert!(bytes.is_empty());\n\
         }}\n",
        lines = FIELDS + 1
    )
}

fn accepted_depth() -> String {
    let deep = |open: &str, inner: &str, close: &str| {
        format!(
            "{}{inner}{}",
            open.repeat(ACCEPTED_DEPTH),
            close.repeat(ACCEPTED_DEPTH)
        )
    };
    format!(
        "use talvex_common::frontend::PartialClone;\n\
         use talvex_proc_macros::{{deserialize_default_on_error, FakeDecode, FakeEncode}};\n\
         #[derive(Clone, Debug, Default, PartialEq, FakeEncode, FakeDecode, PartialClone)]\n\
         pub struct Deep {{\n\
             pub options: {options},\n\
             pub tuples: {tuples},\n\
             pub arrays: {arrays},\n\
         }}\n\
         #[deserialize_default_on_error]\n\
         #[derive(Debug, Default, PartialEq, ::serde::Deserialize)]\n\
         pub struct Settings {{ pub nested: {vecs} }}\n\
         fn main() {{\n\
             let deep = Deep::default();\n\
             assert_eq!(deep.partial_clone(), deep);\n\
             let settings: Settings = ::serde_json::from_str(r#\"{{\"nested\": 5}}\"#).unwrap();\n\
             assert_eq!(settings, Settings::default());\n\
         }}\n",
        options = deep("Option<", "u8", ">"),
        tuples = deep("(", "u8", ",)"),
        arrays = deep("[", "u8", "; 1]"),
        vecs = deep("Vec<", "u8", ">"),
    )
}

#[test]
fn compile_fail_fixtures() {
    trybuild::TestCases::new().compile_fail("tests/compile_fail/*/*.rs");
}

#[test]
fn pass_cases() {
    let dir = Path::new(env!("CARGO_TARGET_TMPDIR")).join("hostile");
    fs::create_dir_all(&dir).expect("create the directory for generated cases");
    let cases = trybuild::TestCases::new();
    for (name, source) in [
        ("large_enum", large_enum()),
        ("megabyte_identifier", megabyte_identifier()),
        ("large_struct", large_struct()),
        ("accepted_depth", accepted_depth()),
    ] {
        cases.pass(write_case(&dir, name, &source));
    }
    cases.pass("tests/pass/*/*.rs");
}
