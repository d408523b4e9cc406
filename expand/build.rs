//! Compiles the tool's C++ (its command line, expander and printer) and the
//! engine's lexer of whole Rust files into the static library the Rust main
//! calls, against the headers of the engine, which the `talvex_engine` crate
//! builds, links and exports with the lexer's sources.

use std::env;
use std::fs;
use std::path::PathBuf;

/// The tool's C++ in the cargo package; main.cpp and rustfmt.cpp are the
/// CMake build's, whose main is C++ and runs rustfmt with POSIX calls.
const SOURCES: [&str; 5] = [
    "cli.cpp",
    "entry.cpp",
    "expander.cpp",
    "printer.cpp",
    "rustfmt_by_host.cpp",
];

fn main() {
    let package = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("set by cargo"));
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("set by cargo"));
    let engine_include = env::var_os("DEP_TALVEX_ENGINE_INCLUDE")
        .expect("the talvex_engine dependency exports its headers");
    let source_lexer = env::var("DEP_TALVEX_ENGINE_SOURCE_LEXER")
        .expect("the talvex_engine dependency exports its lexer of whole files");
    println!("cargo:rerun-if-changed=build.rs");
    for entry in fs::read_dir(&package).expect("the package's directory") {
        let path = entry.expect("an entry of the package's directory").path();
        if matches!(
            path.extension().and_then(|ext| ext.to_str()),
            Some("cpp" | "hpp" | "h")
        ) {
            println!("cargo:rerun-if-changed={}", path.display());
        }
    }

    // The sources share the engine's headers, which one translation unit
    // parses once: one compile, on this build script's own job. The lexer's
    // sources are included by their paths under the engine's include
    // directory.
    let unit = out_dir.join("talvex_expand_tool.cpp");
    let text: String = SOURCES
        .iter()
        .copied()
        .chain(source_lexer.split(',').filter(|path| !path.is_empty()))
        .map(|source| format!("#include \"{source}\"\n"))
        .collect();
    if fs::read_to_string(&unit).ok().as_deref() != Some(text.as_str()) {
        fs::write(&unit, text).expect("the unit is written to OUT_DIR");
    }

    let mut build = cc::Build::new();
    build
        .cpp(true)
        .std("c++20")
        .opt_level(1)
        .debug(false)
        .include(&package)
        .include(engine_include)
        .define("NDEBUG", None)
        .file(&unit);
    if build.get_compiler().is_like_msvc() {
        // As the engine: C++ exceptions, and sources read as UTF-8.
        build.flag("-EHsc").flag("-utf-8");
    } else {
        build.flag("-Wpedantic");
    }
    build.compile("talvex_expand_tool");
}
