//! ConfigDisplay compiled into real code.

use std::fmt;
use std::path::PathBuf;

use talvex_proc_macros::ConfigDisplay;

#[derive(ConfigDisplay)]
struct Config {
    foo: u32,
    bar: String,
}

#[test]
fn one_indented_line_per_field_after_a_line_break() {
    let config = Config {
        foo: 5,
        bar: "asdf".into(),
    };
    assert_eq!(
        format!("config: {}", config),
        "config: \n  foo: 5\n  bar: asdf"
    );
}

#[derive(ConfigDisplay)]
struct Single {
    foo: u32,
}

#[test]
fn the_text_never_ends_with_a_line_break() {
    assert_eq!(Single { foo: 5 }.to_string(), "\n  foo: 5");
}

#[derive(Debug)]
#[allow(dead_code)]
struct NotDisplay(String);

#[derive(ConfigDisplay)]
struct WithDebug {
    bar: bool,
    #[cfg_display(debug_fmt)]
    baz: NotDisplay,
}

#[test]
fn debug_fmt_uses_the_debug_form() {
    let config = WithDebug {
        bar: true,
        baz: NotDisplay("fdsa".into()),
    };
    assert_eq!(
        format!("config: {config}"),
        "config: \n  bar: true\n  baz: NotDisplay(\"fdsa\")"
    );
}

#[derive(ConfigDisplay)]
struct Inner {
    foo: u32,
}

#[derive(ConfigDisplay)]
struct Outer {
    bar: u32,
    #[cfg_display(indent_nested)]
    inner: Inner,
    baz: u32,
}

#[derive(ConfigDisplay)]
struct FlatOuter {
    bar: u32,
    inner: Inner,
    baz: u32,
}

#[derive(ConfigDisplay)]
struct Outermost {
    #[cfg_display(indent_nested)]
    outer: Outer,
}

#[test]
fn indent_nested_adds_two_spaces_per_level() {
    let outer = Outer {
        bar: 3,
        inner: Inner { foo: 4 },
        baz: 5,
    };
    assert_eq!(
        format!("config: {outer}"),
        "config: \n  bar: 3\n  inner: \n    foo: 4\n  baz: 5"
    );
    let flat = FlatOuter {
        bar: 3,
        inner: Inner { foo: 4 },
        baz: 5,
    };
    assert_eq!(
        format!("config: {flat}"),
        "config: \n  bar: 3\n  inner: \n  foo: 4\n  baz: 5"
    );
    let outermost = Outermost { outer };
    assert_eq!(
        outermost.to_string(),
        "\n  outer: \n    bar: 3\n    inner: \n      foo: 4\n    baz: 5"
    );
}

#[derive(ConfigDisplay)]
struct Optional {
    a: Option<String>,
    b: Option<u32>,
}

#[test]
fn options_print_their_value_or_none() {
    let config = Optional {
        a: Some("hello".into()),
        b: None,
    };
    assert_eq!(
        format!("config: {config}"),
        "config: \n  a: hello\n  b: <None>"
    );
    let config = Optional {
        a: None,
        b: Some(7),
    };
    assert_eq!(config.to_string(), "\n  a: <None>\n  b: 7");
}

#[derive(ConfigDisplay)]
struct OptionalDebug {
    #[cfg_display(debug_fmt)]
    a: Option<String>,
}

#[test]
fn debug_fmt_on_an_option_shows_the_inner_value() {
    let some = OptionalDebug {
        a: Some("x".into()),
    };
    assert_eq!(some.to_string(), "\n  a: \"x\"");
    assert_eq!(OptionalDebug { a: None }.to_string(), "\n  a: <None>");
}

#[derive(ConfigDisplay)]
struct Spelled {
    #[cfg_display(debug_fmt)]
    a: std::option::Option<u32>,
}

#[test]
fn a_qualified_option_is_formatted_whole() {
    assert_eq!(Spelled { a: Some(5) }.to_string(), "\n  a: Some(5)");
}

#[derive(ConfigDisplay)]
struct Paths {
    #[cfg_display(path)]
    root: PathBuf,
    #[cfg_display(path)]
    cache: Option<PathBuf>,
    #[cfg_display(path, debug_fmt)]
    log: PathBuf,
}

#[test]
fn path_formats_through_display() {
    let paths = Paths {
        root: PathBuf::from("/srv/data"),
        cache: Some(PathBuf::from("/tmp/cache")),
        log: PathBuf::from("/var/log"),
    };
    assert_eq!(
        paths.to_string(),
        "\n  root: /srv/data\n  cache: /tmp/cache\n  log: \"/var/log\""
    );
    let paths = Paths {
        cache: None,
        ..paths
    };
    assert_eq!(
        paths.to_string(),
        "\n  root: /srv/data\n  cache: <None>\n  log: \"/var/log\""
    );
}

/// Only shows its name through `display()`, the way `Path` does.
struct Labelled(&'static str);

struct Label(&'static str);

impl fmt::Display for Label {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "\n  label: {}", self.0)
    }
}

impl fmt::Debug for Label {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "\n  dbg: {}", self.0)
    }
}

impl Labelled {
    fn display(&self) -> Label {
        Label(self.0)
    }
}

#[derive(ConfigDisplay)]
struct AllOptions {
    #[cfg_display(path, debug_fmt, indent_nested)]
    p: Labelled,
    #[cfg_display(indent_nested, path)]
    q: Option<Labelled>,
}

#[test]
fn options_combine_freely() {
    let all = AllOptions {
        p: Labelled("one"),
        q: Some(Labelled("two")),
    };
    assert_eq!(
        all.to_string(),
        "\n  p: \n    dbg: one\n  q: \n    label: two"
    );
}

#[derive(ConfigDisplay)]
struct SkipLast {
    a: u32,
    #[cfg_display(skip)]
    #[allow(dead_code)]
    secret: String,
}

#[derive(ConfigDisplay)]
struct SkipMiddle {
    a: u32,
    #[cfg_display(skip)]
    #[allow(dead_code)]
    hidden: NotDisplay,
    #[cfg_display(skip)]
    #[cfg_display(bogus)]
    #[allow(dead_code)]
    also_hidden: NotDisplay,
    b: u32,
}

#[test]
fn skipped_fields_are_left_out() {
    let last = SkipLast {
        a: 1,
        secret: "hunter2".into(),
    };
    assert_eq!(last.to_string(), "\n  a: 1");
    let middle = SkipMiddle {
        a: 1,
        hidden: NotDisplay("x".into()),
        also_hidden: NotDisplay("y".into()),
        b: 2,
    };
    assert_eq!(middle.to_string(), "\n  a: 1\n  b: 2");
}

#[derive(ConfigDisplay)]
struct Odd {
    #[cfg_display()]
    plain: u8,
    #[cfg_display(debug_fmt, debug_fmt)]
    twice: &'static str,
    #[cfg_display(debug_fmt)]
    #[cfg_display(skip)]
    first_counts: char,
    r#type: u8,
}

#[test]
fn odd_but_valid_attributes() {
    let odd = Odd {
        plain: 1,
        twice: "t",
        first_counts: 'c',
        r#type: 2,
    };
    assert_eq!(
        odd.to_string(),
        "\n  plain: 1\n  twice: \"t\"\n  first_counts: 'c'\n  r#type: 2"
    );
}

#[derive(ConfigDisplay)]
struct Generic<'a, T: Clone, const N: usize>
where
    T: Default,
{
    name: &'a str,
    #[cfg_display(debug_fmt)]
    values: [T; N],
}

#[derive(ConfigDisplay)]
struct Wrapper<T> {
    #[cfg_display(indent_nested)]
    inner: T,
}

#[test]
fn generic_structs_display_with_display_and_debug_arguments() {
    let generic = Generic {
        name: "g",
        values: [1u8, 2],
    };
    assert_eq!(generic.to_string(), "\n  name: g\n  values: [1, 2]");
    let wrapped = Wrapper { inner: 7u8 };
    assert_eq!(wrapped.to_string(), "\n  inner: 7");
}
