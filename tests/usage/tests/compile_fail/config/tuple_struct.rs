use talvex_proc_macros::ConfigDisplay;

#[derive(ConfigDisplay)]
struct S(u32);

fn main() {}
