/*
 * Renders a generic parameter list for generated code, and edits copies of it. The impl and type
 * renderings share render_params, which fixes the order and the angle brackets while a callback
 * writes each parameter. Commas are stored with the parameters, not made by the renderer, so the
 * code that reorders or inserts parameters has to keep them consistent.
 */
#include "model/generics.hpp"

#include <utility>
#include <vector>

namespace talvex::inline TALVEX_VERSION_NAMESPACE {
namespace {

bool ends_with_punct(const TokenStream& tokens, char ch) {
  // The empty check comes first because size() - 1 would wrap around on an empty stream.
  return !tokens.empty() && is_punct(tokens, tokens.size() - 1, ch);
}

bool is_lifetime(const GenericParam& p) { return p.kind == GenericParamKind::Lifetime; }

// Writes the lifetimes first, then the other parameters, putting a comma
// between the two groups when the last lifetime had none of its own.
template <class WriteParam>
TokenStream render_params(const GenericsDecl& generics, WriteParam write) {
  TokenStream out;
  if (generics.params.empty()) return out;
  out.push_punct('<');
  for (const GenericParam& p : generics.params) {
    if (is_lifetime(p)) write(out, p);
  }
  bool first_other = true;
  for (const GenericParam& p : generics.params) {
    if (is_lifetime(p)) continue;
    // Parameters S (with its comma) and 'a (without) come out as <'a, S,>: the lifetime moves to
    // the front, so the separator is added here, and S keeps its own as a trailing comma. With no
    // lifetimes the output still ends in < and gets none.
    if (first_other && !out.empty() && !ends_with_punct(out, ',') && !ends_with_punct(out, '<')) out.push_punct(',');
    first_other = false;
    write(out, p);
  }
  out.push_punct('>');
  return out;
}

}  // namespace

TokenStream impl_generics(const GenericsDecl& generics) {
  return render_params(generics, [](TokenStream& out, const GenericParam& p) {
    out.append(p.attrs);
    if (p.kind == GenericParamKind::Const) {
      out.append(p.const_keyword);
      out.append(p.name);
      out.push_punct(':');
      out.append(p.const_type);
    } else {
      out.append(p.name);
      // Lifetime bounds pass through here too. An empty list drops the colon as well.
      if (!p.bounds.empty()) {
        out.push_punct(':');
        out.append(p.bounds);
      }
    }
    out.append(p.comma);
  });
}

TokenStream type_generics(const GenericsDecl& generics) {
  return render_params(generics, [](TokenStream& out, const GenericParam& p) {
    out.append(p.name);
    out.append(p.comma);
  });
}

TokenStream where_clause(const GenericsDecl& generics) {
  TokenStream out;
  // A where keyword with no predicates is dropped too, not written out bare.
  if (!generics.where_clause || generics.where_clause->predicates.empty()) return out;
  out.append(generics.where_clause->keyword);
  for (const WherePredicate& predicate : generics.where_clause->predicates) {
    out.append(predicate.tokens);
    out.append(predicate.comma);
  }
  return out;
}

// Taken by value, so the caller's declaration keeps its bounds; lifetimes and const parameters
// pass through unchanged.
GenericsDecl with_bound_on_type_params(GenericsDecl generics, const TokenStream& bound) {
  for (GenericParam& p : generics.params) {
    if (p.kind != GenericParamKind::Type) continue;
    if (!p.bounds.empty() && !ends_with_punct(p.bounds, '+')) p.bounds.push_punct('+');
    p.bounds.append(bound);
  }
  return generics;
}

GenericsDecl with_param_first(GenericsDecl generics, GenericParam param) {
  // The new parameter needs a comma only when others follow it. It must arrive without one, or two
  // would be written.
  if (!generics.params.empty()) param.comma.push_punct(',');
  generics.params.insert(generics.params.begin(), std::move(param));
  return generics;
}

GenericParam bare_type_param(std::string_view name) {
  GenericParam p;
  p.kind = GenericParamKind::Type;
  p.name.push_ident(name);
  return p;
}

GenericParam bare_lifetime_param(std::string_view lifetime) {
  GenericParam p;
  p.kind = GenericParamKind::Lifetime;
  // Joint spacing ties the quote to the identifier after it, which is how Rust's token streams
  // represent a lifetime.
  p.name.push_punct('\'', Spacing::Joint);
  // The quote is already pushed, so "'de" and "de" both give the identifier de.
  p.name.push_ident(lifetime.starts_with('\'') ? lifetime.substr(1) : lifetime);
  return p;
}

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE
