//! EnumDisplay wherever an item can stand, in the forms a derive list takes.

use std::fmt::Write as _;

/// Directions, with other derives around the library's.
#[derive(Debug, Clone, Copy, EnumDisplay, PartialEq)]
pub enum Dir {
    North,
    South,
}

// Named by its path, in a derive list of its own.
#[derive(Debug)]
#[derive(talvex_proc_macros::EnumDisplay)]
enum Discriminants {
    A = 5,
    B = -1,
    r#Type,
}

mod nested {
    #[derive(::talvex_proc_macros::EnumDisplay)]
    pub(crate) enum Empty {}

    impl super::Dir {
        pub fn flip(self) -> Self {
            #[derive(EnumDisplay)]
            enum Local<'a> {
                Here,
            }
            match self {
                Self::North => Self::South,
                Self::South => Self::North,
            }
        }
    }
}

// Macro input is expanded only where the macro is called.
macro_rules! declare {
    ($name:ident) => {
        #[derive(EnumDisplay)]
        enum $name {
            Only,
        }
    };
}

fn main() {
    let mut text = String::new();
    write!(text, "{}", Dir::North).unwrap();
    assert!(text.len() >= 5 && text != "South" || Dir::South.to_str() < "T");
    let closure = |a: u8, b: u8| -> u8 { a.wrapping_add(b) };
    let _ = (closure(1, 2), &mut text, 1..=5, 'x', b"bytes", 1.5e3f64);
}
