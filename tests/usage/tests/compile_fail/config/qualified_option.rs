use talvex_proc_macros::ConfigDisplay;

// Only a type written `Option<...>` is unwrapped; this one is formatted whole.
#[derive(ConfigDisplay)]
struct S {
    a: std::option::Option<u32>,
}

fn main() {}
