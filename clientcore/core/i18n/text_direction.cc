#include "clientcore/core/i18n/text_direction.h"

#include <unicode/locid.h>

#include "clientcore/core/i18n/phone_number_service.h"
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

// What may stand in an address as this text reads one: printable ASCII. White space, letters of other scripts
// and direction controls end it.
bool isAddressByte(char c) { return c > 0x20 && c < 0x7F; }

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Sentence punctuation that follows an address rather than belonging to it.
bool endsASentence(char c) {
  return c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?' || c == ')';
}

// The length of the address that a run of address bytes starts with, or 0 when it starts with none: a scheme
// of letters followed by "://" and what follows it, or an e-mail address (something before one "@", a dot
// after it). Sentence punctuation at the end of the run is left out.
std::size_t addressEnd(std::string_view run) {
  std::size_t letters = 0;
  while (letters < run.size() && isAsciiLetter(run[letters])) ++letters;
  const bool url = letters > 0 && run.substr(letters).starts_with("://");
  const std::size_t at = run.find('@');
  const bool email = !url && at != std::string_view::npos && at > 0 &&
                     run.find('.', at) != std::string_view::npos &&
                     run.find('@', at + 1) == std::string_view::npos;
  if (!url && !email) return 0;
  std::size_t end = run.size();
  while (end > 0 && endsASentence(run[end - 1]) && !(url && end <= letters + 3)) --end;
  if (email && (end <= at + 1 || run.find('.', at) >= end)) return 0;
  return end;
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

std::string isolateAddresses(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (!isAddressByte(text[i])) {
      out += text[i++];
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && isAddressByte(text[end])) ++end;
    // Opening brackets and quotes before an address stay outside it.
    while (i < end && std::string_view("([{<\"'").find(text[i]) != std::string_view::npos) out += text[i++];
    const std::string_view run = text.substr(i, end - i);
    const std::size_t address = addressEnd(run);
    if (address > 0) {
      out += isolateLeftToRight(run.substr(0, address));
      out.append(run.substr(address));
    } else {
      out.append(run);
    }
    i = end;
  }
  return out;
}

std::string isolateForText(std::string_view value) {
  // The isolate drops direction controls inside a number; whether it is a number is read without them too.
  const std::string isolated = isolateLeftToRight(value);
  const std::string_view inner = std::string_view(isolated).substr(
      kLeftToRightIsolate.size(),
      isolated.size() - kLeftToRightIsolate.size() - kPopDirectionalIsolate.size());
  return PhoneNumberService::isNumberLike(inner) ? isolated : isolateAddresses(value);
}

}  // namespace velmora::i18n
