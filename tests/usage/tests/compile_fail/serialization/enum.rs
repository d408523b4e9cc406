use talvex_proc_macros::deserialize_default_on_error;

#[deserialize_default_on_error]
#[derive(Default, serde::Deserialize)]
enum Mode {
    #[default]
    Off,
    On,
}

fn main() {}
