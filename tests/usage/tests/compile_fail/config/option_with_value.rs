use talvex_proc_macros::ConfigDisplay;

#[derive(ConfigDisplay)]
struct S {
    #[cfg_display(skip = true)]
    a: u8,
}

fn main() {}
