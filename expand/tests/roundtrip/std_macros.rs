// Uses the macros whose output needs nothing but std. Expanded by
// talvex-expand and stripped of the library's attributes, it must build with
// plain rustc and pass its asserts.
#![allow(dead_code)]

#[derive(Debug, Clone, Copy, PartialEq)]
#[derive(talvex_proc_macros::EnumDisplay)]
#[derive(talvex_proc_macros::EnumFromStr)]
#[derive(talvex_proc_macros::EnumAll)]
pub enum Dir {
    North,
    NorthEast,
    South,
}

#[derive(Debug, PartialEq)]
#[derive(talvex_proc_macros::MatchEachVariantMacro)]
enum Example {
    VariantA(u16),
    VariantB(u32),
    VariantC(u64),
}

impl Example {
    fn widened(&self) -> u64 {
        match_each_variant!(*self, number => u64::from(number) + 20)
    }

    fn bumped(&self) -> Self {
        match_each_variant!(*self, number => :variant(number + 20))
    }
}

#[derive(Debug)]
struct NotDisplay(String);

#[derive(talvex_proc_macros::ConfigDisplay)]
struct Inner {
    foo: u32,
}

#[derive(talvex_proc_macros::ConfigDisplay)]
struct Outer {
    bar: u32,
    #[cfg_display(indent_nested)]
    inner: Inner,
    #[cfg_display(debug_fmt)]
    raw: NotDisplay,
    name: Option<String>,
    missing: Option<u32>,
    #[cfg_display(skip)]
    secret: String,
}

#[derive(talvex_proc_macros::ConfigDisplay)]
struct Generic<T> {
    value: T,
}

mod nested {
    pub fn local() -> &'static str {
        #[derive(talvex_proc_macros::EnumDisplay)]
        enum Local {
            Here,
        }
        Local::Here.to_str()
    }
}

fn main() {
    assert_eq!(Dir::NorthEast.to_str(), "NorthEast");
    assert_eq!(format!("{:>12}", Dir::South), "South");
    assert_eq!("nOrThEaSt".parse::<Dir>(), Ok(Dir::NorthEast));
    assert_eq!("WEST".parse::<Dir>(), Err("invalid Dir string: 'WEST'".to_string()));
    assert_eq!(Dir::ALL, [Dir::North, Dir::NorthEast, Dir::South]);

    assert_eq!(Example::VariantA(5).widened(), 25);
    assert_eq!(Example::VariantC(15).widened(), 35);
    assert_eq!(Example::VariantB(100).bumped(), Example::VariantB(120));

    let outer = Outer {
        bar: 3,
        inner: Inner { foo: 4 },
        raw: NotDisplay("fdsa".into()),
        name: Some("hello".into()),
        missing: None,
        secret: "hidden".into(),
    };
    assert_eq!(
        format!("config: {outer}"),
        "config: \n  bar: 3\n  inner: \n    foo: 4\n  raw: NotDisplay(\"fdsa\")\n  name: hello\n  missing: <None>"
    );
    assert_eq!(Generic { value: 1.5 }.to_string(), "\n  value: 1.5");

    assert_eq!(nested::local(), "Here");
}
