//! Builds the engine: compiles its C++ library into a static archive that
//! the crates depending on this one link, and exports its headers to their
//! build scripts (`DEP_TALVEX_ENGINE_INCLUDE`), for C++ of their own that
//! calls into it.
//!
//! The `cc` crate compiles the C++ sources into a static library and tells
//! cargo how to link it, so the compiler, its flags, the archiver, the C++
//! runtime and cargo's jobserver follow the conventions of every other native
//! dependency: `CXX`, `CXX_<target>`, `HOST_CXX`, `CXXFLAGS` (and its
//! `_<target>` and `HOST_` forms), `CXXSTDLIB`, `AR`, `CRATE_CC_NO_DEFAULTS`,
//! the target's deployment version on macOS, MSVC and clang-cl on Windows.
//!
//! The rest is this build's own, each measured in the instructions GCC
//! executes for the engine (cachegrind; `bench/engine_compile_time`):
//!
//! - Sources are compiled as a few translation units, each a generated file
//!   that includes several of them. They share most of their headers and
//!   templates, which every unit parses and instantiates anew: one object per
//!   source costs three times the work of two units (52.6 G instructions
//!   against 17.5 G), and every unit beyond one about 1.5 G more. So there are
//!   as many units as cargo runs jobs, and no more than four.
//! - The optimisation level is fixed at 1, not cargo's `OPT_LEVEL`, which is
//!   0 for proc macros in dev and release builds alike, while the user pays
//!   the expansion speed on every rebuild of their crate. At level 0 the
//!   engine compiles with 27% fewer instructions but expands with 6.8 times
//!   as many; level 2 compiles with 45% more for expansions 11% cheaper; `s`
//!   is dearer than 1 on both counts.
//! - No debug information, which would make the engine's compile a third
//!   dearer for the engine's developers alone; they have the CMake build.
//! - cargo's jobserver is used directly rather than through cc's `parallel`
//!   feature, which makes cc depend on the jobserver crate and so puts it and
//!   libc before cc, in series, on the critical path of a clean build: as a
//!   build-dependency of its own, the jobserver crate builds beside cc.

use std::env;
use std::fs;
use std::path::{Path, PathBuf};
use std::process;
use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::mpsc::{self, RecvTimeoutError};
use std::sync::Mutex;
use std::thread;
use std::time::Duration;

/// Directories of the package that hold no library sources: the Rust entry,
/// and what only the CMake build and talvex-expand's package use.
const NOT_LIBRARY: [&str; 5] = ["src", "tests", "tools", "bench", "fuzz"];

/// The most translation units the sources are compiled as.
const MAX_UNITS: usize = 4;

fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    let engine = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("set by cargo"));
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("set by cargo"));
    let (sources, headers) = library_files(&engine);
    compile(&engine, &sources, &out_dir, "talvex_engine");
    export_headers(&engine, &headers, &out_dir.join("include"));
    println!("cargo:root={}", out_dir.display());
}

/// The library's sources and headers, each in path order. Asks cargo to
/// rerun the build when one of them or the set of files in their
/// directories changes.
fn library_files(engine: &Path) -> (Vec<PathBuf>, Vec<PathBuf>) {
    let mut sources = Vec::new();
    let mut headers = Vec::new();
    for entry in read_dir(engine) {
        let is_library_dir = entry.is_dir()
            && entry
                .file_name()
                .and_then(|name| name.to_str())
                .is_some_and(|name| !NOT_LIBRARY.contains(&name));
        if is_library_dir {
            files_in(&entry, &mut sources, &mut headers);
        }
    }
    sources.sort();
    headers.sort();
    (sources, headers)
}

/// Adds the `.cpp` files and the headers under `dir`, each watched by cargo.
fn files_in(dir: &Path, sources: &mut Vec<PathBuf>, headers: &mut Vec<PathBuf>) {
    let mut pending = vec![dir.to_path_buf()];
    while let Some(dir) = pending.pop() {
        // A directory is watched as a whole, which catches files added to it.
        println!("cargo:rerun-if-changed={}", dir.display());
        for path in read_dir(&dir) {
            if path.is_dir() {
                pending.push(path);
                continue;
            }
            let list = match path.extension().and_then(|ext| ext.to_str()) {
                Some("cpp") => &mut *sources,
                Some("h" | "hpp") => &mut *headers,
                _ => continue,
            };
            println!("cargo:rerun-if-changed={}", path.display());
            list.push(path);
        }
    }
}

/// Copies the headers to `include`, by their paths under the engine, which
/// are the paths the engine's own sources include them by; tells dependents
/// where they are.
fn export_headers(engine: &Path, headers: &[PathBuf], include: &Path) {
    for header in headers {
        let relative = header.strip_prefix(engine).expect("a header of the engine");
        let copy = include.join(relative);
        fs::create_dir_all(copy.parent().expect("a file in a directory"))
            .unwrap_or_else(|error| fail(&error));
        let text = fs::read(header).unwrap_or_else(|error| fail(&error));
        write_if_changed(&copy, &text);
    }
    println!("cargo:include={}", include.display());
}

/// Compiles `sources` into the static library `name` and links it into the
/// crate being built, with the C++ runtime it needs.
fn compile(engine: &Path, sources: &[PathBuf], out_dir: &Path, name: &str) {
    // SAFETY: the descriptors or semaphore that cargo names in the
    // environment are inherited by this process and still open: nothing of
    // this process has closed or replaced them, and no file it opened is
    // open now.
    let jobserver = unsafe { jobserver::Client::from_env() };
    let build = engine_build(engine);
    let units = deal_units(sources, unit_count());
    let unit_files = write_units(engine, &units, &out_dir.join("units"));

    let mut objects = Vec::new();
    let mut one_by_one = Vec::new();
    for (unit, result) in units
        .iter()
        .zip(run_jobs(jobserver.as_ref(), &unit_files, |file| {
            compile_one(&build, file)
        }))
    {
        match result {
            Ok(object) => objects.push(object),
            // Two sources can clash once they share a unit (helpers of one
            // name in their anonymous namespaces, say), so a failed unit is
            // no proof of a real error: its sources are compiled again one
            // by one, and only a failure then stops the build.
            Err(_) if unit.len() > 1 => one_by_one.extend(unit.iter().copied().cloned()),
            Err(error) => fail(&error),
        }
    }
    if !one_by_one.is_empty() {
        println!(
            "cargo:warning=some of the engine's sources did not compile together; \
             compiling them one by one"
        );
        for result in run_jobs(jobserver.as_ref(), &one_by_one, |source| {
            compile_one(&build, source)
        }) {
            objects.push(result.unwrap_or_else(|error| fail(&error)));
        }
    }

    // With no sources of its own, the build only archives the objects and
    // prints the lines that link the archive and the C++ runtime.
    build
        .clone()
        .objects(&objects)
        .try_compile(name)
        .unwrap_or_else(|error| fail(&error));
}

fn compile_one(build: &cc::Build, source: &Path) -> Result<PathBuf, cc::Error> {
    let mut objects = build.clone().file(source).try_compile_intermediates()?;
    Ok(objects.pop().expect("one object for one source"))
}

/// Runs `job` on every task, as many at once as cargo's jobserver allows:
/// one on this build script's own job, and one more for each token cargo
/// hands out while tasks are left (only the first without a jobserver). The
/// results are in the order of the tasks.
fn run_jobs<T: Sync, R: Send>(
    jobserver: Option<&jobserver::Client>,
    tasks: &[T],
    job: impl Fn(&T) -> R + Sync,
) -> Vec<R> {
    let next = AtomicUsize::new(0);
    let results = Mutex::new((0..tasks.len()).map(|_| None).collect::<Vec<_>>());
    let work = || loop {
        let index = next.fetch_add(1, Ordering::Relaxed);
        let Some(task) = tasks.get(index) else { break };
        let result = job(task);
        results.lock().expect("no job panics")[index] = Some(result);
    };
    let tasks_left = || next.load(Ordering::Relaxed) < tasks.len();
    thread::scope(|scope| {
        scope.spawn(work);
        let Some(client) = jobserver else { return };
        // Tokens come through a helper thread, which stops asking once every
        // task has started: a token waited for in vain would keep this build
        // script, and all that depends on it, waiting on another job.
        let (sender, tokens) = mpsc::channel();
        let Ok(helper) = client
            .clone()
            .into_helper_thread(move |token| drop(sender.send(token)))
        else {
            return;
        };
        for _ in 1..tasks.len() {
            helper.request_token();
        }
        while tasks_left() {
            match tokens.recv_timeout(Duration::from_millis(10)) {
                Ok(token) => {
                    let token = token.unwrap_or_else(|error| fail(&error));
                    scope.spawn(move || {
                        work();
                        drop(token);
                    });
                }
                Err(RecvTimeoutError::Timeout) => {}
                Err(RecvTimeoutError::Disconnected) => break,
            }
        }
    });
    let results = results.into_inner().expect("no job panics");
    results
        .into_iter()
        .map(|result| result.expect("every task run"))
        .collect()
}

fn engine_build(engine: &Path) -> cc::Build {
    let mut build = cc::Build::new();
    build
        .cpp(true)
        .std("c++20")
        .opt_level(1)
        .debug(false)
        .include(engine)
        .define("NDEBUG", None);
    let compiler = build.get_compiler();
    if compiler.is_like_msvc() {
        // C++ exceptions, which the engine reports its failures with, and
        // sources read as UTF-8 whatever the system's code page.
        build.flag("-EHsc").flag("-utf-8");
    } else {
        build.flag("-Wpedantic");
        if !env::var("CARGO_CFG_TARGET_OS").is_ok_and(|os| os == "windows") {
            // Nothing of the engine is called from outside the crate but its
            // C entry, so nothing else need be exported from the library the
            // crate becomes.
            build.flag("-fvisibility=hidden");
        }
    }
    build
}

/// As many units as cargo runs jobs, up to `MAX_UNITS`.
fn unit_count() -> usize {
    env::var("NUM_JOBS")
        .ok()
        .and_then(|jobs| jobs.parse().ok())
        .unwrap_or(1)
        .clamp(1, MAX_UNITS)
}

/// Deals the sources out to `count` units, heaviest first, each to the
/// lightest unit so far; each unit lists its sources in path order.
fn deal_units(sources: &[PathBuf], count: usize) -> Vec<Vec<&PathBuf>> {
    let mut order: Vec<(usize, &PathBuf)> = sources
        .iter()
        .map(|source| (weight(source), source))
        .collect();
    order.sort_by(|a, b| b.0.cmp(&a.0).then_with(|| a.1.cmp(b.1)));
    let mut units: Vec<(usize, Vec<&PathBuf>)> = vec![(0, Vec::new()); count.min(sources.len())];
    for (weight, source) in order {
        let lightest = units
            .iter_mut()
            .min_by_key(|(load, _)| *load)
            .expect("at least one unit");
        lightest.0 += weight;
        lightest.1.push(source);
    }
    units
        .into_iter()
        .map(|(_, mut unit)| {
            unit.sort();
            unit
        })
        .collect()
}

/// Writes each unit as a file that includes its sources, and returns the
/// files to compile; a unit of one source is that source itself.
fn write_units(engine: &Path, units: &[Vec<&PathBuf>], dir: &Path) -> Vec<PathBuf> {
    fs::create_dir_all(dir).unwrap_or_else(|error| fail(&error));
    let mut files = Vec::new();
    for (index, unit) in units.iter().enumerate() {
        if let [only] = unit.as_slice() {
            files.push(only.to_path_buf());
            continue;
        }
        // Included by their path under the engine's include directory, which
        // is the same on every platform and holds no characters to escape.
        let text: String = unit
            .iter()
            .map(|source| {
                let relative = source.strip_prefix(engine).expect("a source of the engine");
                let parts: Vec<_> = relative.iter().map(|part| part.to_string_lossy()).collect();
                format!("#include \"{}\"\n", parts.join("/"))
            })
            .collect();
        let file = dir.join(format!("unit{index}.cpp"));
        write_if_changed(&file, &text);
        files.push(file);
    }
    files
}

/// A source's weight is its length in lines, which does not change with the
/// line endings of a checkout, plus a share for the instantiations every
/// source makes of the shared headers.
fn weight(source: &Path) -> usize {
    const SHARED_HEADERS: usize = 100;
    let text = fs::read(source).unwrap_or_default();
    text.iter().filter(|&&byte| byte == b'\n').count() + SHARED_HEADERS
}

/// Leaves an unchanged file alone, so that its timestamp does not change.
fn write_if_changed(path: &Path, text: impl AsRef<[u8]>) {
    let text = text.as_ref();
    if fs::read(path).is_ok_and(|old| old == text) {
        return;
    }
    fs::write(path, text).unwrap_or_else(|error| fail(&error));
}

fn read_dir(dir: &Path) -> Vec<PathBuf> {
    let entries = fs::read_dir(dir).unwrap_or_else(|error| fail(&error));
    entries
        .map(|entry| entry.unwrap_or_else(|error| fail(&error)).path())
        .collect()
}

fn fail(error: &dyn std::fmt::Display) -> ! {
    eprintln!(
        "failed to compile the C++ engine: {error}\n\
         The compiler's own messages are above. The engine is C++20; GCC 12 and Clang 14, \
         with libstdc++ or libc++, are known to build it. CXX (or CXX_<target>, HOST_CXX) \
         chooses the compiler and CXXFLAGS adds flags."
    );
    process::exit(1)
}
