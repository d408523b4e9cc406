//! Derives all ten macros on a few types and prints what the generated code
//! does.

use std::path::PathBuf;

use clap::builder::EnumValueParser;
use clap::{Arg, Command};
use talvex_common::frontend::PartialClone;
use talvex_proc_macros::{
    deserialize_default_on_error, ConfigDisplay, CustomValueEnum, EnumAll, EnumDisplay,
    EnumFromStr, FakeDecode, FakeEncode, MatchEachVariantMacro,
};

#[derive(Clone, Copy, Debug, PartialEq, EnumDisplay, EnumFromStr, EnumAll, CustomValueEnum)]
enum Mode {
    Fast,
    SlowAndSteady,
    #[value_enum(skip)]
    Internal,
}

#[derive(MatchEachVariantMacro)]
enum Sample {
    Small(u16),
    Medium(u32),
    Large(u64),
}

impl Sample {
    // The arm is the same for every variant, so for `Large` it converts a
    // `u64` into itself.
    #[allow(clippy::useless_conversion)]
    fn widened(&self) -> u64 {
        match_each_variant!(*self, n => u64::from(n))
    }

    fn doubled(&self) -> Self {
        match_each_variant!(*self, n => :variant(n * 2))
    }
}

#[derive(ConfigDisplay)]
struct Network {
    port: u16,
    #[cfg_display(debug_fmt)]
    host: String,
}

#[derive(ConfigDisplay)]
struct Config {
    name: String,
    #[cfg_display(path)]
    data_dir: PathBuf,
    #[cfg_display(indent_nested)]
    network: Network,
    threads: Option<u32>,
    #[cfg_display(skip)]
    #[allow(dead_code)]
    secret: String,
}

#[derive(Debug, PartialClone)]
struct Session {
    user: String,
    #[partial_clone(default)]
    cache: Vec<u8>,
}

/// A handle that has no place in an encoded value.
#[derive(Debug, Default, PartialEq, FakeEncode, FakeDecode)]
struct Handle(Option<u32>);

#[derive(Debug, PartialEq, bincode::Encode, bincode::Decode)]
struct Message {
    id: u32,
    handle: Handle,
}

#[deserialize_default_on_error]
#[derive(Debug, serde::Deserialize)]
#[serde(default)]
struct Limits {
    retries: u32,
    label: String,
}

impl Default for Limits {
    fn default() -> Self {
        Limits {
            retries: 3,
            label: "standard".into(),
        }
    }
}

/// Prints logged errors, so the fallback of `deserialize_default_on_error` shows.
struct PrintLogger;

impl log::Log for PrintLogger {
    fn enabled(&self, _: &log::Metadata) -> bool {
        true
    }
    fn log(&self, record: &log::Record) {
        println!("  log {}: {}", record.level(), record.args());
    }
    fn flush(&self) {}
}

fn main() {
    println!("EnumDisplay, EnumFromStr, EnumAll:");
    for mode in Mode::ALL {
        println!("  {:<14} to_str = {:?}", mode.to_string(), mode.to_str());
    }
    println!(
        "  \"slowandsteady\".parse() = {:?}",
        "slowandsteady".parse::<Mode>()
    );
    println!("  \"warp\".parse() = {:?}", "warp".parse::<Mode>());

    println!("CustomValueEnum with clap:");
    let command = Command::new("demo").arg(
        Arg::new("mode")
            .long("mode")
            .value_parser(EnumValueParser::<Mode>::new()),
    );
    for value in ["SlowAndSteady", "Internal"] {
        match command
            .clone()
            .try_get_matches_from(["demo", "--mode", value])
        {
            Ok(matches) => println!("  --mode {value} -> {:?}", matches.get_one::<Mode>("mode")),
            Err(error) => println!("  --mode {value} -> rejected: {}", error.kind()),
        }
    }

    println!("MatchEachVariantMacro:");
    for sample in [Sample::Small(5), Sample::Medium(10), Sample::Large(15)] {
        println!(
            "  widened = {}, doubled widened = {}",
            sample.widened(),
            sample.doubled().widened()
        );
    }

    let config = Config {
        name: "edge".into(),
        data_dir: PathBuf::from("/var/lib/edge"),
        network: Network {
            port: 8080,
            host: "localhost".into(),
        },
        threads: None,
        secret: "hidden".into(),
    };
    println!("ConfigDisplay:\nconfig: {config}");

    let session = Session {
        user: "ada".into(),
        cache: vec![1, 2, 3],
    };
    let copy = session.partial_clone();
    println!(
        "PartialClone:\n  {session:?} -> {copy:?} (cache of {} bytes left behind)",
        session.cache.len()
    );

    let message = Message {
        id: 7,
        handle: Handle(Some(42)),
    };
    let bytes = bincode::encode_to_vec(&message, bincode::config::standard()).unwrap();
    let (decoded, _): (Message, usize) =
        bincode::decode_from_slice(&bytes, bincode::config::standard()).unwrap();
    println!("FakeEncode, FakeDecode:\n  {message:?} -> {bytes:?} -> {decoded:?}");

    log::set_logger(&PrintLogger).unwrap();
    log::set_max_level(log::LevelFilter::Error);
    println!("deserialize_default_on_error:");
    let limits: Limits = serde_json::from_str(r#"{"retries": "many", "label": "custom"}"#).unwrap();
    println!("  {limits:?}");
}
