use talvex_proc_macros::MatchEachVariantMacro;

#[derive(MatchEachVariantMacro)]
enum Example {
    V(u8, u16),
}

#[derive(MatchEachVariantMacro)]
enum Empty {
    A(u8),
    V(),
}

fn main() {}
