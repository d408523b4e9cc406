use talvex_proc_macros::ConfigDisplay;

#[derive(ConfigDisplay)]
struct S {
    #[cfg_display(debug_fmt, bogus)]
    a: u8,
}

fn main() {}
