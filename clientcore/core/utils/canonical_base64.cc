/*
 * Encodes bytes as Base64 through libsodium and decodes only text that survives a round trip. Both
 * encoders share encodeVariant and differ only in the alphabet and padding; decodeCanonicalBase64
 * calls encodeBase64 to check its own result.
 */
#include "clientcore/core/utils/canonical_base64.h"

#include <sodium.h>

#include "clientcore/core/utils/sodium_init.h"

namespace velmora::utils {
namespace {
std::string encodeVariant(const std::uint8_t* data, std::size_t size, int variant) {
  ensureSodium();
  std::string out(sodium_base64_ENCODED_LEN(size, variant), '\0');
  sodium_bin2base64(out.data(), out.size(), data, size, variant);
  out.resize(out.size() - 1);  // the terminating NUL that libsodium counts in the length
  return out;
}
}  // namespace

std::string encodeBase64(const std::uint8_t* data, std::size_t size) {
  return encodeVariant(data, size, sodium_base64_VARIANT_ORIGINAL);
}

std::string encodeBase64UrlNoPadding(const std::uint8_t* data, std::size_t size) {
  return encodeVariant(data, size, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
}

std::optional<std::vector<std::uint8_t>> decodeCanonicalBase64(std::string_view text) {
  ensureSodium();
  // Four characters give at most three bytes, and the extra three cover an incomplete last group:
  // 5 characters get room for 6 bytes.
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  // Given an end pointer, libsodium reports success even when it stops early, so leftover text
  // must be caught here.
  if (end != text.data() + text.size()) return std::nullopt;
  bytes.resize(length);
  if (encodeBase64(bytes) != text) return std::nullopt;
  return bytes;
}

}  // namespace velmora::utils
