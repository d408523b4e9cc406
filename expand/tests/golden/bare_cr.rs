// A CR alone, not followed by LF, in a string: refused, as the compiler
// refuses it.
const TEXT: &str = "onetwo";
