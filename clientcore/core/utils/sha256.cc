/*
 * Hashes with libsodium, in one call or in chunks, and each entry point runs ensureSodium before
 * the first hash call. A Sha256 object takes any number of updates and then one finishHex, with
 * finished_ guarding that order.
 */
#include "clientcore/core/utils/sha256.h"

#include <stdexcept>

#include "clientcore/core/utils/sodium_init.h"

namespace velmora::utils {
namespace {
std::string toHex(const unsigned char* digest, std::size_t size) {
  // sodium_bin2hex also writes a closing zero byte, so 32 digest bytes need 65 characters; the
  // resize then leaves 64.
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), digest, size);
  hex.resize(size * 2);
  return hex;
}
}  // namespace

std::string sha256Hex(const std::uint8_t* data, std::size_t size) {
  ensureSodium();
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, data, size);
  return toHex(digest, sizeof digest);
}

std::string sha256Hex(std::string_view bytes) {
  return sha256Hex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

Sha256Digest sha256Digest(std::string_view bytes) {
  ensureSodium();
  Sha256Digest digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return digest;
}

Sha256::Sha256() {
  ensureSodium();
  crypto_hash_sha256_init(&state_);
}

void Sha256::update(std::string_view chunk) {
  if (finished_) throw std::logic_error("Sha256 updated after finishHex");
  crypto_hash_sha256_update(&state_, reinterpret_cast<const unsigned char*>(chunk.data()), chunk.size());
}

std::string Sha256::finishHex() {
  if (finished_) throw std::logic_error("Sha256 finished twice");
  // Finalising uses up the state, so the flag bars both further updates and a second finish.
  finished_ = true;
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256_final(&state_, digest);
  return toHex(digest, sizeof digest);
}

}  // namespace velmora::utils
