#include "clientcore/core/utils/utf16_text.h"

#include <cstdint>

namespace velmora::utils {

namespace {

constexpr std::uint32_t kInvalid = 0xffffffff;

// Decodes the character at `at` and moves past it; kInvalid (and one byte) for a malformed sequence.
std::uint32_t decode(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  std::size_t length = 0;
  std::uint32_t value = 0;
  std::uint32_t minimum = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    value = lead & 0x1fu;
    minimum = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    value = lead & 0x0fu;
    minimum = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    value = lead & 0x07u;
    minimum = 0x10000;
  } else {
    ++at;
    return kInvalid;
  }
  if (text.size() - at < length) {
    ++at;
    return kInvalid;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const std::uint8_t next = byte(at + i);
    if ((next & 0xc0u) != 0x80u) {
      ++at;
      return kInvalid;
    }
    value = (value << 6) | (next & 0x3fu);
  }
  if (value < minimum || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) {
    ++at;
    return kInvalid;
  }
  at += length;
  return value;
}

// A key whose order is the UTF-16 order of the characters: U+E000..U+FFFF move above the supplementary
// planes, whose leading surrogates (U+D800..U+DBFF) sort before them. Malformed bytes sort last.
std::uint64_t sortKey(std::uint32_t character, std::uint8_t rawByte) {
  if (character == kInvalid) return 0x1000000u + rawByte;
  if (character >= 0xe000 && character <= 0xffff) return character + 0x200000u;
  return character;
}

}  // namespace

std::optional<std::size_t> utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t at = 0; at < utf8.size();) {
    const std::uint32_t character = decode(utf8, at);
    if (character == kInvalid) return std::nullopt;
    units += character >= 0x10000 ? 2 : 1;
  }
  return units;
}

int compareUtf16(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const auto rawA = static_cast<std::uint8_t>(a[i]);
    const auto rawB = static_cast<std::uint8_t>(b[j]);
    const std::uint64_t keyA = sortKey(decode(a, i), rawA);
    const std::uint64_t keyB = sortKey(decode(b, j), rawB);
    if (keyA != keyB) return keyA < keyB ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace velmora::utils
