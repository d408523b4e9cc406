// FakeEncode and FakeDecode: placeholder bincode implementations that encode
// nothing and decode to Self::default(). (The token buffers' codec is
// model/wire.hpp's.)
#pragma once

#include "host/talvex_version.h"
#include "model/tokens.hpp"

namespace talvex::inline TALVEX_VERSION_NAMESPACE::encode {

TokenStream fake_encode(const TokenStream& input);
TokenStream fake_decode(const TokenStream& input);

}  // namespace talvex::inline TALVEX_VERSION_NAMESPACE::encode
