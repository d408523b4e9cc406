use talvex_proc_macros::CustomValueEnum;

// The possible values are named by `to_str`, which EnumDisplay provides.
#[derive(Clone, CustomValueEnum)]
enum Mode {
    Fast,
}

fn main() {}
