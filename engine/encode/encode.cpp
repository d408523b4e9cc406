#include "encode/encode.hpp"

#include "model/errors.hpp"

namespace talvex::encode {

TokenStream fake_encode(const TokenStream&) { fail("fake_encode is not implemented yet"); }

}  // namespace talvex::encode

namespace talvex::encode {

TokenStream fake_decode(const TokenStream&) { fail("fake_decode is not implemented yet"); }

}  // namespace talvex::encode
