use talvex_proc_macros::EnumAll;

#[derive(EnumAll)]
enum EmptyTuple {
    X,
    A(),
}

#[derive(EnumAll)]
enum EmptyBraces {
    A {},
}

#[derive(EnumAll)]
enum WithField {
    A(u8),
    B { x: u8 },
}

fn main() {}
