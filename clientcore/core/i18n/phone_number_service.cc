#include "clientcore/core/i18n/phone_number_service.h"

#include <glib.h>
#include <phonenumbers/phonenumberutil.h>

#include <array>
#include <utility>

#include "clientcore/core/i18n/device_locales.h"
#include "clientcore/core/i18n/locale.h"
#include "clientcore/core/i18n/text_direction.h"
#include "engine/async/background_queue.h"

namespace velmora::PhoneNumberService {
namespace {

// libphonenumber refuses longer input itself; a longer text is never a number worth parsing.
constexpr std::size_t kMaxNumberLength = 250;

// The white space of the pattern's \s: ECMAScript's set.
bool isPatternSpace(gunichar c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

bool isPhonePunctuation(gunichar c) {
  switch (c) {
    case '-':
    case '+':
    case '(':
    case ')':
    case '.':
    case ',':
    case ';':
    case '*':
    case '#':
    case '/':
      return true;
    default:
      return (c >= 0x2010 && c <= 0x2015) || isPatternSpace(c);
  }
}

constexpr std::string_view kIsolateOpen = "\u2066";
constexpr std::string_view kIsolateClose = "\u2069";
// E.164 allows at most 15 digits after the "+".
constexpr std::size_t kMaxE164Digits = 15;

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string asciiDigits(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (isAsciiDigit(c)) digits.push_back(c);
  }
  return digits;
}

std::string upperCased(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool isTwoLetterCode(std::string_view text) {
  return text.size() == 2 && isAsciiLetter(text[0]) && isAsciiLetter(text[1]);
}

std::optional<std::string> e164FromDigits(std::string_view digits) {
  if (digits.empty() || digits.size() > kMaxE164Digits) return std::nullopt;
  return "+" + std::string(digits);
}

std::function<void()>& metadataLoadForTesting() {
  static std::function<void()> load;
  return load;
}

}  // namespace

engine::Task<void> init() {
  // The queue lives for the process: a start-up that gave up waiting must not block on the loader.
  static engine::BackgroundQueue* loader = new engine::BackgroundQueue("phone-metadata");
  engine::Task<bool> load = loader->run([replaced = metadataLoadForTesting()] {
    if (replaced) {
      replaced();
      return true;
    }
    return ::i18n::phonenumbers::PhoneNumberUtil::GetInstance() != nullptr;
  });
  co_await std::move(load);
}

void setMetadataLoadForTesting(std::function<void()> load) { metadataLoadForTesting() = std::move(load); }

bool isNumberLike(std::string_view text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return false;
  bool digit = false;
  const char* end = text.data() + text.size();
  for (const char* p = text.data(); p < end; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (!isPhonePunctuation(c)) {
      return false;
    }
  }
  return digit;
}

bool isE164Like(std::string_view text) {
  std::string kept;
  for (char c : text) {
    if ((c >= '0' && c <= '9') || c == '+') kept.push_back(c);
    if (kept.size() > 16) return false;
  }
  std::string_view digits = kept;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.size() < 7 || digits.size() > 15) return false;
  if (digits.front() < '1' || digits.front() > '9') return false;
  return digits.find('+') == std::string_view::npos;
}

std::string formatForDisplay(std::string_view text) {
  std::string input(text);
  if (input.size() > kMaxNumberLength) return input;
  using ::i18n::phonenumbers::PhoneNumber;
  using ::i18n::phonenumbers::PhoneNumberUtil;
  const PhoneNumberUtil* util = PhoneNumberUtil::GetInstance();
  PhoneNumber number;
  if (util->Parse(input, "ZZ", &number) != PhoneNumberUtil::NO_PARSING_ERROR) return input;
  if (!util->IsPossibleNumber(number)) return input;
  std::string formatted;
  util->Format(number, PhoneNumberUtil::INTERNATIONAL, &formatted);
  return formatted.empty() ? input : formatted;
}

std::string formatForDisplayLtr(std::string_view text) { return ltrIsolate(formatForDisplay(text)); }

std::string ltrIsolate(std::string_view text) {
  if (text.empty()) return {};
  if (text.starts_with(kIsolateOpen) && text.ends_with(kIsolateClose) &&
      text.size() >= kIsolateOpen.size() + kIsolateClose.size()) {
    const std::string_view inner =
        text.substr(kIsolateOpen.size(), text.size() - kIsolateOpen.size() - kIsolateClose.size());
    // Already one isolate with nothing inside that could steer the direction.
    if (i18n::isolateLeftToRight(inner) == text) return std::string(text);
  }
  return i18n::isolateLeftToRight(text);
}

std::string defaultRegion(std::optional<std::string_view> locale, std::optional<std::string_view> override) {
  if (override && isTwoLetterCode(*override)) return upperCased(*override);
  i18n::Locale read;
  if (locale) {
    read = i18n::parseLocaleTag(*locale);
  } else {
    const std::vector<i18n::Locale> preferred = i18n::deviceLocales(i18n::processEnvironment());
    if (!preferred.empty()) read = preferred.front();
  }
  if (read.region) {
    const std::string region = i18n::canonicalRegion(*read.region);
    if (isTwoLetterCode(region)) return upperCased(region);
  }
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kLanguageRegions{{
      {"en", "US"},
      {"es", "ES"},
      {"fr", "FR"},
      {"de", "DE"},
      {"it", "IT"},
      {"nl", "NL"},
      {"pl", "PL"},
      {"pt", "PT"},
      {"tr", "TR"},
      {"ja", "JP"},
      {"ko", "KR"},
      {"zh", "CN"},
      {"ar", "SA"},
  }};
  const std::string language = i18n::canonicalLanguage(read.language);
  for (const auto& [code, region] : kLanguageRegions) {
    if (language == code) return std::string(region);
  }
  return "US";
}

std::pair<std::string, std::string> splitDtmfExtension(std::string_view text) {
  const std::size_t at = text.find_first_of(",;");
  if (at == std::string_view::npos) return {std::string(text), std::string()};
  return {std::string(text.substr(0, at)), std::string(text.substr(at))};
}

std::string extractDigitsForRate(std::string_view text) {
  return asciiDigits(splitDtmfExtension(text).first);
}

std::optional<std::string> e164Of(std::string_view text, std::string_view region, bool strict) {
  const std::string numberPart = splitDtmfExtension(text).first;
  if (numberPart.size() > kMaxNumberLength) return std::nullopt;
  using ::i18n::phonenumbers::PhoneNumber;
  using ::i18n::phonenumbers::PhoneNumberUtil;
  const PhoneNumberUtil* util = PhoneNumberUtil::GetInstance();
  PhoneNumber number;
  if (util->Parse(numberPart, std::string(region), &number) == PhoneNumberUtil::NO_PARSING_ERROR) {
    std::string formatted;
    util->Format(number, PhoneNumberUtil::E164, &formatted);
    if (formatted.size() > 1 && formatted.front() == '+') return e164FromDigits(asciiDigits(formatted));
    return std::nullopt;
  }
  const std::string digits = asciiDigits(numberPart);
  std::string_view trimmed = numberPart;
  while (!trimmed.empty() && isPatternSpace(static_cast<unsigned char>(trimmed.front())))
    trimmed.remove_prefix(1);
  if (trimmed.starts_with('+')) return e164FromDigits(digits);
  if (strict || digits.size() < 10) return std::nullopt;
  return e164FromDigits(digits);
}

engine::Task<std::optional<std::string>> toE164(std::string text, std::string region, bool strict) {
  co_return e164Of(text, region, strict);
}

std::string webRTCDialIdentity(std::optional<std::string_view> text) {
  if (!text || text->empty() || text->size() > kMaxNumberLength) return {};
  for (char c : *text) {
    if (isAsciiLetter(c)) return std::string(*text);
  }
  std::string kept;
  for (char c : *text) {
    if (isAsciiDigit(c) || c == '+') kept.push_back(c);
  }
  if (!kept.empty() && kept.front() != '+' && kept.size() >= 10) kept.insert(kept.begin(), '+');
  return kept;
}

}  // namespace velmora::PhoneNumberService
