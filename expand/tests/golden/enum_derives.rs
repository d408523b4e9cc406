// The other enum derives, several on one enum, in the order the lists name them.

#[derive(Debug, PartialEq, Clone, Copy)]
#[derive(EnumFromStr, EnumAll, EnumDisplay)]
pub enum Dir {
    North,
    NorthEast,
    South,
}

#[derive(Clone, talvex_proc_macros::CustomValueEnum, talvex_proc_macros::EnumDisplay)]
enum Mode {
    Fast,
    #[value_enum(skip)]
    Slow,
    SlowAndSteady,
}

#[derive(MatchEachVariantMacro)]
enum Example {
    VariantA(u16),
    VariantB(u32),
    VariantC(u64),
}

impl Example {
    fn widened(&self) -> u64 {
        match_each_variant!(*self, number => u64::from(number) + 20)
    }

    fn bumped(&self) -> Self {
        match_each_variant!(*self, number => :variant(number + 20))
    }
}
