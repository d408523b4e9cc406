//! Builds the engine: compiles its C++ library into a static archive that
//! the crates depending on this one link, and exports its headers to their
//! build scripts (`DEP_TALVEX_ENGINE_0_1_INCLUDE`), for C++ of their own that
//! calls into it. Which files are which is `files.txt`'s, the list that
//! every build of the engine reads.
//!
//! The `cc` crate compiles the C++ sources into a static library and tells
//! cargo how to link it, so the compiler, its flags, the archiver and the C++
//! runtime follow the conventions of every other native dependency: `CXX`,
//! `CXX_<target>`, `HOST_CXX`, `CXXFLAGS` (and its `_<target>` and `HOST_`
//! forms), `CXXSTDLIB`, `AR`, `CRATE_CC_NO_DEFAULTS`, the target's deployment
//! version on macOS, MSVC and clang-cl on Windows.
//!
//! The rest is this build's own, chosen for what users wait for: the clean
//! build of an application that uses the macros, where the engine competes
//! with the application's other crates for cargo's jobs. Each choice, and the
//! finding of bench/FINDINGS.md that measured it:
//!
//! - all sources as one unit, on the build script's own job (B1, B3);
//! - the level follows cargo's `OPT_LEVEL`, raised only when asked (O1);
//! - GCC at the default level: `g`, inlining functions called once (B3);
//! - GCC at the default level leaves out `GCC_PASSES_LEFT_OUT` (B4);
//! - Clang and clang-cl at the default level: `z`, no strict aliasing (B4, B5);
//! - MSVC at the default level, having no `g`: 1 (B4);
//! - at the default level, the `UNOPTIMISED` sources last, unoptimised (B4);
//! - no debug information (B8).
//!
//! And a check of what holds the engine's version line (its links value and
//! `VERSION_HEADER`), which two majors in one graph rely on.

use std::env;
use std::fs;
use std::path::{Path, PathBuf};
use std::process;

/// The list of the engine's files, which every build of the engine reads.
const FILE_LIST: &str = "files.txt";

/// The engine's files, in the order of the list: the library's sources and
/// headers.
struct EngineFiles {
    library_sources: Vec<PathBuf>,
    library_headers: Vec<PathBuf>,
}

/// The sources whose own code is a small share of any expansion, by their
/// paths under the engine (a directory's end in `/`): the generators, which
/// run once per invocation and leave the work to the parser and the
/// emitter, the grammar below an item's outline, and the builders of errors,
/// generics and attribute options. Every compiler leaves them unoptimised
/// at the default level (bench/FINDINGS.md, B4).
const UNOPTIMISED: [&str; 11] = [
    "config/",
    "encode/",
    "enums/",
    "partialclone/",
    "serialization/",
    "model/errors.cpp",
    "model/generics.cpp",
    "model/nested.cpp",
    "model/parse_expressions.cpp",
    "model/parse_types.cpp",
    "model/source_text.cpp",
];

/// The pragmas between which a compiler leaves the functions defined there
/// unoptimised.
#[derive(Clone, Copy)]
struct OptimiserOff {
    off: &'static str,
    on: &'static str,
}

const CLANG_OPTIMISER_OFF: OptimiserOff = OptimiserOff {
    off: "#pragma clang optimize off",
    on: "#pragma clang optimize on",
};

/// GCC's manual calls its optimize pragma a tool for debugging, not for
/// production code: here it does no more than set the level of whole
/// sources, read after all the others, and every test of the crates runs
/// against that unit.
const GCC_OPTIMISER_OFF: OptimiserOff = OptimiserOff {
    off: "#pragma GCC push_options\n#pragma GCC optimize (\"O0\")",
    on: "#pragma GCC pop_options",
};

const MSVC_OPTIMISER_OFF: OptimiserOff = OptimiserOff {
    off: "#pragma optimize(\"\", off)",
    on: "#pragma optimize(\"\", on)",
};

/// The passes of GCC's level `g` that the engine's compile leaves out at the
/// default level: each cost the compile more than it gained expansions
/// (bench/FINDINGS.md, B4).
const GCC_PASSES_LEFT_OUT: [&str; 4] = [
    "-fno-forward-propagate",
    "-fno-guess-branch-probability",
    "-fno-cprop-registers",
    "-fno-tree-ccp",
];

fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    let engine = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("set by cargo"));
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("set by cargo"));
    check_version_line(&engine);
    let files = engine_files(&engine);
    compile(&engine, &files.library_sources, &out_dir, "talvex_engine");
    let include = out_dir.join("include");
    export(&engine, &files.library_headers, &include);
    // Dependents' DEP_TALVEX_ENGINE_<line>_INCLUDE and _ROOT.
    println!("cargo:include={}", include.display());
    println!("cargo:root={}", out_dir.display());
}

/// The header that gives the version line to the C entry's names and the
/// C++ namespace.
const VERSION_HEADER: &str = "host/talvex_version.h";

/// Stops a build whose version line, in the package's links value or in
/// `VERSION_HEADER`, is not its version's: a release whose version was
/// changed by hand rather than by scripts/bump-version, which two majors in
/// one program would otherwise find out by sharing symbols.
fn check_version_line(engine: &Path) {
    let version = env::var("CARGO_PKG_VERSION").expect("set by cargo");
    let line = version_line(&version);
    let links = env::var("CARGO_MANIFEST_LINKS").unwrap_or_default();
    if links != format!("talvex_engine_{line}") {
        fail(&format!(
            "the package's links value is `{links}`, not `talvex_engine_{line}` as version \
             {version} asks; scripts/bump-version sets the version everywhere"
        ));
    }
    let header = engine.join(VERSION_HEADER);
    println!("cargo:rerun-if-changed={}", header.display());
    let text = fs::read_to_string(&header).unwrap_or_else(|error| fail(&error));
    let defines = [
        format!("#define TALVEX_VERSION_NAMESPACE v{line}"),
        format!("#define talvex_engine_expand talvex_engine_{line}_expand"),
        format!("#define talvex_engine_release talvex_engine_{line}_release"),
    ];
    for define in defines {
        if !text.lines().any(|header_line| header_line.trim() == define) {
            fail(&format!(
                "{VERSION_HEADER} lacks `{define}`, which version {version} asks; \
                 scripts/bump-version sets the version everywhere"
            ));
        }
    }
}

/// The part of a version that the versions cargo takes for compatible with
/// it share: `0_1` for 0.1.x, `2` for 2.x, `0_0_3` for 0.0.3.
fn version_line(version: &str) -> String {
    let release = version.split(['-', '+']).next().unwrap_or(version);
    match release.split('.').collect::<Vec<_>>().as_slice() {
        ["0", "0", patch] => format!("0_0_{patch}"),
        ["0", minor, _] => format!("0_{minor}"),
        [major, ..] => (*major).to_string(),
        [] => unreachable!("split yields at least one part"),
    }
}

/// Reads the file list and asks cargo to rerun the build when the list or
/// one of the files it names changes.
fn engine_files(engine: &Path) -> EngineFiles {
    let list = engine.join(FILE_LIST);
    println!("cargo:rerun-if-changed={}", list.display());
    let text = fs::read_to_string(&list).unwrap_or_else(|error| fail(&error));
    let mut files = EngineFiles {
        library_sources: Vec::new(),
        library_headers: Vec::new(),
    };
    for line in text.lines().map(str::trim) {
        if line.is_empty() || line.starts_with('#') {
            continue;
        }
        let Some((part, relative)) = line.split_once(' ') else {
            fail(&format!("{FILE_LIST}: not a part and a path: {line}"));
        };
        let path = engine.join(relative.trim());
        println!("cargo:rerun-if-changed={}", path.display());
        let is_source = path.extension().is_some_and(|ext| ext == "cpp");
        match (part, is_source) {
            ("library", true) => files.library_sources.push(path),
            ("library", false) => files.library_headers.push(path),
            _ => fail(&format!("{FILE_LIST}: unknown part {part}")),
        }
    }
    files
}

/// Copies `files` to `include`, by their paths under the engine, which are
/// the paths the engine's own sources include them by.
fn export(engine: &Path, files: &[PathBuf], include: &Path) {
    for file in files {
        let copy = include.join(file.strip_prefix(engine).expect("a file of the engine"));
        fs::create_dir_all(copy.parent().expect("a file in a directory"))
            .unwrap_or_else(|error| fail(&error));
        let text = fs::read(file).unwrap_or_else(|error| fail(&error));
        write_if_changed(&copy, &text);
    }
}

/// Compiles `sources` into the static library `name` and links it into the
/// crate being built, with the C++ runtime it needs.
fn compile(engine: &Path, sources: &[PathBuf], out_dir: &Path, name: &str) {
    let (build, optimiser_off) = engine_build(engine);
    let unit = write_unit(engine, sources, out_dir, optimiser_off);
    let objects = match compile_one(&build, &unit) {
        Ok(object) => vec![object],
        // Two sources can clash once they share a unit (helpers of one name
        // in their anonymous namespaces, say), so a failed unit is no proof
        // of a real error: the sources are compiled again one by one, and
        // only a failure then stops the build.
        Err(_) => {
            println!(
                "cargo:warning=the engine's sources did not compile together; \
                 compiling them one by one"
            );
            sources
                .iter()
                .map(|source| compile_one(&build, source).unwrap_or_else(|error| fail(&error)))
                .collect()
        }
    };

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

/// The build of the engine's unit, and the pragmas that leave the
/// `UNOPTIMISED` sources so: the compiler's, at the default level only.
fn engine_build(engine: &Path) -> (cc::Build, Option<OptimiserOff>) {
    let mut build = cc::Build::new();
    build
        .cpp(true)
        .std("c++20")
        .debug(false)
        .include(engine)
        .define("NDEBUG", None);
    let compiler = build.get_compiler();
    let level = Optimisation::asked(env::var("OPT_LEVEL").ok().as_deref());
    if compiler.is_like_msvc() {
        // No level `g` or `s` there. C++ exceptions, which the engine
        // reports its failures with, and sources read as UTF-8 whatever the
        // system's code page.
        let msvc_level = if level == Optimisation::Fast { 2 } else { 1 };
        build.opt_level(msvc_level).flag("-EHsc").flag("-utf-8");
        if level == Optimisation::Default && compiler.is_like_clang_cl() {
            // clang-cl reads `/O1` as Clang's `-Os`: `-Oz`, as for Clang.
            build.flag("-clang:-Oz");
        }
    } else {
        if level == Optimisation::Default && compiler.is_like_clang() {
            // Clang reads `g` as 1, whose inlining costs it most of its
            // compile: `z` is its cheapest optimising level. Its alias
            // analysis by types buys the engine nothing but compile time
            // (B4).
            build.opt_level_str("z").flag("-fno-strict-aliasing");
        } else {
            build.opt_level_str(level.gnu_level());
        }
        build.flag("-Wpedantic");
        if level == Optimisation::Default && compiler.is_like_gnu() {
            // GCC's level `g` leaves out the inlining of functions called
            // once, which here costs the compile nothing and makes
            // expansions cheaper (B3); the passes it keeps that cost the
            // compile more than they gain expansions are left out (B4).
            build
                .flag("-finline-functions-called-once")
                .flags(GCC_PASSES_LEFT_OUT);
        }
        if !env::var("CARGO_CFG_TARGET_OS").is_ok_and(|os| os == "windows") {
            // Nothing of the engine is called from outside the crate but its
            // C entry, so nothing else need be exported from the library the
            // crate becomes.
            build.flag("-fvisibility=hidden");
        }
    }
    let optimiser_off = (level == Optimisation::Default).then(|| optimiser_off(&compiler));
    (build, optimiser_off)
}

/// The pragmas of the compiler's family; clang-cl reads Clang's.
fn optimiser_off(compiler: &cc::Tool) -> OptimiserOff {
    if compiler.is_like_clang() || compiler.is_like_clang_cl() {
        CLANG_OPTIMISER_OFF
    } else if compiler.is_like_msvc() {
        MSVC_OPTIMISER_OFF
    } else {
        GCC_OPTIMISER_OFF
    }
}

/// How the engine is optimised, from cargo's `OPT_LEVEL` for this package.
#[derive(Clone, Copy, PartialEq, Eq, Debug)]
enum Optimisation {
    /// Level 0, cargo's own for proc macros and what they depend on, where
    /// the compile is what a clean build waits for.
    Default,
    Basic,
    Fast,
    Small,
}

impl Optimisation {
    /// A level cargo does not give (or none, outside cargo) is the default.
    fn asked(opt_level: Option<&str>) -> Optimisation {
        match opt_level {
            Some("1") => Optimisation::Basic,
            Some("2" | "3") => Optimisation::Fast,
            Some("s" | "z") => Optimisation::Small,
            _ => Optimisation::Default,
        }
    }

    fn gnu_level(self) -> &'static str {
        match self {
            Optimisation::Default => "g",
            Optimisation::Basic => "1",
            Optimisation::Fast => "2",
            Optimisation::Small => "s",
        }
    }
}

/// Writes the file that includes every source, by its path under the
/// engine's include directory, which is the same on every platform and holds
/// no characters to escape. With `optimiser_off`, the `UNOPTIMISED` sources
/// come last, between its pragmas: after the others, so that the headers
/// they share, and the inline functions those define, are read first, and
/// optimised.
fn write_unit(
    engine: &Path,
    sources: &[PathBuf],
    out_dir: &Path,
    optimiser_off: Option<OptimiserOff>,
) -> PathBuf {
    let include = |path: &String| format!("#include \"{path}\"\n");
    let (cold, hot): (Vec<String>, Vec<String>) = sources
        .iter()
        .map(|source| include_path(engine, source))
        .partition(|path| optimiser_off.is_some() && is_unoptimised(path));
    let mut text: String = hot.iter().map(include).collect();
    if let Some(pragmas) = optimiser_off.filter(|_| !cold.is_empty()) {
        text.push_str(pragmas.off);
        text.push('\n');
        text.extend(cold.iter().map(include));
        text.push_str(pragmas.on);
        text.push('\n');
    }
    let unit = out_dir.join("talvex_engine.cpp");
    write_if_changed(&unit, text);
    unit
}

/// Whether the source at `path` (under the engine) is one of `UNOPTIMISED`.
fn is_unoptimised(path: &str) -> bool {
    UNOPTIMISED.iter().any(|entry| {
        if entry.ends_with('/') {
            path.starts_with(entry)
        } else {
            path == *entry
        }
    })
}

/// The path of one of the engine's files under its include directory, with
/// `/` between its parts on every platform.
fn include_path(engine: &Path, file: &Path) -> String {
    let relative = file.strip_prefix(engine).expect("a file of the engine");
    let parts: Vec<_> = relative.iter().map(|part| part.to_string_lossy()).collect();
    parts.join("/")
}

/// Leaves an unchanged file alone, so that its timestamp does not change.
fn write_if_changed(path: &Path, text: impl AsRef<[u8]>) {
    let text = text.as_ref();
    if fs::read(path).is_ok_and(|old| old == text) {
        return;
    }
    fs::write(path, text).unwrap_or_else(|error| fail(&error));
}

fn fail(error: &dyn std::fmt::Display) -> ! {
    eprintln!(
        "failed to compile the C++ engine: {error}\n\
         The compiler's own messages are above. The engine is C++20; GCC 11 and Clang 13, \
         with libstdc++ or libc++, are the oldest checked. CXX (or CXX_<target>, HOST_CXX) \
         chooses the compiler and CXXFLAGS adds flags."
    );
    process::exit(1)
}
