//! Compiles the tool's C++ (its command line, expander and printer) into the
//! static library the Rust main calls, against the headers of the engine,
//! which the `talvex_engine` crate builds and links.

use std::env;
use std::fs;
use std::path::PathBuf;

/// The C++ of the cargo package, the lexer of whole files included (the
/// engine lexes only its templates); main.cpp and rustfmt.cpp are the CMake
/// build's, whose main is C++ and runs rustfmt with POSIX calls.
const SOURCES: [&str; 7] = [
    "cli.cpp",
    "doc_escape.cpp",
    "entry.cpp",
    "expander.cpp",
    "printer.cpp",
    "rustfmt_by_host.cpp",
    "source_lexer.cpp",
];

fn main() {
    let package = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("set by cargo"));
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("set by cargo"));
    let engine_include = env::var_os("DEP_TALVEX_ENGINE_INCLUDE")
        .expect("the talvex_engine dependency exports its headers");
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
    // parses once: one compile, on this build script's own job.
    let unit = out_dir.join("talvex_expand_tool.cpp");
    let text: String = SOURCES
        .iter()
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
