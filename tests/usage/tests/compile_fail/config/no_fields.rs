use talvex_proc_macros::ConfigDisplay;

#[derive(ConfigDisplay)]
struct Unit;

#[derive(ConfigDisplay)]
struct EmptyBraces {}

#[derive(ConfigDisplay)]
struct EmptyParens();

#[derive(ConfigDisplay)]
struct AllSkipped {
    #[cfg_display(skip)]
    a: u8,
    #[cfg_display(skip)]
    b: u8,
}

// Skipping comes before the names are looked at.
#[derive(ConfigDisplay)]
struct SkippedTuple(#[cfg_display(skip)] u32);

fn main() {}
