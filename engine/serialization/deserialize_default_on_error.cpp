/*
 * Rewrites a struct with named fields into the same struct preceded by one helper function per
 * field. Each pass of the field loop makes a pair: a function that deserializes the field's type
 * and falls back to the struct's default, and the field's declaration with a serde attribute
 * pointing at that function. The two halves are tied only by the generated name, so both must take
 * it from the same fallback_name result.
 */
#include <string>
#include <vector>

#include "model/item.hpp"
#include "model/quote.hpp"
#include "serialization/serialization.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE::serialization {
namespace {

// The fallback name is built from the names' plain text: the `r#` of a raw
// identifier would put a `#` in the middle of the new identifier.
Ident fallback_name(const Ident& struct_name, const Ident& field_name) {
  // Field `r#type` of `Config` gives `__deserialize_Config_type_default_on_error`. The struct's
  // name keeps apart the functions of two structs in one module that share a field name.
  return format_ident(concat({"__deserialize_", struct_name.name(), "_", field_name.name(), "_default_on_error"}));
}

// Only `cfg` is carried over to the fallback function, so that it exists
// exactly when its field does: the attributes' tokens, one after another.
TokenStream cfg_attributes(const FieldDecl& field) {
  TokenStream cfgs;
  for (const AttributeDecl& attr : field.attrs) {
    // A function left behind by a compiled-out field would read that field from a struct that
    // lacks it, and fail to compile.
    if (attr.is("cfg")) cfgs.append(attr.tokens);
  }
  return cfgs;
}

}  // namespace

TokenStream deserialize_default_on_error(const TokenStream& item) {
  StructItem definition;
  if (read_struct_item(item, definition)) fail("macro can only be applied to struct definitions");
  // The generated functions declare only `'de` and `D`, so a struct's own parameter would be
  // unknown in them.
  if (!definition.generics.empty()) fail("macro does not support structs with generic parameters");

  // The function returns Ok even after an error, so one bad field does not fail the whole struct.
  // The fallback builds a complete default struct and moves one field out, so the struct must
  // implement Default and, by Rust's rules, not Drop.
  const Template fallback_fn_template(R"rs(
      #field_cfgs
      fn #fallback_name<'de, D>(deserializer: D) -> ::std::result::Result<#ty, D::Error>
      where
          D: ::serde::Deserializer<'de>,
      {
          let value = <#ty as ::serde::Deserialize<'de>>::deserialize(deserializer).unwrap_or_else(|err| {
              ::log::error!("error deserializing field '{}': {err}", ::std::stringify!(#field));
              <#name as ::std::default::Default>::default().#field
          });
          ::std::result::Result::Ok(value)
      }
  )rs");
  // serde's derive reads this attribute, so the struct has to derive Deserialize through its own
  // attributes, which are passed on below.
  const Template field_decl_template(R"rs(
      #( #field_attr )* #[serde(deserialize_with = #fallback_name_str)] #field_vis #field: #ty,
  )rs");

  std::vector<TokenStream> fallback_fns;
  std::vector<TokenStream> field_decls;
  fallback_fns.reserve(definition.fields.fields.size());
  field_decls.reserve(definition.fields.fields.size());
  for (const FieldDecl& field : definition.fields.fields) {
    // Comes before the name is dereferenced; a tuple struct stops at its first field.
    if (!field.name) fail("macro does not support structs with unnamed fields");
    const Ident fallback = fallback_name(definition.name, *field.name);
    fallback_fns.push_back(fallback_fn_template.expand({{"field_cfgs", cfg_attributes(field)},
                                                        {"fallback_name", fallback},
                                                        {"ty", field.ty},
                                                        {"field", *field.name},
                                                        {"name", definition.name}}));
    // serde expects the function's path as a string, hence the text here and the identifier above.
    field_decls.push_back(field_decl_template.expand({{"field_attr", field.attrs},
                                                      {"fallback_name_str", fallback.text},
                                                      {"field_vis", field.vis},
                                                      {"field", *field.name},
                                                      {"ty", field.ty}}));
  }

  // The functions land in the struct's own module, where serde's bare path finds them and private
  // fields are readable. Each declaration brings its own comma, so the repetition needs no
  // separator.
  return quote("#( #fallback_fn )* #( #struct_attr )* #vis struct #name { #( #field_decl )* }",
               {{"fallback_fn", fallback_fns},
                {"struct_attr", definition.attrs},
                {"vis", definition.vis},
                {"name", definition.name},
                {"field_decl", field_decls}});
}

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE::serialization
