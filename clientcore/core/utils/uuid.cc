/*
 * Builds and checks UUID text. The three generators each fill 16 bytes, from random data, the
 * clock or a SHA-1 digest, and hand them to one formatter that stamps version and variant. The
 * random generators call ensureSodium() before drawing bytes; the name-based one needs no such
 * call. Checking is strict about lower case, while the namespace parser takes either case, so a
 * namespace accepted there may still fail the canonical checks.
 */
#include "clientcore/core/utils/uuid.h"

#include <glib.h>
#include <sodium.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/utils/sodium_init.h"

namespace velmora::utils {

namespace {

std::string canonicalText(std::array<std::uint8_t, 16> bytes, std::uint8_t version) {
  // The high half of byte 6 gives way to the version: 0xff with version 7 becomes 0x7f.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | (version << 4));
  // The top two bits become binary 10, so this byte's first digit is 8, 9, a or b: 0xff gives
  // 0xbf.
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Counts bytes, not characters: dashes before bytes 4, 6, 8 and 10 land at text positions 8,
    // 13, 18 and 23.
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(kHex[bytes[i] >> 4]);
    text.push_back(kHex[bytes[i] & 0x0f]);
  }
  return text;
}

bool isCanonicalUuid(std::string_view text, char version) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  if (text[14] != version) return false;
  const char variant = text[19];
  return variant == '8' || variant == '9' || variant == 'a' || variant == 'b';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The 16 bytes of a UUID in 8-4-4-4-12 hexadecimal form, either case; nothing for another text.
std::optional<std::array<std::uint8_t, 16>> uuidBytes(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  std::array<std::uint8_t, 16> bytes{};
  std::size_t next = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    const int high = hexValue(text[i]);
    // Cannot run past the end: the length is 36 and each group has an even number of digits, so
    // the last pair starts at 34.
    const int low = hexValue(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[next++] = static_cast<std::uint8_t>((high << 4) | low);
    i += 2;
  }
  return bytes;
}

}  // namespace

std::string uuidV4() {
  ensureSodium();
  std::array<std::uint8_t, 16> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  return canonicalText(bytes, 4);
}

std::string uuidV7() {
  ensureSodium();
  std::array<std::uint8_t, 16> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  // The wall clock on purpose: the time stamp orders ids across processes and machines.
  const auto millis = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                     std::chrono::system_clock::now().time_since_epoch())
                                                     .count());
  // Most significant byte first, over the first six random bytes, so that text order follows time;
  // ids of the same millisecond fall in random order.
  for (int i = 0; i < 6; ++i)
    bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(millis >> (40 - 8 * i));
  return canonicalText(bytes, 7);
}

std::string uuidV5(std::string_view namespaceUuid, std::string_view name) {
  const std::optional<std::array<std::uint8_t, 16>> space = uuidBytes(namespaceUuid);
  // Thrown before the checksum is allocated, so nothing is left to free.
  if (!space) throw ArgumentError("namespaceUuid", "Invalid namespace UUID", std::string(namespaceUuid));
  GChecksum* sha1 = g_checksum_new(G_CHECKSUM_SHA1);
  g_checksum_update(sha1, space->data(), static_cast<gssize>(space->size()));
  g_checksum_update(sha1, reinterpret_cast<const guchar*>(name.data()), static_cast<gssize>(name.size()));
  std::array<std::uint8_t, 20> digest{};
  gsize length = digest.size();
  g_checksum_get_digest(sha1, digest.data(), &length);
  g_checksum_free(sha1);
  std::array<std::uint8_t, 16> bytes{};
  // SHA-1 gives 20 bytes; the last four are dropped.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = digest[i];
  return canonicalText(bytes, 5);
}

bool isCanonicalUuidV4(std::string_view text) { return isCanonicalUuid(text, '4'); }
bool isCanonicalUuidV7(std::string_view text) { return isCanonicalUuid(text, '7'); }
bool isCanonicalUuidV5(std::string_view text) { return isCanonicalUuid(text, '5'); }

}  // namespace velmora::utils
