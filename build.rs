//! Compiles the C++ engine under `engine/` into a static library for the
//! macro crate to link. Only std is used so that building the macros never
//! pulls in a dependency of its own.

use std::env;
use std::fs;
use std::num::NonZeroUsize;
use std::path::{Path, PathBuf};
use std::process::{self, Command};
use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::Mutex;
use std::thread;

/// Top-level engine directories that are not part of the linked library.
const SKIPPED_DIRS: [&str; 4] = ["tests", "tools", "bench", "fuzz"];

const FLAGS: [&str; 7] = [
    "-std=c++20",
    "-O2",
    "-fPIC",
    "-DNDEBUG",
    "-Wall",
    "-Wextra",
    "-fvisibility=hidden",
];

fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    for var in ["CXX", "CXXFLAGS", "AR"] {
        println!("cargo:rerun-if-env-changed={var}");
    }

    let engine =
        PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("set by cargo")).join("engine");
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("set by cargo"));
    let sources = walk_engine(&engine);

    let cxx = env::var("CXX").unwrap_or_else(|_| "c++".to_owned());
    // CXX may carry a launcher or options ("ccache g++"), so it is split like CXXFLAGS.
    let mut command: Vec<String> = cxx.split_whitespace().map(str::to_owned).collect();
    if command.is_empty() {
        command.push("c++".to_owned());
    }
    command.extend(FLAGS.iter().map(|flag| flag.to_string()));
    command.push("-I".to_owned());
    command.push(engine.display().to_string());
    if let Ok(extra) = env::var("CXXFLAGS") {
        command.extend(extra.split_whitespace().map(str::to_owned));
    }

    // Objects are named after their whole path, so that sources of the same
    // name in different directories stay distinct members of the archive.
    let objects_dir = out_dir.join("engine");
    fs::create_dir_all(&objects_dir)
        .unwrap_or_else(|error| fail(&format!("cannot create {}: {error}", objects_dir.display())));
    let objects: Vec<PathBuf> = sources
        .iter()
        .map(|source| {
            let relative = source
                .strip_prefix(&engine)
                .expect("walked from the engine root");
            let parts: Vec<_> = relative
                .with_extension("o")
                .iter()
                .map(|part| part.to_string_lossy().into_owned())
                .collect();
            objects_dir.join(parts.join("__"))
        })
        .collect();
    compile_all(&command, &sources, &objects);

    let archive = out_dir.join("libtalvex_engine.a");
    // `ar r` only adds and replaces members; starting afresh drops objects of deleted sources.
    let _ = fs::remove_file(&archive);
    let ar = env::var("AR").unwrap_or_else(|_| "ar".to_owned());
    let archived = Command::new(&ar)
        .arg("crs")
        .arg(&archive)
        .args(&objects)
        .status();
    match archived {
        Ok(status) if status.success() => {}
        Ok(status) => fail(&format!("`{ar} crs` exited with {status}")),
        Err(error) => fail(&format!("could not run `{ar}`: {error}")),
    }

    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static=talvex_engine");
    let runtime = match env::var("CARGO_CFG_TARGET_OS").as_deref() {
        Ok("macos") => "c++",
        _ => "stdc++",
    };
    println!("cargo:rustc-link-lib={runtime}");
}

/// Returns the engine's library sources, asking cargo to rerun on any change
/// to them, their headers, or the set of files in their directories.
fn walk_engine(engine: &Path) -> Vec<PathBuf> {
    let mut sources = Vec::new();
    let mut pending = vec![engine.to_path_buf()];
    while let Some(dir) = pending.pop() {
        let entries = fs::read_dir(&dir)
            .unwrap_or_else(|error| fail(&format!("cannot read {}: {error}", dir.display())));
        for entry in entries {
            let path = entry
                .unwrap_or_else(|error| fail(&format!("cannot read {}: {error}", dir.display())))
                .path();
            if path.is_dir() {
                let name = path.file_name().and_then(|name| name.to_str());
                if dir == engine && SKIPPED_DIRS.iter().any(|skipped| name == Some(skipped)) {
                    continue;
                }
                // A directory is watched as a whole, which catches files added to it.
                // The root is not: that would also watch the skipped directories.
                println!("cargo:rerun-if-changed={}", path.display());
                pending.push(path);
                continue;
            }
            match path.extension().and_then(|ext| ext.to_str()) {
                Some("cpp") => {
                    println!("cargo:rerun-if-changed={}", path.display());
                    sources.push(path);
                }
                Some("h" | "hh" | "hpp") => println!("cargo:rerun-if-changed={}", path.display()),
                _ => {}
            }
        }
    }
    sources.sort();
    sources
}

fn compile_all(command: &[String], sources: &[PathBuf], objects: &[PathBuf]) {
    let jobs = env::var("NUM_JOBS")
        .ok()
        .and_then(|jobs| jobs.parse().ok())
        .unwrap_or_else(|| thread::available_parallelism().map_or(1, NonZeroUsize::get))
        .clamp(1, sources.len().max(1));
    let next = AtomicUsize::new(0);
    let failures = Mutex::new(Vec::new());
    thread::scope(|scope| {
        for _ in 0..jobs {
            scope.spawn(|| loop {
                let index = next.fetch_add(1, Ordering::Relaxed);
                let (Some(source), Some(object)) = (sources.get(index), objects.get(index)) else {
                    break;
                };
                if let Err(report) = compile(command, source, object) {
                    failures.lock().unwrap().push(report);
                }
            });
        }
    });

    let failures = failures.into_inner().unwrap();
    if !failures.is_empty() {
        for report in &failures {
            eprintln!("{report}");
        }
        fail(&format!(
            "{} of {} sources did not compile with `{}`; a C++20 compiler is required \
             (g++ 10 or later, clang 12 or later; set CXX to choose one)",
            failures.len(),
            sources.len(),
            command[0]
        ));
    }
}

fn compile(command: &[String], source: &Path, object: &Path) -> Result<(), String> {
    let output = Command::new(&command[0])
        .args(&command[1..])
        .arg("-c")
        .arg(source)
        .arg("-o")
        .arg(object)
        .output()
        .map_err(|error| format!("could not run `{}`: {error}", command[0]))?;
    let stderr = String::from_utf8_lossy(&output.stderr);
    if output.status.success() {
        // Warnings stay visible in `cargo build -vv`.
        eprint!("{stderr}");
        Ok(())
    } else {
        Err(format!("error compiling {}:\n{stderr}", source.display()))
    }
}

fn fail(message: &str) -> ! {
    eprintln!("failed to compile the C++ engine: {message}");
    process::exit(1)
}
