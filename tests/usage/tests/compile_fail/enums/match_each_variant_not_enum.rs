use talvex_proc_macros::MatchEachVariantMacro;

#[derive(MatchEachVariantMacro)]
struct S(u8);

#[derive(MatchEachVariantMacro)]
union U {
    a: u8,
}

fn main() {}
