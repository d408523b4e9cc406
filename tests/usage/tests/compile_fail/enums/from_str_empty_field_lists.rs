use talvex_proc_macros::EnumFromStr;

// Accepted by the derive, but `Self::A` is no value of the enum.
#[derive(EnumFromStr)]
enum EmptyTuple {
    A(),
}

#[derive(EnumFromStr)]
enum EmptyBraces {
    A {},
}

fn main() {}
