"""Generates the crates of the compile-time benchmark.

Every job is one kind of work done over many items (1,000 enums of 20
variants, or 1,000 structs of 20 fields) by three kinds of crate:

- `talvex`: this library's macros;
- `floor`:  the same source with the floor macros, which read their input
            the way the bridge does and expand to nothing;
- peers:    the derive a user would pick instead for the same job.

The talvex and floor crates of a job are the same source byte for byte; only
the dependency named `talvex_proc_macros` differs.
"""

from dataclasses import dataclass, field
from pathlib import Path

HEADER = "#![allow(dead_code, unused_macros, non_camel_case_types, clippy::all)]\n"


@dataclass
class Crate:
    job: str
    kind: str  # "talvex", "floor" or "peer"
    label: str  # what is measured, as the report names it
    source: str
    deps: dict = field(default_factory=dict)

    @property
    def name(self) -> str:
        return f"bench_{self.job}_{self.label.lower().replace(' ', '_').replace('+', '_').replace(':', '_')}"


@dataclass
class Job:
    name: str
    title: str
    items: str
    crates: list


def variants(count: int, skip_every: int = 0, skip_attr: str = "") -> str:
    out = []
    for j in range(count):
        attr = f"{skip_attr} " if skip_every and j % skip_every == skip_every - 1 else ""
        out.append(f"    {attr}Variant{j},")
    return "\n".join(out)


def enums(count, variant_count, attrs, body=None, prelude="", skip_every=0, skip_attr=""):
    parts = [HEADER, prelude]
    for i in range(count):
        inner = body(i) if body else variants(variant_count, skip_every, skip_attr)
        parts.append(f"{attrs}\npub enum Generated{i} {{\n{inner}\n}}\n")
    return "\n".join(parts)


# Field kinds for the struct jobs: (type, talvex helper attribute per job).
STRUCT_FIELDS = [
    ("u32", {}),
    ("String", {"config": "#[cfg_display(debug_fmt)]"}),
    ("Option<u64>", {"partial": "#[partial_clone(default)]"}),
    ("Vec<u8>", {"config": "#[cfg_display(debug_fmt)]", "partial": "#[partial_clone(default)]"}),
    ("bool", {}),
]


def struct_fields(count: int, job_key: str | None) -> str:
    out = []
    for j in range(count):
        ty, attrs = STRUCT_FIELDS[j % len(STRUCT_FIELDS)]
        attr = attrs.get(job_key, "") if job_key else ""
        prefix = f"{attr} " if attr else ""
        out.append(f"    {prefix}pub field{j}: {ty},")
    return "\n".join(out)


def structs(count, field_count, attrs, job_key, prelude=""):
    parts = [HEADER, prelude]
    for i in range(count):
        parts.append(f"{attrs}\npub struct Generated{i} {{\n{struct_fields(field_count, job_key)}\n}}\n")
    return "\n".join(parts)


def jobs(
    enum_count: int = 1000,
    variant_count: int = 20,
    struct_count: int = 1000,
    field_count: int = 20,
    dispatch_count: int = 200,
    serde_count: int = 100,
):
    """The jobs. Two have fewer items, to keep one check under a minute: the
    dispatch job, whose peer spends some 40 ms on each enum, and the serde
    job, where checking the generated code costs some 6 ms per field."""
    clap = {"clap": '"4"'}
    clap_derive = {"clap": '{ version = "4", features = ["derive"] }'}
    strum = {"strum": '{ version = "0.28", features = ["derive"] }'}
    dispatch_payloads = "pub trait Get {\n    fn get(&self) -> u64;\n}\n" + "".join(
        f"pub struct Payload{k}(pub u64);\nimpl Get for Payload{k} {{\n    fn get(&self) -> u64 {{\n        self.0 + {k}\n    }}\n}}\n"
        for k in range(variant_count)
    )

    def newtype_variants(_i):
        return "\n".join(f"    Variant{j}(Payload{j})," for j in range(variant_count))

    def pair(job, attrs, deps=None, count=enum_count, **kw):
        source = enums(count, variant_count, attrs, **kw)
        return [
            Crate(job, "talvex", "talvex", source, dict(deps or {})),
            Crate(job, "floor", "floor", source, dict(deps or {})),
        ]

    def struct_pair(job, attrs, job_key, deps=None, prelude="", count=struct_count):
        source = structs(count, field_count, attrs, job_key, prelude)
        return [
            Crate(job, "talvex", "talvex", source, dict(deps or {})),
            Crate(job, "floor", "floor", source, dict(deps or {})),
        ]

    enum_items = f"{enum_count} enums x {variant_count} variants"
    struct_items = f"{struct_count} structs x {field_count} fields"
    serde = {"serde": '{ version = "1", features = ["derive"] }', "log": '"0.4"'}
    bincode = {"bincode": '"2"'}
    bincode_derive = {"bincode": '{ version = "2", features = ["derive"] }'}
    common = {"talvex_common": None}  # path dependency, filled in by the writer

    # CustomValueEnum calls the `to_str` of EnumDisplay; alone, it finds one
    # in a trait, so that its own time can be told from EnumDisplay's.
    to_str_stand_in = (
        "pub trait ToStr {\n    fn to_str(&self) -> &'static str {\n        \"\"\n    }\n}\n"
        "impl<T> ToStr for T {}\n"
    )

    return [
        Job("display", "EnumDisplay: variant names as text, Display", enum_items,
            pair("display", "#[derive(talvex_proc_macros::EnumDisplay)]")
            + [Crate("display", "peer", "strum Display",
                     enums(enum_count, variant_count, "#[derive(strum::Display)]"), strum)]),
        Job("from_str", "EnumFromStr: case-insensitive FromStr", enum_items,
            pair("from_str", "#[derive(talvex_proc_macros::EnumFromStr)]")
            + [Crate("from_str", "peer", "strum EnumString",
                     enums(enum_count, variant_count,
                           "#[derive(strum::EnumString)]\n#[strum(ascii_case_insensitive)]"), strum)]),
        Job("all", "EnumAll: every variant in a constant", enum_items,
            pair("all", "#[derive(talvex_proc_macros::EnumAll)]")
            + [Crate("all", "peer", "strum VariantArray",
                     enums(enum_count, variant_count, "#[derive(strum::VariantArray)]"), strum)]),
        Job("value_enum", "CustomValueEnum (+ EnumDisplay, whose to_str it calls): clap ValueEnum", enum_items,
            pair("value_enum",
                 "#[derive(Clone, talvex_proc_macros::EnumDisplay, talvex_proc_macros::CustomValueEnum)]",
                 clap, skip_every=variant_count, skip_attr="#[value_enum(skip)]")
            + [Crate("value_enum", "talvex", "talvex CustomValueEnum alone",
                     enums(enum_count, variant_count, "#[derive(Clone, talvex_proc_macros::CustomValueEnum)]",
                           prelude=to_str_stand_in, skip_every=variant_count, skip_attr="#[value_enum(skip)]"),
                     clap)]
            + [Crate("value_enum", "peer", "clap ValueEnum",
                     enums(enum_count, variant_count, "#[derive(Clone, clap::ValueEnum)]",
                           skip_every=variant_count, skip_attr="#[value(skip)]"), clap_derive)]),
        Job("dispatch", "MatchEachVariantMacro: one arm for every variant",
            f"{dispatch_count} enums x {variant_count} newtype variants",
            pair("dispatch", "#[derive(talvex_proc_macros::MatchEachVariantMacro)]", count=dispatch_count,
                 body=newtype_variants, prelude=dispatch_payloads)
            + [Crate("dispatch", "peer", "enum_dispatch",
                     enums(dispatch_count, variant_count, "#[enum_dispatch::enum_dispatch(Get)]",
                           body=newtype_variants,
                           prelude="#[enum_dispatch::enum_dispatch]\n" + dispatch_payloads),
                     {"enum_dispatch": '"0.3"'})]),
        Job("config_display", "ConfigDisplay: one line per field", struct_items,
            struct_pair("config_display", "#[derive(talvex_proc_macros::ConfigDisplay)]", "config")),
        Job("partial_clone", "PartialClone: field-wise copy (peer: the built-in Clone derive)", struct_items,
            struct_pair("partial_clone", "#[derive(talvex_proc_macros::PartialClone)]", "partial", common)
            + [Crate("partial_clone", "peer", "std Clone",
                     structs(struct_count, field_count, "#[derive(Clone)]", None), dict(common))]),
        Job("encode", "FakeEncode + FakeDecode (peer: bincode's real Encode + Decode derives)", struct_items,
            struct_pair("encode",
                        "#[derive(Default, talvex_proc_macros::FakeEncode, talvex_proc_macros::FakeDecode)]",
                        None, bincode)
            + [Crate("encode", "peer", "bincode Encode+Decode",
                     structs(struct_count, field_count, "#[derive(Default, bincode::Encode, bincode::Decode)]",
                             None), bincode_derive)]),
        Job("default_on_error", "deserialize_default_on_error (with serde's Deserialize derive in all)",
            f"{serde_count} structs x {field_count} fields",
            struct_pair("default_on_error", count=serde_count, job_key=None, deps=serde, attrs=
                        "#[talvex_proc_macros::deserialize_default_on_error]\n"
                        "#[derive(Default, serde::Deserialize)]\n#[serde(default)]")),
    ]


def with_before(job_list):
    """Gives every job a twin of its talvex crate, kind "before", which the
    writer points at the library of a baseline revision."""
    for job in job_list:
        twins = [
            Crate(c.job, "before", f"{c.label} before", c.source, dict(c.deps)) for c in job.crates if c.kind == "talvex"
        ]
        job.crates[1:1] = twins
    return job_list


# What a user writes to have the macros built optimised: everything built for
# the build (proc macros, what they depend on, build scripts) at opt-level 3.
OPTIMISED_PROFILE = "\n[profile.dev.build-override]\nopt-level = 3\n"


def write_crate(crate: Crate, root: Path, talvex: Path, floor: Path, before: Path = None,
                optimised: bool = False) -> Path:
    """Writes one crate; returns its directory. `talvex` and `floor` are the
    directories of the two macro crates, `before` the library of a baseline
    revision for the crates of kind "before"; `optimised` builds the macros and
    their dependencies at opt-level 3."""
    directory = root / crate.name
    (directory / "src").mkdir(parents=True, exist_ok=True)
    deps = []
    if crate.kind == "before":
        talvex = before
    if crate.kind in ("talvex", "before"):
        deps.append(f'talvex_proc_macros = {{ path = "{talvex}" }}')
    elif crate.kind == "floor":
        deps.append(f'talvex_proc_macros = {{ package = "talvex_bench_floor", path = "{floor}" }}')
    for name, requirement in sorted(crate.deps.items()):
        if name == "talvex_common":
            requirement = f'{{ path = "{talvex / "common"}" }}'
        deps.append(f"{name} = {requirement}")
    manifest = (
        "[package]\n"
        f'name = "{crate.name}"\n'
        'version = "0.0.0"\n'
        'edition = "2021"\n'
        "publish = false\n\n"
        "[dependencies]\n" + "\n".join(deps) + "\n\n"
        "# Generated; stands alone.\n"
        "[workspace]\n" + (OPTIMISED_PROFILE if optimised else "")
    )
    write_if_changed(directory / "Cargo.toml", manifest)
    write_if_changed(directory / "src" / "lib.rs", crate.source)
    return directory


def write_if_changed(path: Path, text: str) -> None:
    if not path.exists() or path.read_text() != text:
        path.write_text(text)


# The typical application of the clean-build benchmark: its dependencies, and
# what each addition brings and uses once.
APP_DEPS = {
    "serde": '{ version = "1", features = ["derive"] }',
    "serde_json": '"1"',
    "clap": '{ version = "4", features = ["derive"] }',
    "log": '"0.4"',
    "thiserror": '"2"',
}
# A native dependency that puts cc in the build graph: zlib, compiled from
# source by libz-sys's build script.
APP_NATIVE = {"libz-sys": '{ version = "1", features = ["static"] }'}
APP_NATIVE_USE = "    // SAFETY: zlibVersion returns a static string.\n    let _ = unsafe { libz_sys::zlibVersion() };\n"
APP_ADDITIONS = {
    "none": ("", ""),
    "talvex": (
        "talvex_proc_macros",
        "#[derive(Debug, Clone, Copy, talvex_proc_macros::EnumDisplay, talvex_proc_macros::EnumFromStr,\n"
        "         talvex_proc_macros::EnumAll)]\n"
        "enum Mode {\n    Fast,\n    Slow,\n}\n\n"
        "fn modes() -> String {\n"
        '    format!("{} {:?} {:?}", Mode::Fast, "slow".parse::<Mode>(), Mode::ALL)\n'
        "}\n",
    ),
    "strum": (
        "strum",
        "#[derive(Debug, Clone, Copy, strum::Display, strum::EnumString, strum::VariantArray)]\n"
        "enum Mode {\n    Fast,\n    Slow,\n}\n\n"
        "fn modes() -> String {\n"
        "    use strum::VariantArray;\n"
        '    format!("{} {:?} {:?}", Mode::Fast, "Slow".parse::<Mode>(), Mode::VARIANTS)\n'
        "}\n",
    ),
}
APP_MAIN = """use clap::Parser;
use serde::{Deserialize, Serialize};

#[derive(Parser, Debug)]
struct Args {
    #[arg(long, default_value = "x")]
    name: String,
}

#[derive(Serialize, Deserialize, Debug)]
struct Config {
    name: String,
    level: u32,
}

#[derive(thiserror::Error, Debug)]
enum AppError {
    #[error("bad config: {0}")]
    Bad(#[from] serde_json::Error),
}

ADDED
fn main() -> Result<(), AppError> {
    let args = Args::parse();
    let config: Config = serde_json::from_str(&format!("{{\\"name\\":\\"{}\\",\\"level\\":1}}", args.name))?;
    log::info!("{config:?}");
NATIVE    MODES    println!("{}", serde_json::to_string(&config)?);
    Ok(())
}
"""


def write_app(root: Path, name: str, addition: str, native: bool, talvex: Path = None) -> Path:
    """Writes the typical application with one addition ("none", "talvex" or
    "strum"; `talvex` is the library to add) and, if `native`, the native
    dependency; returns its directory."""
    directory = root / name
    (directory / "src").mkdir(parents=True, exist_ok=True)
    deps = dict(APP_DEPS)
    if native:
        deps.update(APP_NATIVE)
    crate, added = APP_ADDITIONS[addition]
    if addition == "talvex":
        deps[crate] = f'{{ path = "{talvex}" }}'
    elif addition == "strum":
        deps[crate] = '{ version = "0.27", features = ["derive"] }'
    manifest = (
        f'[package]\nname = "{name}"\nversion = "0.0.0"\nedition = "2021"\npublish = false\n\n'
        "[dependencies]\n" + "".join(f"{k} = {v}\n" for k, v in sorted(deps.items())) + "\n"
        "# Generated; stands alone.\n[workspace]\n"
    )
    main = (
        APP_MAIN.replace("ADDED\n", added + "\n" if added else "")
        .replace("NATIVE", APP_NATIVE_USE if native else "")
        .replace("MODES", '    println!("{}", modes());\n' if added else "")
    )
    write_if_changed(directory / "Cargo.toml", manifest)
    write_if_changed(directory / "src" / "main.rs", main)
    return directory
