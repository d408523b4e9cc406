//! Holds the constants of `talvex_engine::wire` to the engine's C header
//! `host/talvex_wire.h`, which defines them, as -sys crates hold theirs to
//! their C headers: the build script compiles a table of every constant the
//! header defines with the C compiler and lists every constant of the Rust
//! module, and the test compares the two by name.
#![cfg(test)]

use std::collections::BTreeMap;
use std::ffi::{c_char, c_ulonglong, CStr};
use std::fmt;

include!(concat!(env!("OUT_DIR"), "/header_count.rs"));
include!(concat!(env!("OUT_DIR"), "/rust_table.rs"));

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

/// An entry of the build script's C table.
#[repr(C)]
struct HeaderConstant {
    name: *const c_char,
    number: c_ulonglong,
    /// Null for a number.
    text: *const c_char,
}

extern "C" {
    static wire_header_constants: [HeaderConstant; HEADER_CONSTANTS];
}

/// The header's constants, by their names less `TALVEX_`.
fn header_constants() -> BTreeMap<String, Value> {
    // SAFETY: the build script's C table has HEADER_CONSTANTS entries, and
    // nothing writes to it.
    let table = unsafe { &wire_header_constants };
    let text = |pointer| {
        // SAFETY: the table's names and texts are string literals.
        let text = unsafe { CStr::from_ptr(pointer) };
        text.to_str().expect("UTF-8 in the header").to_owned()
    };
    table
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
