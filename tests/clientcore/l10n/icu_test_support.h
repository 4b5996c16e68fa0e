#pragma once

// What the formatting tests share: a scoped default time zone, and the texts of ICU formatters built for the
// one call, as the reference the cached formatters must match.

#include <unicode/dcfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace velmora::i18n::test {

// Sets ICU's default time zone for one test and restores the previous one.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* id) : saved_(icu::TimeZone::createDefault()) {
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(id));
  }
  ~ScopedTimeZone() { icu::TimeZone::adoptDefault(saved_); }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  icu::TimeZone* saved_;
};

inline std::chrono::system_clock::time_point utc(int y, unsigned m, unsigned d, int hour = 0,
                                                 int minute = 0) {
  using namespace std::chrono;
  return sys_days{year{y} / month{m} / day{d}} + hours{hour} + minutes{minute};
}

inline std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// The instant in the locale's best pattern for the skeleton and ICU's default zone, with a pattern generator
// and a date format made for this call alone.
inline std::string freshDate(std::chrono::system_clock::time_point time, const char* localeName,
                             const char* skeleton) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale(localeName);
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
  icu::SimpleDateFormat format(pattern, locale, status);
  if (U_FAILURE(status)) return "(no format)";
  format.adoptTimeZone(icu::TimeZone::createDefault());
  icu::UnicodeString text;
  format.format(static_cast<UDate>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count()),
                text);
  return utf8(text);
}

// The integer in the locale's decimal pattern, grouped from four digits on, in ASCII digits unless the name
// asks for a numbering system, with the locale's minus sign less its direction marks, by a formatter made
// for this call.
inline std::string freshDecimal(const char* localeName, std::int64_t value) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale(localeName);
  char numbers[ULOC_KEYWORDS_CAPACITY] = {};
  locale.getKeywordValue("numbers", numbers, sizeof numbers, status);
  if (numbers[0] == '\0' && !locale.isBogus()) locale.setKeywordValue("numbers", "latn", status);
  status = U_ZERO_ERROR;
  icu::DecimalFormatSymbols symbols(locale, status);
  icu::UnicodeString minus = symbols.getSymbol(icu::DecimalFormatSymbols::kMinusSignSymbol);
  minus.findAndReplace(icu::UnicodeString(u'\u200E'), {});
  minus.findAndReplace(icu::UnicodeString(u'\u200F'), {});
  minus.findAndReplace(icu::UnicodeString(u'\u061C'), {});
  symbols.setSymbol(icu::DecimalFormatSymbols::kMinusSignSymbol, minus);
  const icu::UnicodeString text = icu::number::NumberFormatter::withLocale(locale)
                                      .symbols(symbols)
                                      .grouping(UNUM_GROUPING_ON_ALIGNED)
                                      .formatInt(value, status)
                                      .toString(status);
  return U_SUCCESS(status) ? utf8(text) : "(no format)";
}

// The CLDR keyword ("one", "few", ...) of the count by plural rules made for this call.
inline std::string freshPluralKeyword(const char* localeName, std::int64_t count) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icu::Locale(localeName), status));
  if (U_FAILURE(status)) return "other";
  return utf8(rules->select(static_cast<double>(count)));
}

}  // namespace velmora::i18n::test
