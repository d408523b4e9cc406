// The part of talvex_common that PartialClone's output names.
pub mod frontend {
    pub trait PartialClone {
        fn partial_clone(&self) -> Self;
    }
}
