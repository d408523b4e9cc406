//! deserialize_default_on_error compiled into real serde code, with a logger
//! that records what the fallbacks report.

use std::sync::{Mutex, Once};
use std::thread::{self, ThreadId};

use log::{Level, LevelFilter, Log, Metadata, Record};
use serde::Deserialize;
use talvex_proc_macros::deserialize_default_on_error;

/// Keeps every record with the thread that logged it: the tests run in
/// parallel, and each looks only at what its own deserialization logged.
struct RecordingLogger {
    records: Mutex<Vec<(ThreadId, Level, String)>>,
}

impl Log for RecordingLogger {
    fn enabled(&self, _: &Metadata) -> bool {
        true
    }

    fn log(&self, record: &Record) {
        let entry = (
            thread::current().id(),
            record.level(),
            record.args().to_string(),
        );
        self.records.lock().unwrap().push(entry);
    }

    fn flush(&self) {}
}

static LOGGER: RecordingLogger = RecordingLogger {
    records: Mutex::new(Vec::new()),
};

/// Runs `f` and returns the records it logged on this thread.
fn logged_by<T>(f: impl FnOnce() -> T) -> (T, Vec<(Level, String)>) {
    static INSTALL: Once = Once::new();
    INSTALL.call_once(|| {
        log::set_logger(&LOGGER).unwrap();
        log::set_max_level(LevelFilter::Trace);
    });
    let value = f();
    let me = thread::current().id();
    let mut records = LOGGER.records.lock().unwrap();
    let mine = records
        .iter()
        .filter(|(thread, ..)| *thread == me)
        .map(|(_, level, text)| (*level, text.clone()))
        .collect();
    records.retain(|(thread, ..)| *thread != me);
    (value, mine)
}

#[deserialize_default_on_error]
#[derive(Debug, PartialEq, Eq, serde::Deserialize)]
#[serde(default)]
struct Foo {
    a: u32,
    b: String,
}

impl Default for Foo {
    fn default() -> Self {
        Foo {
            a: 5,
            b: "hello".to_string(),
        }
    }
}

/// The same fields without the attribute: how serde itself reports the error.
#[derive(Debug, Deserialize)]
struct StrictFoo {
    #[allow(dead_code)]
    a: u32,
    #[allow(dead_code)]
    b: String,
}

#[test]
fn failing_field_takes_the_default_and_logs_the_serde_error() {
    let document = r#"{"a": "not a number", "b": "world"}"#;
    let (foo, records) = logged_by(|| serde_json::from_str::<Foo>(document).unwrap());
    assert_eq!(
        foo,
        Foo {
            a: 5,
            b: "world".to_string()
        }
    );
    let serde_error = serde_json::from_str::<StrictFoo>(document).unwrap_err();
    assert_eq!(
        records,
        [(
            Level::Error,
            format!("error deserializing field 'a': {serde_error}")
        )]
    );
}

#[test]
fn every_failing_field_falls_back_and_logs_in_field_order() {
    let (foo, records) =
        logged_by(|| serde_json::from_value::<Foo>(serde_json::json!({"a": -1, "b": 2})).unwrap());
    assert_eq!(foo, Foo::default());
    let texts: Vec<&str> = records.iter().map(|(_, text)| text.as_str()).collect();
    assert_eq!(
        texts,
        [
            "error deserializing field 'a': invalid value: integer `-1`, expected u32",
            "error deserializing field 'b': invalid type: integer `2`, expected a string",
        ]
    );
}

#[test]
fn missing_fields_follow_serde_default_without_logging() {
    let (foo, records) = logged_by(|| serde_json::from_str::<Foo>(r#"{"b": "world"}"#).unwrap());
    assert_eq!(
        foo,
        Foo {
            a: 5,
            b: "world".to_string()
        }
    );
    assert!(records.is_empty(), "{records:?}");
    let (foo, records) =
        logged_by(|| serde_json::from_str::<Foo>(r#"{"a": 1, "b": "x"}"#).unwrap());
    assert_eq!(
        foo,
        Foo {
            a: 1,
            b: "x".to_string()
        }
    );
    assert!(records.is_empty(), "{records:?}");
}

#[deserialize_default_on_error(anything, at = all)]
#[derive(Debug, Default, PartialEq, Deserialize)]
struct WithArguments {
    count: u8,
}

#[test]
fn attribute_arguments_are_ignored() {
    let (value, records) =
        logged_by(|| serde_json::from_str::<WithArguments>(r#"{"count": 300}"#).unwrap());
    assert_eq!(value, WithArguments { count: 0 });
    assert_eq!(records.len(), 1);
    assert!(records[0]
        .1
        .starts_with("error deserializing field 'count': "));
}

#[deserialize_default_on_error]
#[derive(Debug, Default, PartialEq, Deserialize)]
pub struct Settings {
    #[cfg(unix)]
    pub scale: f32,
    // Were the fallback function of this field not removed with it, it would
    // name a type without `Deserialize` and a field that is not there.
    #[cfg(any())]
    pub never: std::time::Instant,
    #[serde(rename = "label")]
    pub name: String,
}

#[test]
fn cfg_fields_keep_their_fallback_and_other_field_attributes_still_apply() {
    let (settings, records) = logged_by(|| {
        serde_json::from_str::<Settings>(r#"{"scale": "big", "label": "main"}"#).unwrap()
    });
    assert_eq!(settings.name, "main");
    #[cfg(unix)]
    {
        assert_eq!(settings.scale, 0.0);
        assert_eq!(records.len(), 1);
        assert!(records[0]
            .1
            .starts_with("error deserializing field 'scale': "));
    }
    #[cfg(not(unix))]
    assert!(records.is_empty());
}

// The struct's name is raw as well: neither `r#` may reach the fallback names.
#[deserialize_default_on_error]
#[derive(Debug, PartialEq, Deserialize)]
struct r#Keywords {
    r#type: String,
    r#match: u8,
}

impl Default for Keywords {
    fn default() -> Self {
        Keywords {
            r#type: "plain".to_string(),
            r#match: 1,
        }
    }
}

#[test]
fn raw_identifier_fields_get_a_fallback_too() {
    let (value, records) =
        logged_by(|| serde_json::from_str::<Keywords>(r#"{"type": 7, "match": 3}"#).unwrap());
    assert_eq!(
        value,
        Keywords {
            r#type: "plain".to_string(),
            r#match: 3
        }
    );
    assert_eq!(records.len(), 1);
    assert!(
        records[0]
            .1
            .starts_with("error deserializing field 'r#type': "),
        "{records:?}"
    );
}

#[deserialize_default_on_error]
#[derive(Debug, Default, PartialEq, Deserialize)]
struct Marker;

#[test]
fn unit_struct_becomes_an_empty_braced_struct() {
    assert_eq!(serde_json::from_str::<Marker>("{}").unwrap(), Marker {});
}
