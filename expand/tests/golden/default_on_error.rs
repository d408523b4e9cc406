// The attribute macro replaces its struct; derives on the rewritten struct
// are expanded there, a derive standing before the attribute only once.

#[deserialize_default_on_error]
#[derive(Debug, PartialEq, Eq, serde::Deserialize)]
#[serde(default)]
struct Foo {
    a: u32,
    b: String,
}

#[talvex_proc_macros::deserialize_default_on_error(anything, at = all)]
#[derive(Default, serde::Deserialize, ConfigDisplay)]
pub struct Settings {
    /// How large things are drawn.
    #[cfg(unix)]
    pub scale: f32,
    r#type: String,
}

#[derive(ConfigDisplay)]
#[deserialize_default_on_error]
#[derive(Default, serde::Deserialize)]
struct Both {
    sample_rate: u32,
}

mod inside {
    #[deserialize_default_on_error]
    struct Unit;
}
