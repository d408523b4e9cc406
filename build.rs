//! Compiles the C++ engine under `engine/` into the static library the
//! macros call, with the `cc` crate (see `engine/engine_build.rs`).

#[path = "engine/engine_build.rs"]
mod engine_build;

fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    let engine = engine_build::engine_dir("engine");
    let sources = engine_build::library_sources(&engine);
    engine_build::compile(&engine, &sources, "talvex_engine");
}
