// ConfigDisplay with each of its options, and on a generic struct.

#[derive(Debug)]
struct NotDisplay(String);

#[derive(ConfigDisplay)]
pub struct Inner {
    foo: u32,
}

#[derive(ConfigDisplay)]
pub struct Outer {
    bar: u32,
    #[cfg_display(indent_nested)]
    inner: Inner,
    #[cfg_display(debug_fmt)]
    raw: NotDisplay,
    name: Option<String>,
    #[cfg_display(path, debug_fmt)]
    location: Option<std::path::PathBuf>,
    #[cfg_display(skip)]
    secret: String,
}

#[derive(ConfigDisplay)]
struct Generic<'a, T: Clone, const N: usize>
where
    T: Default,
{
    value: T,
    label: &'a str,
}
