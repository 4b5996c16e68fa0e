#pragma once

// SHA-256 over libsodium: a one-shot digest in lower-case hexadecimal or as its 32 raw bytes (for encodings
// that carry the digest itself, such as a PKCE code challenge), and an incremental hasher for data that
// arrives in chunks (downloaded packages are hashed while they stream to disk, never held whole).

#include <sodium.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::utils {

std::string sha256Hex(std::string_view bytes);
std::string sha256Hex(const std::uint8_t* data, std::size_t size);

using Sha256Digest = std::array<std::uint8_t, crypto_hash_sha256_BYTES>;
Sha256Digest sha256Digest(std::string_view bytes);

class Sha256 {
 public:
  Sha256();
  void update(std::string_view chunk);
  // The digest in lower-case hexadecimal; the hasher cannot be updated afterwards.
  std::string finishHex();

 private:
  crypto_hash_sha256_state state_;
  bool finished_ = false;
};

}  // namespace velmora::utils
