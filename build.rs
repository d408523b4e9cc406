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

/// `-O1`, not `-O2`: a clean build of the engine takes some 40% less time at
/// `-O1`, while an expansion runs some 15% slower, which in a real compilation
/// is a few microseconds per derive against seconds saved on every clean build.
const FLAGS: [&str; 7] = [
    "-std=c++20",
    "-O1",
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
    let objects = compile_engine(&command, &sources, &objects, &objects_dir);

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

/// The most translation units the engine is compiled as. Its sources share
/// most of their headers and templates, which every unit parses, instantiates
/// and optimises anew: compiled one per source they take about three times
/// the processor time of a few units of several sources each, so a few units
/// build faster on two cores and barely slower on many.
const MAX_UNITS: usize = 4;

/// Weight of a source beyond its size, for its own template instantiations.
const SOURCE_WEIGHT: u64 = 3000;

/// Compiles the sources in a few units, each a generated file that includes
/// several of them, and returns the objects to archive. A unit that fails is
/// compiled again one source at a time (two sources can clash once they share
/// a unit, say with helpers of one name in their anonymous namespaces), so
/// that only a real error stops the build.
fn compile_engine(
    command: &[String],
    sources: &[PathBuf],
    objects: &[PathBuf],
    objects_dir: &Path,
) -> Vec<PathBuf> {
    let jobs = env::var("NUM_JOBS")
        .ok()
        .and_then(|jobs| jobs.parse().ok())
        .unwrap_or_else(|| thread::available_parallelism().map_or(1, NonZeroUsize::get))
        .max(1);
    let units = plan_units(sources, jobs.min(MAX_UNITS));
    let tasks: Vec<(PathBuf, PathBuf)> = units
        .iter()
        .enumerate()
        .map(|(index, unit)| match unit.as_slice() {
            [only] => (sources[*only].clone(), objects[*only].clone()),
            _ => {
                let file = objects_dir.join(format!("unit{index}.cpp"));
                let text: String = unit
                    .iter()
                    .map(|&source| format!("#include \"{}\"\n", sources[source].display()))
                    .collect();
                write_if_changed(&file, &text);
                (file, objects_dir.join(format!("unit{index}.o")))
            }
        })
        .collect();

    let mut built = Vec::new();
    let mut retry = Vec::new();
    let mut failures = Vec::new();
    let results = compile_all(command, &tasks, jobs);
    for ((unit, (_, object)), result) in units.iter().zip(&tasks).zip(results) {
        match result {
            Ok(()) => built.push(object.clone()),
            Err(report) if unit.len() > 1 => {
                // Shown by `cargo build -vv`; the sources' own errors, if any, follow.
                eprintln!("{report}");
                retry.extend(unit.iter().copied());
            }
            Err(report) => failures.push(report),
        }
    }
    if !retry.is_empty() {
        println!(
            "cargo:warning=engine sources did not compile together; compiling them one by one \
             (`cargo build -vv` shows why)"
        );
        let tasks: Vec<(PathBuf, PathBuf)> = retry
            .iter()
            .map(|&source| (sources[source].clone(), objects[source].clone()))
            .collect();
        for ((_, object), result) in tasks.iter().zip(compile_all(command, &tasks, jobs)) {
            match result {
                Ok(()) => built.push(object.clone()),
                Err(report) => failures.push(report),
            }
        }
    }

    if !failures.is_empty() {
        for report in &failures {
            eprintln!("{report}");
        }
        fail(&format!(
            "{} engine source(s) did not compile with `{}`; a C++20 compiler is required \
             (g++ 10 or later, clang 12 or later; set CXX to choose one)",
            failures.len(),
            command[0]
        ));
    }
    built
}

/// Deals the sources out to `count` units, heaviest first, each to the
/// lightest unit so far; every unit lists its sources in path order.
fn plan_units(sources: &[PathBuf], count: usize) -> Vec<Vec<usize>> {
    let weight = |source: &PathBuf| {
        fs::metadata(source).map_or(0, |metadata| metadata.len()) + SOURCE_WEIGHT
    };
    let mut order: Vec<(u64, usize)> = sources
        .iter()
        .enumerate()
        .map(|(index, source)| (weight(source), index))
        .collect();
    order.sort_by(|a, b| b.0.cmp(&a.0).then(a.1.cmp(&b.1)));
    let mut units: Vec<(u64, Vec<usize>)> =
        vec![(0, Vec::new()); count.clamp(1, sources.len().max(1))];
    for (weight, index) in order {
        let lightest = units
            .iter_mut()
            .min_by_key(|(load, _)| *load)
            .expect("at least one unit");
        lightest.0 += weight;
        lightest.1.push(index);
    }
    units
        .into_iter()
        .map(|(_, mut unit)| {
            unit.sort_unstable();
            unit
        })
        .filter(|unit| !unit.is_empty())
        .collect()
}

/// Leaves an unchanged file alone, so that its timestamp does not change.
fn write_if_changed(path: &Path, text: &str) {
    if fs::read_to_string(path).is_ok_and(|old| old == text) {
        return;
    }
    fs::write(path, text)
        .unwrap_or_else(|error| fail(&format!("cannot write {}: {error}", path.display())));
}

/// Compiles each (source, object) pair, `jobs` at a time; the results are in
/// the order of `tasks`.
fn compile_all(
    command: &[String],
    tasks: &[(PathBuf, PathBuf)],
    jobs: usize,
) -> Vec<Result<(), String>> {
    let next = AtomicUsize::new(0);
    let results = Mutex::new(vec![Ok(()); tasks.len()]);
    thread::scope(|scope| {
        for _ in 0..jobs.clamp(1, tasks.len().max(1)) {
            scope.spawn(|| loop {
                let index = next.fetch_add(1, Ordering::Relaxed);
                let Some((source, object)) = tasks.get(index) else {
                    break;
                };
                let result = compile(command, source, object);
                results.lock().unwrap()[index] = result;
            });
        }
    });
    results.into_inner().unwrap()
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
