//! talvex-expand: prints a Rust file with the macros of talvex_proc_macros
//! expanded, the way the compiler expands them.
//!
//! The command line is C++, beside this package's manifest, compiled by its
//! build script against the engine of the `talvex_engine` crate; this is the
//! process around it: the arguments, and running rustfmt on the output, the
//! tool's one runner of rustfmt.

use std::ffi::{c_char, c_int, c_void, CString};
use std::io::{ErrorKind, Read, Write};
use std::process::{self, Command, Stdio};
use std::{slice, thread};

// The C++ command line calls into the engine, whose library comes with the
// crate: named here, so that it is linked.
use talvex_engine as _;

extern "C" {
    fn talvex_expand_main(argc: c_int, argv: *const *const c_char) -> c_int;
}

fn main() {
    let args: Vec<CString> = std::env::args_os().map(c_argument).collect();
    let mut argv: Vec<*const c_char> = args.iter().map(|arg| arg.as_ptr()).collect();
    argv.push(std::ptr::null());
    let argc = c_int::try_from(args.len()).expect("fewer arguments than an int counts");
    // SAFETY: `argv` holds `argc` pointers to NUL-terminated strings that
    // outlive the call, then a null pointer, as a C main receives them.
    let status = unsafe { talvex_expand_main(argc, argv.as_ptr()) };
    process::exit(status);
}

/// An argument as the C++ side reads it: the system's bytes on Unix, UTF-8
/// elsewhere. An argument holding a NUL byte cannot be one; it is cut there.
fn c_argument(arg: std::ffi::OsString) -> CString {
    #[cfg(unix)]
    let bytes = std::os::unix::ffi::OsStringExt::into_vec(arg);
    #[cfg(not(unix))]
    let bytes = arg.to_string_lossy().into_owned().into_bytes();
    let end = bytes
        .iter()
        .position(|&byte| byte == 0)
        .unwrap_or(bytes.len());
    CString::new(&bytes[..end]).expect("no NUL byte before the end")
}

/// Formats the tool's output with `rustfmt --edition 2021` found on PATH:
/// returns 0 when formatted, 1 when rustfmt is not on PATH, 2 when it failed.
///
/// # Safety
///
/// `source` points to `size` readable bytes, and `append` may be called with
/// `sink` and a piece of text, as `talvex_expand_main.h` describes.
#[no_mangle]
pub unsafe extern "C" fn talvex_expand_host_rustfmt(
    source: *const c_char,
    size: usize,
    sink: *mut c_void,
    append: unsafe extern "C" fn(*mut c_void, *const c_char, usize),
) -> c_int {
    // SAFETY: the caller passes `size` readable bytes at `source`.
    let source = unsafe { slice::from_raw_parts(source.cast::<u8>(), size) };
    match rustfmt("rustfmt", source) {
        Rustfmt::Formatted(text) => {
            // SAFETY: the caller's `append` takes its `sink` and a piece of text.
            unsafe { append(sink, text.as_ptr().cast(), text.len()) };
            0
        }
        Rustfmt::Missing => 1,
        Rustfmt::Failed => 2,
    }
}

enum Rustfmt {
    Formatted(Vec<u8>),
    Missing,
    /// rustfmt rejected the source or did not run to a good end; its own
    /// messages are dropped, and the tool says that it printed without it.
    Failed,
}

/// Runs `program` (rustfmt, found on PATH) on `source`.
fn rustfmt(program: &str, source: &[u8]) -> Rustfmt {
    let spawned = Command::new(program)
        .args(["--edition", "2021", "--emit", "stdout"])
        .stdin(Stdio::piped())
        .stdout(Stdio::piped())
        .stderr(Stdio::null())
        .spawn();
    let mut child = match spawned {
        Ok(child) => child,
        Err(error) if error.kind() == ErrorKind::NotFound => return Rustfmt::Missing,
        Err(_) => return Rustfmt::Failed,
    };
    let mut stdin = child.stdin.take().expect("piped");
    let mut stdout = child.stdout.take().expect("piped");
    // Written from a thread of its own while the output is read here, so
    // that neither pipe can fill up and stall the other.
    let (written, read) = thread::scope(|scope| {
        let writer = scope.spawn(move || stdin.write_all(source));
        let mut text = Vec::new();
        let read = stdout.read_to_end(&mut text).map(|_| text);
        (writer.join().expect("the writer does not panic"), read)
    });
    match (written, read, child.wait()) {
        (Ok(()), Ok(text), Ok(status)) if status.success() => Rustfmt::Formatted(text),
        _ => Rustfmt::Failed,
    }
}

#[cfg(test)]
mod tests {
    use super::{rustfmt, Rustfmt};

    fn formatted(source: &str) -> Option<String> {
        match rustfmt("rustfmt", source.as_bytes()) {
            Rustfmt::Formatted(text) => {
                Some(String::from_utf8(text).expect("rustfmt writes UTF-8"))
            }
            _ => None,
        }
    }

    #[test]
    fn formats_through_pipes_or_fails() {
        if matches!(rustfmt("rustfmt", b""), Rustfmt::Missing) {
            eprintln!("rustfmt is not on PATH: not run");
            return;
        }
        assert_eq!(
            formatted("fn  main( ){ }").as_deref(),
            Some("fn main() {}\n")
        );
        assert!(matches!(rustfmt("rustfmt", b"fn main( {"), Rustfmt::Failed));
        // More than a pipe holds, in both directions.
        let big: String = (0..5000).map(|i| format!("fn f{i}( ){{ }}\n")).collect();
        let expected: String = (0..5000).map(|i| format!("fn f{i}() {{}}\n")).collect();
        assert_eq!(formatted(&big), Some(expected));
    }

    #[test]
    fn a_formatter_not_on_path_is_missing() {
        assert!(matches!(
            rustfmt("talvex-expand-no-such-formatter", b"fn main() {}"),
            Rustfmt::Missing
        ));
    }
}
