/*
 * Asks ICU how a locale writes dates and times and reduces the answers to what the wheels need.
 * Field order and clock type are read from the letters of ICU's best pattern for a skeleton, with
 * quoted text removed first. Each lookup has a fallback, so a picker can still be built when ICU
 * fails.
 */
#include "clientcore/core/widgets/pickers/picker_locale.h"

#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace velmora::widgets {
namespace {

std::string icuTag(std::string_view tag) {
  std::string out(tag);
  std::replace(out.begin(), out.end(), '-', '_');
  return out;
}

// Whether ICU has data of its own for the locale's language (not only the root's).
bool hasData(const icu::Locale& locale) {
  // The comparison is by language alone, so a region ICU does not list still counts when its
  // language is there.
  int32_t count = 0;
  const icu::Locale* available = icu::Locale::getAvailableLocales(count);
  for (int32_t i = 0; i < count; ++i) {
    if (std::strcmp(available[i].getLanguage(), locale.getLanguage()) == 0) return true;
  }
  return false;
}

// Gives an empty pattern on failure; callers then fall back to 12 hours or to the default field
// order.
std::string pattern(const icu::Locale& locale, const char* skeleton) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status) || !generator) return {};
  icu::UnicodeString best = generator->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
  if (U_FAILURE(status)) return {};
  std::string out;
  best.toUTF8String(out);
  return out;
}

// The pattern letters outside quoted literals.
std::string letters(const std::string& text) {
  // "d 'de' MMMM 'de' y" becomes "dMMMMy"; without the quote check, the letters of "de" would be
  // taken for fields. A doubled quote flips the state twice and so changes nothing.
  std::string out;
  bool quoted = false;
  for (char c : text) {
    if (c == '\'')
      quoted = !quoted;
    else if (!quoted && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
      out += c;
  }
  return out;
}

std::vector<DateField> order(const std::string& text, std::vector<DateField> wanted) {
  auto position = [&](DateField f) {
    const char* chars = f == DateField::day ? "d" : f == DateField::month ? "ML" : "y";
    const std::size_t at = text.find_first_of(chars);
    // A field absent from the pattern sorts to the end, and the stable sort keeps the wanted order
    // among equals. For "dMMMMy" the positions are day 0, month 1 and year 5.
    return at == std::string::npos ? text.size() : at;
  };
  std::stable_sort(wanted.begin(), wanted.end(),
                   [&](DateField a, DateField b) { return position(a) < position(b); });
  return wanted;
}

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

bool use24HourClock(bool desktopAlways24h, std::string_view localeTag) {
  if (desktopAlways24h) return true;
  const icu::Locale locale(icuTag(localeTag).c_str());
  if (locale.isBogus() || !hasData(locale)) return false;
  const std::string jm = letters(pattern(locale, "jm"));
  if (jm.empty()) return false;
  // The letters a, b and B are the day-period fields of a pattern; any of them means a 12-hour
  // clock.
  return jm.find('a') == std::string::npos && jm.find('b') == std::string::npos &&
         jm.find('B') == std::string::npos;
}

PickerLocale PickerLocale::of(std::string_view localeTag) {
  PickerLocale out;
  out.tag = icuTag(localeTag);
  const icu::Locale locale(out.tag.c_str());
  out.dateOrder =
      order(letters(pattern(locale, "yMMMMd")), {DateField::month, DateField::day, DateField::year});
  out.monthOrder = order(letters(pattern(locale, "yMMMM")), {DateField::month, DateField::year});
  UErrorCode status = U_ZERO_ERROR;
  icu::DateFormatSymbols symbols(locale, status);
  int32_t count = 0;
  const icu::UnicodeString* months =
      U_SUCCESS(status)
          ? symbols.getMonths(count, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::WIDE)
          : nullptr;
  // There are always twelve entries, with plain numbers standing in for names ICU could not give,
  // because the month wheel maps index to month.
  for (int32_t i = 0; i < 12; ++i)
    out.monthNames.push_back(months && i < count ? utf8(months[i]) : std::to_string(i + 1));
  const icu::UnicodeString* periods = U_SUCCESS(status) ? symbols.getAmPmStrings(count) : nullptr;
  out.am = periods && count > 0 ? utf8(periods[0]) : "AM";
  out.pm = periods && count > 1 ? utf8(periods[1]) : "PM";
  const std::string hm = letters(pattern(locale, "hm"));
  // "ahmm" puts the period first (0 < 1), "hmma" does not (3 > 0).
  out.periodFirst = hm.find('a') != std::string::npos && hm.find('a') < hm.find_first_of("hHkK");
  // ICU calls do nothing when handed a failed status, so an earlier failure must be cleared.
  status = U_ZERO_ERROR;
  auto format = std::make_shared<icu::SimpleDateFormat>(
      icu::UnicodeString::fromUTF8(pattern(locale, "MMMEd")), locale, status);
  if (U_SUCCESS(status)) {
    // dayLabel passes midnight UTC, so the format must use UTC too; a zone west of it would show
    // the previous day. The format takes ownership of the zone.
    format->adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
    out.dayFormat_ = std::move(format);
  }
  return out;
}

std::string PickerLocale::dayLabel(const CivilDateTime& date) const {
  // Without a format the label is month and day in numbers, such as "3/31".
  if (!dayFormat_) return std::to_string(date.month) + "/" + std::to_string(date.day);
  const double millis = static_cast<double>(daysFromCivil(date.year, date.month, date.day)) * 86400000.0;
  icu::UnicodeString text;
  dayFormat_->format(millis, text);
  return utf8(text);
}

}  // namespace velmora::widgets
