// FakeEncode and FakeDecode, plain and generic.

#[derive(Default, FakeEncode, FakeDecode)]
struct Unit;

#[derive(Default, talvex_proc_macros::FakeEncode, talvex_proc_macros::FakeDecode)]
pub struct Generic<'a, T: Clone, const N: usize = 4>
where
    T: Default,
{
    value: &'a [T; N],
}

#[derive(Default, FakeDecode)]
enum Choice {
    #[default]
    First,
    Second(u8),
}
