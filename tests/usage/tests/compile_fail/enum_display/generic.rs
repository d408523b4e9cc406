use talvex_proc_macros::EnumDisplay;

// The generated impl names the enum without its parameters; the compiler's
// error has to point at `G` here, which only works if its span survives.
#[derive(EnumDisplay)]
enum G<T> {
    A,
    B,
}

fn main() {}
