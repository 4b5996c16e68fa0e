#include "clientcore/core/i18n/phone_number_service.h"

#include <glib.h>
#include <phonenumbers/phonenumberutil.h>

#include <utility>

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
    return i18n::phonenumbers::PhoneNumberUtil::GetInstance() != nullptr;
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
  using i18n::phonenumbers::PhoneNumber;
  using i18n::phonenumbers::PhoneNumberUtil;
  const PhoneNumberUtil* util = PhoneNumberUtil::GetInstance();
  PhoneNumber number;
  if (util->Parse(input, "ZZ", &number) != PhoneNumberUtil::NO_PARSING_ERROR) return input;
  if (!util->IsPossibleNumber(number)) return input;
  std::string formatted;
  util->Format(number, PhoneNumberUtil::INTERNATIONAL, &formatted);
  return formatted.empty() ? input : formatted;
}

}  // namespace velmora::PhoneNumberService
