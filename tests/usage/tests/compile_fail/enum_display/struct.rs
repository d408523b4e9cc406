use talvex_proc_macros::EnumDisplay;

#[derive(EnumDisplay)]
struct S;

fn main() {}
