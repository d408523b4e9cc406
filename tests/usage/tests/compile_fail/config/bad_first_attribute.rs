use talvex_proc_macros::ConfigDisplay;

// Only the first `cfg_display` attribute is read, and this one is bad.
#[derive(ConfigDisplay)]
struct S {
    #[cfg_display(bogus)]
    #[cfg_display(skip)]
    a: u8,
}

fn main() {}
