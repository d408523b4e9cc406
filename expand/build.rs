//! Compiles the tool's C++ (its command line, expander and printer, the lexer
//! of whole Rust files) into the static library the Rust main calls, against
//! the headers of the engine, which the `talvex_engine` crate builds, links
//! and exports. Which files are which is `files.txt`'s, the list that every
//! build of the tool reads.

use std::env;
use std::fs;
use std::path::{Path, PathBuf};

/// The list of the tool's files, which every build of the tool reads.
const FILE_LIST: &str = "files.txt";

/// Where the `talvex_engine` package exports the engine's headers, by the
/// paths the engine's sources include them by: its links value is
/// `talvex_engine_<version line>`, so the variable is
/// `DEP_TALVEX_ENGINE_<version line>_INCLUDE`, the one the tool's exact
/// requirement on the engine makes the only one of its kind.
fn engine_include() -> std::ffi::OsString {
    env::vars_os()
        .find(|(name, _)| {
            name.to_str().is_some_and(|name| {
                name.starts_with("DEP_TALVEX_ENGINE_") && name.ends_with("_INCLUDE")
            })
        })
        .map(|(_, value)| value)
        .expect("the talvex_engine dependency exports its headers")
}

fn main() {
    let package = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("set by cargo"));
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("set by cargo"));
    let engine_include = engine_include();
    println!("cargo:rerun-if-changed=build.rs");
    let sources = sources(&package);

    // The sources share the engine's headers, which one translation unit
    // parses once: one compile, on this build script's own job.
    let unit = out_dir.join("talvex_expand_tool.cpp");
    let text: String = sources
        .iter()
        .map(|source| format!("#include \"{source}\"\n"))
        .collect();
    if fs::read_to_string(&unit).ok().as_deref() != Some(text.as_str()) {
        fs::write(&unit, text).expect("the unit is written to OUT_DIR");
    }

    // The version the tool prints, as a C++ string literal.
    let version = format!(
        "\"{}\"",
        env::var("CARGO_PKG_VERSION").expect("set by cargo")
    );
    let mut build = cc::Build::new();
    build
        .cpp(true)
        .std("c++20")
        .opt_level(1)
        .debug(false)
        .include(&package)
        .include(engine_include)
        .define("NDEBUG", None)
        .define("TALVEX_EXPAND_VERSION", version.as_str())
        .file(&unit);
    if build.get_compiler().is_like_msvc() {
        // As the engine: C++ exceptions, and sources read as UTF-8.
        build.flag("-EHsc").flag("-utf-8");
    } else {
        build.flag("-Wpedantic");
    }
    build.compile("talvex_expand_tool");
}

/// The sources of the list, by their paths under the package with `/`
/// between their parts, in its order; cargo reruns the build when the list
/// or one of the files it names changes.
fn sources(package: &Path) -> Vec<String> {
    let list = package.join(FILE_LIST);
    println!("cargo:rerun-if-changed={}", list.display());
    let text =
        fs::read_to_string(&list).unwrap_or_else(|error| panic!("{}: {error}", list.display()));
    let mut sources = Vec::new();
    for line in text.lines().map(str::trim) {
        if line.is_empty() || line.starts_with('#') {
            continue;
        }
        let Some((part, path)) = line.split_once(' ') else {
            panic!("{FILE_LIST}: not a part and a path: {line}");
        };
        let path = path.trim();
        assert!(
            matches!(part, "file_lexer" | "tool"),
            "{FILE_LIST}: unknown part {part}"
        );
        println!("cargo:rerun-if-changed={}", package.join(path).display());
        if path.ends_with(".cpp") {
            sources.push(path.to_owned());
        }
    }
    sources
}
