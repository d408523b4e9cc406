use talvex_proc_macros::ConfigDisplay;

// Rejected as an enum before the bad attribute is looked at.
#[derive(ConfigDisplay)]
enum E {
    A(#[cfg_display(bogus)] u8),
}

fn main() {}
