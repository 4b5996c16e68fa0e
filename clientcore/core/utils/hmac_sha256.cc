/*
 * Computes the authenticator with libsodium's init, update and final calls, because the one-shot
 * function takes only a fixed 32-byte key.
 */
#include "clientcore/core/utils/hmac_sha256.h"

#include <sodium.h>

#include "clientcore/core/utils/sodium_init.h"

namespace velmora::utils {

static_assert(crypto_auth_hmacsha256_BYTES == 32);

HmacSha256Digest hmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message) {
  ensureSodium();
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, key.data(), key.size());
  crypto_auth_hmacsha256_update(&state, message.data(), message.size());
  HmacSha256Digest digest{};
  crypto_auth_hmacsha256_final(&state, digest.data());
  // The state is derived from the key, so it is wiped before returning.
  sodium_memzero(&state, sizeof state);
  return digest;
}

}  // namespace velmora::utils
