//! Items written by `macro_rules!` reach a derive with their interpolated
//! fragments wrapped in invisible groups; the macros must read and re-emit
//! them like hand-written items.

use talvex_common::frontend::PartialClone;
use talvex_proc_macros::{
    deserialize_default_on_error, ConfigDisplay, EnumAll, EnumDisplay, EnumFromStr,
};

macro_rules! config_struct {
    ($(#[$meta:meta])* $vis:vis struct $name:ident { $($field:ident : $ty:ty),* $(,)? }) => {
        $(#[$meta])*
        $vis struct $name { $($field: $ty),* }
    };
}

config_struct! {
    #[derive(ConfigDisplay, PartialClone, Debug, PartialEq)]
    pub struct Limits { low: u32, high: u64 }
}

macro_rules! fieldless_enum {
    ($vis:vis enum $name:ident { $($variant:ident = $value:expr),* $(,)? }) => {
        #[derive(Debug, PartialEq, Clone, Copy, EnumDisplay, EnumFromStr, EnumAll)]
        $vis enum $name { $($variant = $value),* }
    };
}

fieldless_enum!(
    pub enum Level {
        Low = 1 + 1,
        High = 2 * 3,
    }
);

#[test]
fn derives_read_items_written_by_macros() {
    let limits = Limits { low: 1, high: 9 };
    assert_eq!(format!("{limits}"), "\n  low: 1\n  high: 9");
    assert_eq!(limits.partial_clone(), limits);
    assert_eq!(Level::ALL, [Level::Low, Level::High]);
    assert_eq!("HIGH".parse(), Ok(Level::High));
    assert_eq!(Level::Low.to_string(), "Low");
    assert_eq!(Level::High as i32, 6);
}

macro_rules! lenient_struct {
    ($name:ident { $($field:ident : $ty:ty = $default:expr),* }) => {
        #[deserialize_default_on_error]
        #[derive(Debug, PartialEq, serde::Deserialize)]
        struct $name { $($field: $ty),* }

        impl Default for $name {
            fn default() -> Self {
                Self { $($field: $default),* }
            }
        }
    };
}

lenient_struct!(Window {
    width: u32 = 2 + 3,
    scale: f64 = 1.5
});

#[test]
fn the_rewritten_struct_keeps_interpolated_types_and_defaults() {
    let window: Window = serde_json::from_str(r#"{"width": "wide", "scale": 2.0}"#).unwrap();
    assert_eq!(
        window,
        Window {
            width: 5,
            scale: 2.0
        }
    );
}
