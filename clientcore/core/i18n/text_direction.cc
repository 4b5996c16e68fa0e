#include "clientcore/core/i18n/text_direction.h"

#include <unicode/locid.h>

namespace velmora::i18n {

namespace {

constexpr std::string_view kLeftToRightIsolate = "\u2066";
constexpr std::string_view kPopDirectionalIsolate = "\u2069";

// The length of the UTF-8 sequence of a direction control at the start of text, or 0: ALM (U+061C), LRM and
// RLM (U+200E, U+200F), the embeddings and overrides U+202A to U+202E, the isolates U+2066 to U+2069.
std::size_t directionControlAt(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (text.size() >= 2 && byte(0) == 0xD8 && byte(1) == 0x9C) return 2;
  if (text.size() < 3 || byte(0) != 0xE2) return 0;
  if (byte(1) == 0x80 && (byte(2) == 0x8E || byte(2) == 0x8F || (byte(2) >= 0xAA && byte(2) <= 0xAE)))
    return 3;
  if (byte(1) == 0x81 && byte(2) >= 0xA6 && byte(2) <= 0xA9) return 3;
  return 0;
}

}  // namespace

bool isRightToLeft(const Locale& locale) {
  if (locale.language.empty()) return false;
  const icu::Locale icuLocale(locale.underscoreName().c_str());
  return !icuLocale.isBogus() && icuLocale.isRightToLeft();
}

std::string isolateLeftToRight(std::string_view text) {
  std::string out(kLeftToRightIsolate);
  out.reserve(text.size() + kLeftToRightIsolate.size() + kPopDirectionalIsolate.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (const std::size_t skip = directionControlAt(text.substr(i))) {
      i += skip;
      continue;
    }
    out += text[i++];
  }
  out += kPopDirectionalIsolate;
  return out;
}

}  // namespace velmora::i18n
