use talvex_proc_macros::MatchEachVariantMacro;

// The first bad variant is reported, whatever follows it.
#[derive(MatchEachVariantMacro)]
enum Example {
    VariantA,
    VariantB(u8, u8),
}

#[derive(MatchEachVariantMacro)]
enum Named {
    A(u8),
    B { x: u8 },
}

fn main() {}
