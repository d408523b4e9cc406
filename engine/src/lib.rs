//! The engine that expands the macros of `talvex_proc_macros`: a C++20
//! library that this crate's build script compiles with the [`cc`] crate and
//! links, and the one safe function that calls it, [`expand`].
//!
//! Two crates depend on it: `talvex_proc_macros`, whose bridge turns
//! `proc_macro` tokens into the engine's input and its answer back into
//! tokens, and `talvex-expand`, the command-line expander, whose C++ calls
//! the engine directly. It is not meant to be used on its own: the format of
//! the token records is that crate's and the engine's (`host/talvex_wire.h`
//! describes it, [`wire`] names its values), and moves with both, which is
//! why both require this one's exact version.
//!
//! Building it needs a C++20 compiler and its standard library, chosen as cc
//! chooses it for every native dependency (`CXX`, `CXXFLAGS`, `CXXSTDLIB`,
//! each also per target); [`talvex_proc_macros`' front page][macros] says
//! which compilers are checked.
//!
//! C++ of another crate can call the engine too: its build script finds the
//! headers in `DEP_TALVEX_ENGINE_0_1_INCLUDE`, by the paths the engine's own
//! sources include them by, and the library is linked into whatever depends
//! on this crate.
//!
//! [`cc`]: https://docs.rs/cc/1/cc/
//! [macros]: https://docs.rs/talvex_proc_macros/0.1/talvex_proc_macros/#what-a-build-needs
#![deny(missing_docs)]

use std::ops::Deref;
use std::slice;

pub mod wire;

pub use wire::Macro;
use wire::{OUT_OF_MEMORY_MESSAGE, STATUS_OK, STATUS_OUT_OF_MEMORY, STATUS_PANIC};

#[repr(C)]
struct TalvexResult {
    data: *mut u8,
    size: usize,
    status: u32,
}

// The engine's C entry, as `host/talvex_engine.h` declares it, by the names
// the linker knows it by, which carry the version line
// (`host/talvex_version.h`).
extern "C" {
    #[link_name = "talvex_engine_0_1_expand"]
    fn talvex_engine_expand(macro_id: u32, input: *const u8, size: usize) -> TalvexResult;
    #[link_name = "talvex_engine_0_1_release"]
    fn talvex_engine_release(data: *mut u8);
}

/// Runs macro `which` of the engine on the input records in `input`.
///
/// Returns the output records, or the message the invocation fails with:
/// the macro's own message word for word, or one that begins with
/// "internal error" when the engine could not do its part (input records it
/// cannot decode).
pub fn expand(which: Macro, input: &[u8]) -> Result<Output, String> {
    expand_number(which as u32, input)
}

/// [`expand`] for a macro's number, which the engine checks.
fn expand_number(macro_id: u32, input: &[u8]) -> Result<Output, String> {
    // SAFETY: the pointer and length describe `input`, which outlives the
    // call; the engine only reads it and keeps no pointer into it.
    let result = unsafe { talvex_engine_expand(macro_id, input.as_ptr(), input.len()) };
    let buffer = Output {
        data: result.data,
        size: result.size,
    };
    // Every way out below drops `buffer`, which hands it back.
    match result.status {
        STATUS_OK => Ok(buffer),
        STATUS_PANIC => Err(String::from_utf8_lossy(&buffer).into_owned()),
        STATUS_OUT_OF_MEMORY => Err(OUT_OF_MEMORY_MESSAGE.into()),
        status => Err(format!(
            "internal error: the engine returned unknown status {status}"
        )),
    }
}

/// The engine's answer: a buffer it allocated, handed back when dropped.
pub struct Output {
    data: *mut u8,
    size: usize,
}

impl Deref for Output {
    type Target = [u8];

    fn deref(&self) -> &[u8] {
        if self.data.is_null() {
            // Only an empty answer may come without a buffer.
            assert!(
                self.size == 0,
                "internal error: the engine returned no data but a size of {}",
                self.size
            );
            return &[];
        }
        // SAFETY: a non-null buffer from the engine holds `size` initialised
        // bytes and stays allocated until `talvex_engine_release`, which only
        // `drop` calls.
        unsafe { slice::from_raw_parts(self.data, self.size) }
    }
}

impl Drop for Output {
    fn drop(&mut self) {
        if !self.data.is_null() {
            // SAFETY: the buffer came from `talvex_engine_expand` and is released once.
            unsafe { talvex_engine_release(self.data) };
        }
    }
}

#[cfg(test)]
mod tests {
    use super::wire::{DELIMITER_BRACE, TAG_CLOSE, TAG_IDENT, TAG_OPEN};
    use super::{expand, expand_number, Macro};

    /// The records of `enum E {}`: two identifiers, then a brace group.
    #[rustfmt::skip]
    const EMPTY_ENUM: &[u8] = &[
        TAG_IDENT, 0, 4, 0, 0, 0, b'e', b'n', b'u', b'm', // `enum`
        TAG_IDENT, 0, 1, 0, 0, 0, b'E', // `E`
        TAG_OPEN, DELIMITER_BRACE, // `{`
        TAG_CLOSE, // `}`
    ];

    #[test]
    fn answers_with_the_output_or_the_failure() {
        let output = expand(Macro::EnumAll, EMPTY_ENUM).expect("EnumAll of an empty enum");
        assert!(!output.is_empty());
        assert_eq!(
            expand(Macro::EnumAll, &EMPTY_ENUM[..10]).err().as_deref(),
            Some("Unable to parse input: Error(\"unexpected end of input, expected identifier\")")
        );
        assert_eq!(
            expand_number(0, EMPTY_ENUM).err().as_deref(),
            Some("internal error: unknown macro")
        );
        assert!(expand(Macro::EnumAll, &[9])
            .err()
            .is_some_and(|message| message.starts_with("internal error: ")));
    }
}
