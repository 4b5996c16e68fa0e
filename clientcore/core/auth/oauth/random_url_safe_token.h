#pragma once

#include <cstddef>
#include <string>

namespace velmora::oauth {

// `bytes` bytes from the secure random generator, in the URL-safe Base64 alphabet without padding: the
// state, nonce and PKCE verifier values of the OAuth flows. 32 bytes give 43 characters, 64 give 86.
std::string randomUrlSafeToken(std::size_t bytes = 32);

}  // namespace velmora::oauth
