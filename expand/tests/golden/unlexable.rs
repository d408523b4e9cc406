// Text the lexer rejects.
struct S {
    a: u8,
    b: "unterminated,
}
