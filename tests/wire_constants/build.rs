//! Lists the constants of the engine's C header `host/talvex_wire.h`, its
//! table of the macros, and their Rust counterparts, the module
//! `talvex_engine::wire` (`src/wire.rs`) and the entries of the proc-macro
//! crate (`src/lib.rs` of the workspace's root), for the tests in `src/lib.rs`
//! to compare:
//!
//! - a C file with a table of every constant the header defines, by name and
//!   value, and the rows of its table of the macros, compiled against the
//!   header by the C compiler, so that the values are the header's as a C
//!   program reads them;
//! - a Rust file with a table of every constant of the module, by the
//!   header's name for it and the value of the constant itself;
//! - a Rust file with a table of the proc-macro crate's entries: each one's
//!   name, kind and helper attributes, the function, and the number of the
//!   `Macro` it expands.
//!
//! Only names are read from the sources; the values come from the compilers.

use std::env;
use std::fmt::Write;
use std::fs;
use std::path::{Path, PathBuf};

/// What each of the header's names starts with, and the Rust names do not.
const PREFIX: &str = "TALVEX_";

fn main() {
    let manifest = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("set by cargo"));
    let out = PathBuf::from(env::var_os("OUT_DIR").expect("set by cargo"));
    let engine = manifest.join("../../engine");
    let header = engine.join("host/talvex_wire.h");
    let module = engine.join("src/wire.rs");
    let entries = manifest.join("../../src/lib.rs");
    println!("cargo:rerun-if-changed=build.rs");
    for source in [&header, &module, &entries] {
        println!("cargo:rerun-if-changed={}", source.display());
    }

    let in_header = header_constants(&read(&header));
    let table = out.join("header_table.c");
    fs::write(&table, c_table(&in_header)).expect("writing to OUT_DIR");
    cc::Build::new()
        .include(&engine)
        .file(&table)
        .warnings_into_errors(true)
        .compile("header_table");
    fs::write(out.join("rust_table.rs"), rust_table(&read(&module))).expect("writing to OUT_DIR");
    fs::write(out.join("crate_entries.rs"), entry_table(&read(&entries)))
        .expect("writing to OUT_DIR");
}

fn read(path: &Path) -> String {
    fs::read_to_string(path).unwrap_or_else(|error| panic!("{}: {error}", path.display()))
}

/// A constant of the header: its name, and whether it is a text (a string
/// literal) rather than a number.
struct HeaderConstant {
    name: String,
    is_text: bool,
}

/// The constants the header defines: each `#define` with a value (the
/// include guard has none) and each enumerator.
fn header_constants(header: &str) -> Vec<HeaderConstant> {
    let code = without_comments(header).replace("\\\n", " ");
    let mut constants = Vec::new();
    let mut declarations = String::new();
    for line in code.lines() {
        let Some(directive) = line.trim().strip_prefix('#') else {
            declarations.push_str(line);
            declarations.push('\n');
            continue;
        };
        let Some(define) = directive.trim_start().strip_prefix("define") else {
            continue;
        };
        let (name, value) = define
            .trim()
            .split_once(char::is_whitespace)
            .unwrap_or((define.trim(), ""));
        // A macro with parameters makes values of others, which are listed
        // as they come out: the table of the macros, its row numbers.
        if !value.trim().is_empty() && !name.contains('(') {
            constants.push(HeaderConstant {
                name: name.to_owned(),
                is_text: value.trim().starts_with('"'),
            });
        }
    }
    for name in enumerators(&declarations) {
        constants.push(HeaderConstant {
            name,
            is_text: false,
        });
    }
    for constant in &constants {
        assert!(
            constant.name.starts_with(PREFIX),
            "{} in host/talvex_wire.h: every constant's name starts with {PREFIX}",
            constant.name
        );
    }
    constants
}

/// The text of C source without its comments, each replaced by a space.
fn without_comments(source: &str) -> String {
    let mut code = String::new();
    let mut rest = source;
    while let Some(start) = rest.find("/*") {
        code.push_str(&rest[..start]);
        code.push(' ');
        let end = rest[start..].find("*/").expect("a comment that ends") + start + 2;
        rest = &rest[end..];
    }
    code.push_str(rest);
    code.lines()
        .map(|line| line.split_once("//").map_or(line, |(code, _)| code))
        .collect::<Vec<_>>()
        .join("\n")
}

/// The identifiers followed by a lone `=`: in a header of declarations,
/// the enumerators given a value.
fn enumerators(code: &str) -> Vec<String> {
    let bytes = code.as_bytes();
    let mut names = Vec::new();
    let mut at = 0;
    while at < bytes.len() {
        if !bytes[at].is_ascii_alphanumeric() && bytes[at] != b'_' {
            at += 1;
            continue;
        }
        // A whole word, so that a number's suffix is not taken for a name.
        let start = at;
        while at < bytes.len() && (bytes[at].is_ascii_alphanumeric() || bytes[at] == b'_') {
            at += 1;
        }
        let after = code[at..].trim_start();
        let is_name = !bytes[start].is_ascii_digit();
        if is_name && after.starts_with('=') && !after.starts_with("==") {
            names.push(code[start..at].to_owned());
        }
    }
    names
}

/// The C tables: the header's constants, with a `TALVEX_MACRO_` number for
/// each row of its table of the macros, and those rows, each behind a
/// function that gives the table and its length.
fn c_table(constants: &[HeaderConstant]) -> String {
    let mut c = String::from(
        "#include <stddef.h>\n\n\
         #include \"host/talvex_wire.h\"\n\n\
         struct wire_constant {\n  const char *name;\n  unsigned long long number;\n  const char *text;\n};\n\n\
         #define MACRO_NUMBER(NAME, number, name, kind, helper) \\\n  \
         {\"TALVEX_MACRO_\" #NAME, (unsigned long long)(TALVEX_MACRO_##NAME), NULL},\n\n\
         static const struct wire_constant constants[] = {\n",
    );
    for HeaderConstant { name, is_text } in constants {
        if *is_text {
            writeln!(c, "  {{\"{name}\", 0, {name}}},").unwrap();
        } else {
            writeln!(c, "  {{\"{name}\", (unsigned long long)({name}), NULL}},").unwrap();
        }
    }
    c.push_str(
        "  TALVEX_MACROS(MACRO_NUMBER)\n};\n\n\
         const struct wire_constant *wire_header_constants(size_t *count) {\n  \
         *count = sizeof constants / sizeof constants[0];\n  return constants;\n}\n\n\
         struct wire_macro {\n  const char *c_name;\n  unsigned long long number;\n  \
         const char *name;\n  const char *kind;\n  const char *helper;\n};\n\n\
         #define MACRO_ROW(NAME, number, name, kind, helper) {#NAME, number, name, #kind, helper},\n\n\
         static const struct wire_macro macros[] = {TALVEX_MACROS(MACRO_ROW)};\n\n\
         const struct wire_macro *wire_header_macros(size_t *count) {\n  \
         *count = sizeof macros / sizeof macros[0];\n  return macros;\n}\n",
    );
    c
}

/// A Rust function that lists the module's constants: each `pub const`, and
/// each variant of a `pub enum`, `Macro::EnumDisplay` standing for
/// `MACRO_ENUM_DISPLAY`. Each entry is the header's name less its prefix,
/// the Rust path, and the value.
fn rust_table(module: &str) -> String {
    let mut rust = String::from(
        "fn rust_constants() -> Vec<(&'static str, &'static str, Value)> {\n    vec![\n",
    );
    let mut entry = |name: String, path: String, value: String| {
        writeln!(rust, "        ({name:?}, {path:?}, {value}),").unwrap();
    };
    let mut enumeration: Option<String> = None;
    for line in module.lines().map(str::trim) {
        if line.is_empty() || line.starts_with("//") || line.starts_with("#[") {
            continue;
        }
        if let Some(name) = &enumeration {
            if line == "}" {
                enumeration = None;
                continue;
            }
            let variant = line.split(['=', ',']).next().unwrap_or(line).trim();
            let path = format!("talvex_engine::wire::{name}::{variant}");
            let value = format!("Value::Number({path} as u64)");
            entry(
                format!("{}_{}", screaming(name), screaming(variant)),
                path,
                value,
            );
        } else if let Some(rest) = line.strip_prefix("pub enum ") {
            enumeration = Some(rest.trim_end_matches('{').trim().to_owned());
        } else if let Some(rest) = line.strip_prefix("pub const ") {
            let name = rest.split(':').next().unwrap_or(rest).trim();
            let path = format!("talvex_engine::wire::{name}");
            let value = format!("Value::from({path})");
            entry(name.to_owned(), path, value);
        }
    }
    rust.push_str("    ]\n}\n");
    rust
}

/// `EnumDisplay` as `ENUM_DISPLAY`.
fn screaming(camel: &str) -> String {
    let mut out = String::new();
    let mut previous_lower = false;
    for ch in camel.chars() {
        if ch.is_ascii_uppercase() && previous_lower {
            out.push('_');
        }
        previous_lower = ch.is_ascii_lowercase() || ch.is_ascii_digit();
        out.push(ch.to_ascii_uppercase());
    }
    out
}

/// A Rust function that lists the proc-macro crate's entries: for each
/// function under `#[proc_macro_derive(Name)]` (with its
/// `attributes(...)`), `#[proc_macro_attribute]` or `#[proc_macro]`, the
/// macro's name, its kind, its helper attributes, the function's name, and
/// the number of the `Macro` its body expands.
fn entry_table(lib: &str) -> String {
    let mut rust = String::from("fn crate_entries() -> Vec<Entry> {\n    vec![\n");
    let mut kind: Option<(&str, Option<String>, Vec<String>)> = None;
    let mut function: Option<String> = None;
    for line in lib.lines() {
        let code = line.trim();
        if let Some(arguments) = code
            .strip_prefix("#[proc_macro_derive(")
            .and_then(|rest| rest.strip_suffix(")]"))
        {
            let (name, helpers) = arguments.split_once(',').unwrap_or((arguments, ""));
            let helpers = helpers
                .trim()
                .strip_prefix("attributes(")
                .and_then(|rest| rest.strip_suffix(')'))
                .unwrap_or("");
            let helpers = helpers
                .split(',')
                .map(str::trim)
                .filter(|helper| !helper.is_empty())
                .map(str::to_owned)
                .collect();
            kind = Some(("derive", Some(name.trim().to_owned()), helpers));
        } else if code == "#[proc_macro_attribute]" {
            kind = Some(("attribute", None, Vec::new()));
        } else if code == "#[proc_macro]" {
            kind = Some(("function", None, Vec::new()));
        } else if let Some(rest) = code.strip_prefix("pub fn ") {
            if kind.is_some() {
                function = Some(rest.split('(').next().unwrap_or(rest).trim().to_owned());
            }
        } else if let (Some(name), Some(at)) = (&function, code.find("Macro::")) {
            let (kind, derive_name, helpers) = kind.take().expect("an entry's kind");
            let variant: String = code[at + "Macro::".len()..]
                .chars()
                .take_while(|ch| ch.is_ascii_alphanumeric() || *ch == '_')
                .collect();
            let macro_name = derive_name.unwrap_or_else(|| name.clone());
            writeln!(
                rust,
                "        Entry {{ name: {macro_name:?}, kind: {kind:?}, helpers: &{helpers:?}, \
                 function: {name:?}, number: talvex_engine::wire::Macro::{variant} as u64 }},"
            )
            .unwrap();
            function = None;
        }
    }
    assert!(
        kind.is_none(),
        "src/lib.rs: an entry whose body names no Macro"
    );
    rust.push_str("    ]\n}\n");
    rust
}
