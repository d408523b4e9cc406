//! Derives the macros on a few types and prints what the generated code does.

use talvex_proc_macros::EnumDisplay;

#[derive(Clone, Copy, EnumDisplay)]
enum Dir {
    North,
    East,
    South,
    West,
}

fn main() {
    println!("EnumDisplay on `enum Dir {{ North, East, South, West }}`:");
    for dir in [Dir::North, Dir::East, Dir::South, Dir::West] {
        println!(
            "  to_str() = {:<8} format!(\"{{}}\") = {dir}",
            format!("{:?},", dir.to_str())
        );
    }
}
