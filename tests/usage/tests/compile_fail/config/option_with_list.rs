use talvex_proc_macros::ConfigDisplay;

#[derive(ConfigDisplay)]
struct S {
    #[cfg_display(path(x))]
    a: u8,
}

fn main() {}
