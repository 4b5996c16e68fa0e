#pragma once

// HMAC-SHA256 (RFC 2104) over libsodium, with a key of any length: the 32-byte authenticator of `message`.

#include <array>
#include <cstdint>
#include <span>

namespace velmora::utils {

using HmacSha256Digest = std::array<std::uint8_t, 32>;

HmacSha256Digest hmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message);

}  // namespace velmora::utils
