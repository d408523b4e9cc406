//! Misuses of the macros, checked against the compiler's exact diagnostics.

#[test]
fn compile_fail() {
    let t = trybuild::TestCases::new();
    t.compile_fail("tests/compile_fail/enum_display/*.rs");
}
