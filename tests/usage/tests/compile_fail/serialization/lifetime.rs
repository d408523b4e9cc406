use talvex_proc_macros::deserialize_default_on_error;

// A lifetime counts as a generic parameter like a type does.
#[deserialize_default_on_error]
#[derive(Default, serde::Deserialize)]
#[serde(default)]
struct Borrowed<'a> {
    name: &'a str,
}

fn main() {}
