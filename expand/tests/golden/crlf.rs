// Checked out with Windows line ends: every line of this file ends in CR LF,
// which the compiler reads as LF, in literals and doc comments too.
/// The modes of a run,
/// each named as written.
#[derive(EnumDisplay, EnumFromStr)]
enum Mode {
    /** Fast, and
        loud. */
    Fast,
    Slow,
}

const BANNER: &str = "first line
second line";
const RAW: &str = r#"raw "one"
raw two
raw three"#;
const BYTES: &[u8] = b"a
b";
const RAW_BYTES: &[u8] = br"a
b";
const C: &core::ffi::CStr = c"a
b";
const RAW_C: &core::ffi::CStr = cr"a
b";
const JOINED: &str = "one \
    line";
