/*
 * Makes PKCE pairs by hashing a fresh random verifier into its challenge.
 */
#include "clientcore/core/auth/oauth/pkce.h"

#include "clientcore/core/auth/oauth/random_url_safe_token.h"
#include "clientcore/core/utils/canonical_base64.h"
#include "clientcore/core/utils/sha256.h"

namespace velmora::oauth {

Pkce Pkce::generate() {
  Pkce pair;
  pair.verifier = randomUrlSafeToken(64);
  pair.codeChallenge = challengeFor(pair.verifier);
  return pair;
}

std::string Pkce::challengeFor(std::string_view verifier) {
  // Hashes the verifier's text, not the random bytes behind it; the 32-byte digest becomes 43
  // characters.
  return utils::encodeBase64UrlNoPadding(utils::sha256Digest(verifier));
}

}  // namespace velmora::oauth
