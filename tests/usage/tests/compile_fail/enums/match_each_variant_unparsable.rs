use talvex_proc_macros::MatchEachVariantMacro;

// Default field values are not accepted by the derive's parser.
#[derive(MatchEachVariantMacro)]
enum E {
    A { x: u8 = 1 },
}

fn main() {}
