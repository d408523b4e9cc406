//! Misuses of deserialize_default_on_error, checked against the compiler's
//! exact diagnostics.

#[test]
fn compile_fail() {
    trybuild::TestCases::new().compile_fail("tests/compile_fail/serialization/*.rs");
}
