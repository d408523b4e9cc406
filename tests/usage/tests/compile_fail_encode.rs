//! Misuses of FakeEncode and FakeDecode, checked against the compiler's exact
//! diagnostics.

#[test]
fn compile_fail() {
    trybuild::TestCases::new().compile_fail("tests/compile_fail/encode/*.rs");
}
