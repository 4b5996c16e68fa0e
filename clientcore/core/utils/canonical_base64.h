#pragma once

// Standard Base64 (with "=" padding) that accepts only the canonical text of its bytes: encoding the decoded
// bytes again must give back exactly the input. Missing padding, a non-zero bit in the last character, line
// breaks or blanks are refused, so that one key or signature has exactly one accepted spelling.
//
// Beside it the URL-safe alphabet without padding (RFC 4648 section 5, "-" and "_" for "+" and "/", no "="),
// which is what OAuth puts into URLs and form fields: random state and nonce values, PKCE verifiers and
// challenges.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::utils {

std::optional<std::vector<std::uint8_t>> decodeCanonicalBase64(std::string_view text);
std::string encodeBase64(const std::uint8_t* data, std::size_t size);
inline std::string encodeBase64(const std::vector<std::uint8_t>& bytes) {
  return encodeBase64(bytes.data(), bytes.size());
}

std::string encodeBase64UrlNoPadding(const std::uint8_t* data, std::size_t size);
template <std::size_t N>
std::string encodeBase64UrlNoPadding(const std::array<std::uint8_t, N>& bytes) {
  return encodeBase64UrlNoPadding(bytes.data(), bytes.size());
}
inline std::string encodeBase64UrlNoPadding(const std::vector<std::uint8_t>& bytes) {
  return encodeBase64UrlNoPadding(bytes.data(), bytes.size());
}

}  // namespace velmora::utils
