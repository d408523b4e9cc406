#include <cstdint>
#include <string>
#include <vector>

#include "config/config.hpp"
#include "model/generics.hpp"
#include "model/nested.hpp"
#include "model/quote.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE::config {
namespace {

// The options of a field as bits of a word, bit n for option n: its line
// only asks whether each is there.
using OptionBits = std::uint32_t;

bool has(OptionBits options, CfgDisplayAttr option) { return ((options >> static_cast<int>(option)) & 1) != 0; }

OptionBits option_bits(const FieldDecl& field) {
  OptionBits bits = 0;
  for (const CfgDisplayAttr option : parse_cfg_display_attrs(field)) bits |= OptionBits{1} << static_cast<int>(option);
  return bits;
}

const AttributeDecl* first_cfg_display(const FieldDecl& field) {
  for (const AttributeDecl& attr : field.attrs) {
    if (attr.is(kCfgDisplayAttribute)) return &attr;
  }
  return nullptr;
}

// Only a type written `Option<...>` (or `::Option<...>`) counts: the check is
// on the spelling, since a derive cannot resolve paths.
bool is_optional(const TypeDecl& ty) {
  return ty.is_path() && ty.first_segment && ty.tokens.stream->text(*ty.first_segment) == "Option";
}

// The forms a field's line can take, lexed once per invocation rather than
// once per field.
struct LineTemplates {
  Template value{"format!(#label, self.#field)"};
  Template value_by_path{"format!(#label, self.#field.display())"};
  Template optional{"self.#field.as_ref().map(|f| format!(#label, f)).unwrap_or_else(|| #none_label.into())"};
  Template optional_by_path{
      "self.#field.as_ref().map(|f| format!(#label, f.display())).unwrap_or_else(|| #none_label.into())"};
  // A nested value's own lines start with two spaces; two more keep them
  // under the field that holds them.
  Template indented{R"(#value.replace("\n  ", "\n    "))"};
  Template line{R"(::std::writeln!(f, "{}", #shown)?;)"};
  // The tail expression of `fmt`: its result is what `fmt` returns.
  Template last_line{R"(::std::write!(f, "{}", #shown))"};
};

TokenStream field_line(const LineTemplates& templates, const FieldDecl& field, OptionBits options, bool last) {
  if (!field.name) fail("ConfigDisplay derive macro only supports structs with named fields");
  const Ident& name = *field.name;
  const std::string label = concat({"  ", name.text, ": ", has(options, CfgDisplayAttr::DebugFmt) ? "{:?}" : "{}"});
  const std::string none_label = concat({"  ", name.text, ": <None>"});
  const bool by_path = has(options, CfgDisplayAttr::Path);
  const Template& value_template = is_optional(field.ty) ? (by_path ? templates.optional_by_path : templates.optional)
                                                         : (by_path ? templates.value_by_path : templates.value);
  TokenStream shown = value_template.expand({{"field", name}, {"label", label}, {"none_label", none_label}});
  if (has(options, CfgDisplayAttr::IndentNested)) shown = templates.indented.expand({{"value", shown}});
  return (last ? templates.last_line : templates.line).expand({{"shown", shown}});
}

}  // namespace

std::vector<CfgDisplayAttr> parse_cfg_display_attrs(const FieldDecl& field) {
  std::vector<CfgDisplayAttr> options;
  const AttributeDecl* attr = first_cfg_display(field);
  // Later `cfg_display` attributes are never read, malformed or not.
  if (attr == nullptr) return options;
  const std::optional<ParseError> error =
      parse_nested(*attr, [&](const NestedOption& option, TokenRange&) -> std::optional<ParseError> {
        if (option.is("debug_fmt")) {
          options.push_back(CfgDisplayAttr::DebugFmt);
        } else if (option.is("indent_nested")) {
          options.push_back(CfgDisplayAttr::IndentNested);
        } else if (option.is("skip")) {
          options.push_back(CfgDisplayAttr::Skip);
        } else if (option.is("path")) {
          options.push_back(CfgDisplayAttr::Path);
        } else {
          return ParseError("Invalid cfg_display meta", option.span());
        }
        return std::nullopt;
      });
  if (error) fail("Failed to parse cfg_display field attribute", *error);
  return options;
}

TokenStream config_display(const TokenStream& input) {
  ItemInput item = parse_item_or_fail(input, "Unable to parse input");
  if (item.data.kind != ItemKind::Struct) fail("ConfigDisplay derive macro only applies to structs");

  // Every field's attribute is read before any field's name is looked at, so
  // a bad attribute is reported even on a tuple struct.
  const std::vector<FieldDecl>& fields = item.data.fields.fields;
  std::vector<OptionBits> options;
  std::size_t displayed = 0;
  for (const FieldDecl& field : fields) {
    options.push_back(option_bits(field));
    if (!has(options.back(), CfgDisplayAttr::Skip)) ++displayed;
  }
  if (displayed == 0) fail("ConfigDisplay derive macro only applies to structs with fields");

  const LineTemplates templates;
  std::vector<TokenStream> lines;
  lines.reserve(displayed);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (has(options[i], CfgDisplayAttr::Skip)) continue;
    lines.push_back(field_line(templates, fields[i], options[i], lines.size() + 1 == displayed));
  }

  // The item's generics move on into the bounded ones rather than being
  // copied: nothing reads them after.
  const GenericsDecl generics = with_bound_on_type_params(
      with_bound_on_type_params(std::move(item.generics), quote("::std::fmt::Display")), quote("::std::fmt::Debug"));
  return quote(
      "impl #impl_generics ::std::fmt::Display for #name #type_generics #where_clause {"
      "  fn fmt(&self, f: &mut ::std::fmt::Formatter<'_>) -> ::std::fmt::Result {"
      "    ::std::writeln!(f)?;"
      "    #( #line )*"
      "  }"
      "}",
      {{"impl_generics", impl_generics(generics)},
       {"type_generics", type_generics(generics)},
       {"where_clause", where_clause(generics)},
       {"name", item.name},
       {"line", lines}});
}

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE::config
