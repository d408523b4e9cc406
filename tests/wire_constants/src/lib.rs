//! Holds the constants of `talvex_engine::wire` to the engine's C header
//! `host/talvex_wire.h`, which defines them, as -sys crates hold theirs to
//! their C headers, and the proc-macro crate's entries to the header's table
//! of the macros: the build script compiles tables of every constant the
//! header defines and of the rows of its table with the C compiler, and lists
//! every constant of the Rust module and every entry of the crate; the tests
//! compare them by name.
#![cfg(test)]

use std::collections::BTreeMap;
use std::ffi::{c_char, c_ulonglong, CStr};
use std::{fmt, slice};

include!(concat!(env!("OUT_DIR"), "/rust_table.rs"));
include!(concat!(env!("OUT_DIR"), "/crate_entries.rs"));

#[derive(Debug, PartialEq)]
enum Value {
    Number(u64),
    Text(String),
}

impl From<u8> for Value {
    fn from(number: u8) -> Value {
        Value::Number(number.into())
    }
}

impl From<u32> for Value {
    fn from(number: u32) -> Value {
        Value::Number(number.into())
    }
}

impl From<&str> for Value {
    fn from(text: &str) -> Value {
        Value::Text(text.to_owned())
    }
}

impl fmt::Display for Value {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        match self {
            Value::Number(number) => write!(f, "{number}"),
            Value::Text(text) => write!(f, "{text:?}"),
        }
    }
}

/// An entry of the build script's C table of constants.
#[repr(C)]
struct HeaderConstant {
    name: *const c_char,
    number: c_ulonglong,
    /// Null for a number.
    text: *const c_char,
}

/// A row of the header's table of the macros, as the build script's C table
/// holds it.
#[repr(C)]
struct HeaderMacro {
    c_name: *const c_char,
    number: c_ulonglong,
    name: *const c_char,
    kind: *const c_char,
    helper: *const c_char,
}

extern "C" {
    fn wire_header_constants(count: *mut usize) -> *const HeaderConstant;
    fn wire_header_macros(count: *mut usize) -> *const HeaderMacro;
}

/// An entry of the proc-macro crate, as the build script read it.
struct Entry {
    name: &'static str,
    kind: &'static str,
    helpers: &'static [&'static str],
    function: &'static str,
    /// The number of the `Macro` the entry expands.
    number: u64,
}

/// A text of the build script's C tables.
fn text(pointer: *const c_char) -> String {
    // SAFETY: the tables' texts are string literals.
    let text = unsafe { CStr::from_ptr(pointer) };
    text.to_str().expect("UTF-8 in the header").to_owned()
}

/// One of the build script's C tables, by the function that gives it.
fn c_table<T>(table: unsafe extern "C" fn(*mut usize) -> *const T) -> &'static [T] {
    let mut count = 0;
    // SAFETY: the function gives a static array of `count` entries, which
    // nothing writes to.
    unsafe {
        let entries = table(&mut count);
        slice::from_raw_parts(entries, count)
    }
}

/// The header's constants, by their names less `TALVEX_`.
fn header_constants() -> BTreeMap<String, Value> {
    c_table(wire_header_constants)
        .iter()
        .map(|constant| {
            let name = text(constant.name);
            let value = if constant.text.is_null() {
                Value::Number(constant.number)
            } else {
                Value::Text(text(constant.text))
            };
            let name = name
                .strip_prefix("TALVEX_")
                .expect("the build script checks the prefix");
            (name.to_owned(), value)
        })
        .collect()
}

#[test]
fn the_rust_constants_are_the_headers() {
    let header = header_constants();
    let rust = rust_constants();
    assert!(
        !header.is_empty() && !rust.is_empty(),
        "the build script found no constants"
    );
    let mut differences = Vec::new();
    for (name, path, value) in &rust {
        match header.get(*name) {
            None => differences.push(format!(
                "{path} is {value}; the header has no TALVEX_{name}"
            )),
            Some(in_header) if in_header != value => differences.push(format!(
                "{path} is {value}; the header's TALVEX_{name} is {in_header}"
            )),
            Some(_) => {}
        }
    }
    for (name, value) in &header {
        if !rust.iter().any(|(rust_name, ..)| rust_name == name) {
            differences.push(format!(
                "the header's TALVEX_{name} is {value}; talvex_engine::wire has no {name}"
            ));
        }
    }
    assert!(
        differences.is_empty(),
        "talvex_engine::wire and host/talvex_wire.h differ:\n  {}",
        differences.join("\n  ")
    );
}

/// `EnumDisplay` as `enum_display`.
fn snake(camel: &str) -> String {
    let mut out = String::new();
    for (at, ch) in camel.char_indices() {
        if ch.is_ascii_uppercase() && at > 0 {
            out.push('_');
        }
        out.push(ch.to_ascii_lowercase());
    }
    out
}

#[test]
fn the_crates_entries_are_the_headers_table() {
    let rows = c_table(wire_header_macros);
    let entries = crate_entries();
    assert!(
        !rows.is_empty() && !entries.is_empty(),
        "the build script found no macros"
    );
    let mut differences = Vec::new();
    for row in rows {
        let (name, kind, helper) = (text(row.name), text(row.kind), text(row.helper));
        let c_name = text(row.c_name);
        let found: Vec<&Entry> = entries.iter().filter(|entry| entry.name == name).collect();
        let [entry] = found[..] else {
            differences.push(format!(
                "the table's {c_name} is `{name}`; src/lib.rs has {} entries of that name",
                found.len()
            ));
            continue;
        };
        let helpers: Vec<&str> = if helper.is_empty() {
            Vec::new()
        } else {
            vec![&helper]
        };
        if entry.kind != kind {
            differences.push(format!(
                "`{name}` is a {kind} in the table, a {} in src/lib.rs",
                entry.kind
            ));
        }
        if entry.helpers != helpers {
            differences.push(format!(
                "`{name}` has the helper attributes {helpers:?} in the table, {:?} in src/lib.rs",
                entry.helpers
            ));
        }
        if entry.number != row.number {
            differences.push(format!(
                "`{name}` is macro {} in the table; its entry in src/lib.rs expands macro {}",
                row.number, entry.number
            ));
        }
        if entry.function != snake(&name) {
            differences.push(format!(
                "`{name}`'s entry in src/lib.rs is `{}`, not `{}`",
                entry.function,
                snake(&name)
            ));
        }
    }
    for entry in &entries {
        if !rows.iter().any(|row| text(row.name) == entry.name) {
            differences.push(format!(
                "src/lib.rs's `{}` is not in the table of host/talvex_wire.h",
                entry.name
            ));
        }
    }
    assert!(
        differences.is_empty(),
        "src/lib.rs and the table of the macros in host/talvex_wire.h differ:\n  {}",
        differences.join("\n  ")
    );
}
