#include "encode/encode.hpp"

#include "model/generics.hpp"
#include "model/item.hpp"
#include "model/quote.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE::encode {

// The item's own generics serve unchanged, since the encoder type is a parameter of the method
// rather than of the impl.
TokenStream fake_encode(const TokenStream& input) {
  const ItemInput item = parse_item_or_fail(input, "Unable to parse input");
  return quote(
      "impl #impl_generics ::bincode::Encode for #name #type_generics #where_clause {"
      "  fn encode<E: ::bincode::enc::Encoder>(&self, _encoder: &mut E)"
      "      -> ::std::result::Result<(), ::bincode::error::EncodeError> {"
      "    ::std::result::Result::Ok(())"
      "  }"
      "}",
      {{"impl_generics", impl_generics(item.generics)},
       {"name", item.name},
       {"type_generics", type_generics(item.generics)},
       {"where_clause", where_clause(item.generics)}});
}

TokenStream fake_decode(const TokenStream& input) {
  ItemInput item = parse_item_or_fail(input, "Unable to parse input");
  // What the impls render of the item's own generics is taken first: its
  // parameters then move on into the decoders' lists, each one built from
  // the last rather than copied.
  const TokenStream item_type_generics = type_generics(item.generics);
  const TokenStream item_where_clause = where_clause(item.generics);
  // `Context` names the decoder's context in the trait arguments and the
  // bound of `D` as well, so it must be the very parameter inserted here.
  GenericsDecl decode_generics = with_param_first(std::move(item.generics), bare_type_param("Context"));
  const TokenStream decode_impl_generics = impl_generics(decode_generics);
  const GenericsDecl borrow_generics = with_param_first(std::move(decode_generics), bare_lifetime_param("'de"));
  return quote(
      "impl #decode_impl_generics ::bincode::Decode<Context> for #name #type_generics #where_clause {"
      "  fn decode<D: ::bincode::de::Decoder<Context = Context>>(_decoder: &mut D)"
      "      -> ::std::result::Result<Self, ::bincode::error::DecodeError> {"
      "    ::std::result::Result::Ok(Self::default())"
      "  }"
      "}"
      "impl #borrow_impl_generics ::bincode::BorrowDecode<'de, Context> for #name #type_generics #where_clause {"
      "  fn borrow_decode<D: ::bincode::de::BorrowDecoder<'de, Context = Context>>(_decoder: &mut D)"
      "      -> ::std::result::Result<Self, ::bincode::error::DecodeError> {"
      "    ::std::result::Result::Ok(Self::default())"
      "  }"
      "}",
      {{"decode_impl_generics", decode_impl_generics},
       {"borrow_impl_generics", impl_generics(borrow_generics)},
       {"name", item.name},
       {"type_generics", item_type_generics},
       {"where_clause", item_where_clause}});
}

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE::encode
