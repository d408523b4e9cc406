use talvex_proc_macros::ConfigDisplay;

// Every attribute is read before any field name is looked at.
#[derive(ConfigDisplay)]
struct S(u32, #[cfg_display(bogus)] u32);

fn main() {}
