use talvex_proc_macros::ConfigDisplay;

#[derive(ConfigDisplay)]
struct S {
    #[cfg_display]
    a: u8,
}

fn main() {}
