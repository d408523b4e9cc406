//! Compiles the engine and the tool's C++ command line into the static
//! library the Rust main calls, the way the macro crate compiles the engine.

#[path = "../../engine/engine_build.rs"]
mod engine_build;

/// The tool's sources beside the engine's library; main.cpp and rustfmt.cpp
/// are the CMake build's, whose main is C++ and runs rustfmt with POSIX calls.
const TOOL_SOURCES: [&str; 5] = [
    "cli.cpp",
    "entry.cpp",
    "expander.cpp",
    "printer.cpp",
    "rustfmt_by_host.cpp",
];

fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    let engine = engine_build::engine_dir("../../engine");
    let mut sources = engine_build::library_sources(&engine);
    let tools = engine_build::sources_in(&engine.join("tools"));
    sources.extend(tools.into_iter().filter(|source| {
        source
            .file_name()
            .and_then(|name| name.to_str())
            .is_some_and(|name| TOOL_SOURCES.contains(&name))
    }));
    engine_build::compile(&engine, &sources, "talvex_expand_tool");
}
