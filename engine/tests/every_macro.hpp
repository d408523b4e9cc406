// One ordinary input for each macro, for tests that must cover every
// generator (determinism, allocation failure); registry_test holds it to the
// registry.
#pragma once

#include <array>
#include <string_view>

namespace talvex::testing {

// Both views only borrow their text, so it must outlive the case, as string literals do. The macro
// name must be a registered one, because tests dereference what find_macro returns for it.
struct MacroCase {
  std::string_view macro;
  std::string_view source;
};

// Twelve cases cover ten macros: PartialClone appears as struct and enum,
// deserialize_default_on_error with two structs. Raise the size with each new case; too small does
// not compile, too large leaves cases with empty views. Every source must expand successfully, as
// hostile_test expects an OK status, and should stay short, since that test also runs every proper
// prefix of its encoded buffer.
inline constexpr std::array<MacroCase, 12> kEveryMacro = {{
    {"EnumDisplay", "#[derive(EnumDisplay)] pub enum Dir { North, South, r#East }"},
    {"EnumFromStr", "enum Dir { North, #[doc = \"x\"] South, }"},
    {"EnumAll", "enum Level<'a> { Low, High }"},
    {"CustomValueEnum", "enum Mode { Fast, #[value_enum(skip)] Hidden, Slow }"},
    {"ConfigDisplay",
     "struct Config<T: ::std::fmt::Display> { name: String, #[cfg_display(debug_fmt)] tags: Vec<String>,"
     " #[cfg_display(indent_nested)] inner: T, #[cfg_display(skip)] secret: u8,"
     " #[cfg_display(path)] file: ::std::path::PathBuf, limit: Option<u32> }"},
    {"FakeEncode", "struct Packet<T: Clone> where T: Default { a: T, b: (u8, u16) }"},
    {"FakeDecode", "struct Packet<'a, T = u8, const N: usize = 4> { a: &'a [T; N] }"},
    {"PartialClone", "struct Big { a: u8, #[partial_clone(partial)] b: Inner, #[partial_clone(default)] c: Vec<u8> }"},
    {"PartialClone", "enum Shape<T> { Dot, Line(T, #[partial_clone(default)] u8), Named { x: T } }"},
    {"MatchEachVariantMacro", "enum Value { Int(i64), Text(String), r#Float(f64) }"},
    {"deserialize_default_on_error",
     "#[derive(Deserialize, Default)] pub struct Settings { pub a: u8, r#type: String, #[serde(rename = \"c\")] c: "
     "Vec<u8> }"},
    {"deserialize_default_on_error",
     "#[serde(default)] pub(crate) struct Flags { #[cfg(unix)] #[serde(default)] pub(crate) mode: Option<u32>, }"},
}};

}  // namespace talvex::testing
