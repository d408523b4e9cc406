use talvex_proc_macros::deserialize_default_on_error;

#[deserialize_default_on_error]
fn settings() -> u32 {
    5
}

fn main() {}
