/*
 * Turns random bytes from libsodium into URL-safe text, for example 32 bytes into 43 characters.
 */
#include "clientcore/core/auth/oauth/random_url_safe_token.h"

#include <sodium.h>

#include <vector>

#include "clientcore/core/utils/canonical_base64.h"
#include "clientcore/core/utils/sodium_init.h"

namespace velmora::oauth {

std::string randomUrlSafeToken(std::size_t bytes) {
  if (bytes == 0) return {};
  utils::ensureSodium();
  std::vector<std::uint8_t> random(bytes);
  randombytes_buf(random.data(), random.size());
  std::string token = utils::encodeBase64UrlNoPadding(random);
  // Clears the raw bytes only; the returned token is just as secret and is the caller's to
  // protect.
  sodium_memzero(random.data(), random.size());
  return token;
}

}  // namespace velmora::oauth
