// The three renderings of a parameter list and the two operations that
// generators apply to a copy of it.
#pragma once

#include <string_view>

#include "host/talvex_version.h"
#include "model/item.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE {

// `<'a, T: Bound, const N: usize>`: bounds kept, defaults dropped, lifetimes
// first; nothing at all when there is no parameter.
TokenStream impl_generics(const GenericsDecl& generics);
// `<'a, T, N>`: names only.
TokenStream type_generics(const GenericsDecl& generics);
// `where P1, P2,` as written; nothing when there is no predicate.
TokenStream where_clause(const GenericsDecl& generics);

// Appends `bound` to every type parameter's bounds, with a `+` before it
// unless the list is empty or already ends with one.
GenericsDecl with_bound_on_type_params(GenericsDecl generics, const TokenStream& bound);
// Inserts a bare parameter (no attributes, bounds or default) first.
GenericsDecl with_param_first(GenericsDecl generics, GenericParam param);

GenericParam bare_type_param(std::string_view name);
// `lifetime` is written with its quote: "'de".
GenericParam bare_lifetime_param(std::string_view lifetime);

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE
