#include "clientcore/core/i18n/phone_number_service.h"

#include <glib.h>
#include <phonenumbers/asyoutypeformatter.h>
#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>
#include <phonenumbers/phonenumberutil.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <utility>

#include "clientcore/core/i18n/locale.h"
#include "engine/async/background_queue.h"

namespace velmora::PhoneNumberService {
namespace {

// libphonenumber refuses longer input itself; a longer text is never a number worth parsing.
constexpr std::size_t kMaxNumberLength = 250;
// Free text whose numbers are laid out: a summary line, a usage row. Longer text is shown as it came, and
// the matcher gives up after this many tries, so that a text full of digits never costs more.
constexpr std::size_t kMaxTextLength = 4000;
constexpr int kMaxNumbersInText = 20;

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

// The text as one isolate, without the direction controls it held.
std::string isolated(std::string_view text) {
  std::string out(kIsolateOpen);
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t skip = directionControlAt(text.substr(i))) {
      i += skip;
      continue;
    }
    out += text[i++];
  }
  out += kIsolateClose;
  return out;
}

// The desktop's messages locale (LC_ALL, LC_MESSAGES, LANG): "de_AT.UTF-8@euro" reads as de-AT; the C and
// POSIX locales as none.
i18n::Locale desktopLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string_view text = value;
    text = text.substr(0, text.find_first_of(".@"));
    if (text.empty() || text == "C" || text == "POSIX") return {};
    return i18n::parseLocaleTag(text);
  }
  return {};
}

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

// Where the library stands for display formatting. Written by init() and by its load's thread.
enum class Library { notAsked, loading, ready, failed };
std::atomic<Library>& library() {
  static std::atomic<Library> state{Library::notAsked};
  return state;
}

// Whether display formatting may ask the library now, without waiting for its metadata.
bool libraryUsable() {
  const Library state = library().load(std::memory_order_acquire);
  return state == Library::ready || state == Library::notAsked;
}

}  // namespace

engine::Task<void> init() {
  if (library().load(std::memory_order_acquire) == Library::ready) co_return;
  library().store(Library::loading, std::memory_order_release);
  // The queue lives for the process: a start-up that gave up waiting must not block on the loader.
  static engine::BackgroundQueue* loader = new engine::BackgroundQueue("phone-metadata");
  // The load marks the library ready itself, so that a load the caller stopped waiting for still turns
  // formatting on once it completes.
  engine::Task<bool> load = loader->run([replaced = metadataLoadForTesting()] {
    bool loaded = false;
    try {
      if (replaced) {
        replaced();
        loaded = true;
      } else {
        loaded = ::i18n::phonenumbers::PhoneNumberUtil::GetInstance() != nullptr;
      }
    } catch (...) {
      library().store(Library::failed, std::memory_order_release);
      throw;
    }
    library().store(loaded ? Library::ready : Library::failed, std::memory_order_release);
    return loaded;
  });
  if (!co_await std::move(load)) throw std::runtime_error("The phone number metadata could not be loaded");
}

void setMetadataLoadForTesting(std::function<void()> load) {
  // A replaced load is run by the next init() even when an earlier one already loaded the library in this
  // process.
  if (load) library().store(Library::notAsked, std::memory_order_release);
  metadataLoadForTesting() = std::move(load);
}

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

namespace {

std::size_t countDigits(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

// The layout of a number part while it is typed, without the library.
std::string typedFallback(std::string_view number, std::string_view region) {
  std::string digits;
  for (char c : number)
    if (c >= '0' && c <= '9') digits.push_back(c);
  if (digits.empty()) return std::string(number);
  const bool plus = number.front() == '+';
  const bool nanp = region == "US" || region == "CA";
  const auto northAmerican = [](std::string_view d, std::string prefix) {
    std::string out = std::move(prefix);
    if (d.size() <= 3) return out.append(d);
    out.append(d.substr(0, 3)).append(") ");
    if (d.size() <= 6) return out.append(d.substr(3));
    return out.append(d.substr(3, 3)).append("-").append(d.substr(6));
  };
  if (plus && nanp && digits.front() == '1' && digits.size() <= 11)
    return northAmerican(std::string_view(digits).substr(1), "+1 (");
  if (plus) return "+" + digits;
  if (!nanp || digits.size() > 10) return digits;
  if (digits.size() <= 3) return digits;
  return northAmerican(digits, "(");
}

// The library's international form of a number part, or the part itself when no country reads it. A
// number without its country calling code ("312 555 0186", as contacts are often saved) is read in the
// region national numbers are read in, so that it shows as every other number does ("+1 312-555-0186").
std::string internationalForm(const std::string& number) {
  using ::i18n::phonenumbers::PhoneNumber;
  using ::i18n::phonenumbers::PhoneNumberUtil;
  const PhoneNumberUtil* util = PhoneNumberUtil::GetInstance();
  PhoneNumber parsed;
  const bool international = number.find('+') != std::string::npos;
  const std::string region = international ? std::string("ZZ") : defaultRegion();
  if (util->Parse(number, region, &parsed) != PhoneNumberUtil::NO_PARSING_ERROR) return number;
  if (!util->IsPossibleNumber(parsed)) return number;
  // A national number that is no whole number of its region (a short code, a part typed so far) stays as it
  // was written.
  if (!international && !util->IsValidNumber(parsed)) return number;
  std::string formatted;
  util->Format(parsed, PhoneNumberUtil::INTERNATIONAL, &formatted);
  return formatted;
}

}  // namespace

std::string formatForDisplay(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() > kMaxNumberLength) return std::string(text);
  // The touch-tone tail is played after the call connects, pause by pause: it is shown as it was typed and
  // never laid out as an extension.
  auto [number, tail] = splitDtmfExtension(text);
  if (number.empty()) return tail;
  if (!libraryUsable() || countDigits(number) < 3) return number + tail;
  const std::string formatted = internationalForm(number);
  // An answer that dropped a digit is not shown; the plain layout of the number's region stands instead.
  if (!formatted.empty() && countDigits(formatted) >= countDigits(number)) return formatted + tail;
  return typedFallback(number, defaultRegion()) + tail;
}

std::string formatAsTyped(std::string_view text, std::string_view region) {
  if (text.empty()) return {};
  auto [number, tail] = splitDtmfExtension(text);
  if (number.empty()) return tail;
  if (number.size() > kMaxNumberLength || countDigits(number) < 3) return number + tail;
  using ::i18n::phonenumbers::AsYouTypeFormatter;
  using ::i18n::phonenumbers::PhoneNumberUtil;
  const std::string regionCode(region.empty() ? "US" : region);
  if (!libraryUsable()) return typedFallback(number, regionCode) + tail;
  std::unique_ptr<AsYouTypeFormatter> formatter(
      PhoneNumberUtil::GetInstance()->GetAsYouTypeFormatter(regionCode));
  std::string result;
  for (char c : number) {
    if ((c >= '0' && c <= '9') || c == '+') formatter->InputDigit(static_cast<unsigned char>(c), &result);
  }
  if (result.empty() || countDigits(result) < countDigits(number)) result = typedFallback(number, regionCode);
  return result + tail;
}

std::string formatForDisplayLtr(std::string_view text) { return ltrIsolate(formatForDisplay(text)); }

std::string nameOrNumberForDisplay(std::string_view text) {
  return isNumberLike(text) ? formatForDisplayLtr(text) : std::string(text);
}

std::string formatNumbersInText(std::string_view text) {
  if (text.empty() || text.size() > kMaxTextLength) return std::string(text);
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::string(text);
  if (!libraryUsable() || std::none_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::string(text);
  using ::i18n::phonenumbers::PhoneNumberMatch;
  using ::i18n::phonenumbers::PhoneNumberMatcher;
  using ::i18n::phonenumbers::PhoneNumberUtil;
  const std::string whole(text);
  // Only whole valid numbers are taken: "room 1234567" or "10:30" are left alone.
  PhoneNumberMatcher matcher(*PhoneNumberUtil::GetInstance(), whole, defaultRegion(),
                             PhoneNumberMatcher::VALID, kMaxNumbersInText);
  std::string out;
  std::size_t at = 0;
  PhoneNumberMatch match;
  while (matcher.HasNext() && matcher.Next(&match)) {
    // The matcher's positions are byte offsets into the UTF-8 text.
    const auto start = static_cast<std::size_t>(match.start());
    const auto length = static_cast<std::size_t>(match.length());
    if (start < at || start + length > whole.size()) break;
    out.append(whole, at, start - at);
    out += formatForDisplayLtr(whole.substr(start, length));
    at = start + length;
  }
  out.append(whole, at, std::string::npos);
  return out;
}

std::string ltrIsolate(std::string_view text) {
  if (text.empty()) return {};
  if (text.starts_with(kIsolateOpen) && text.ends_with(kIsolateClose) &&
      text.size() >= kIsolateOpen.size() + kIsolateClose.size()) {
    const std::string_view inner =
        text.substr(kIsolateOpen.size(), text.size() - kIsolateOpen.size() - kIsolateClose.size());
    // Already one isolate with nothing inside that could steer the direction.
    if (isolated(inner) == text) return std::string(text);
  }
  return isolated(text);
}

std::string defaultRegion(std::optional<std::string_view> locale, std::optional<std::string_view> override) {
  if (override && isTwoLetterCode(*override)) return upperCased(*override);
  const i18n::Locale read = locale ? i18n::parseLocaleTag(*locale) : desktopLocale();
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
