/*
 * Writes dates and times by pairing a locale tag with a skeleton. Functions taking an optional tag
 * resolve it with tagOrDefault, those taking a scope with localeTagOf, and both ways end in
 * format(), which borrows a formatter from the shared cache. Combined texts are a date and a time
 * formatted separately and joined. Civil dates and bare clock times are first turned into an
 * instant in the default zone, so that they pass through the same formatters.
 */
#include "clientcore/core/i18n/date_format_helpers.h"

#include <unicode/calendar.h>
#include <unicode/smpdtfmt.h>
#include <unicode/ures.h>

#include <array>
#include <chrono>
#include <memory>
#include <unordered_map>

#include "clientcore/core/i18n/default_formatting_locale.h"
#include "clientcore/core/i18n/formatter_cache.h"
#include "clientcore/core/i18n/local_dates.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::i18n {

namespace {

UDate toUDate(TimePoint time) {
  return static_cast<UDate>(
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count());
}

std::string tagOrDefault(std::optional<std::string_view> tag) {
  // An empty tag counts as no tag, so a caller may hand on an unset setting as it is.
  if (tag && !tag->empty()) return std::string(*tag);
  const std::string& fallback = defaultFormattingLocale();
  return fallback.empty() ? "en" : fallback;
}

std::string icuLocaleName(const std::string& tag) {
  // ICU reads "pt-BR" and "pt_BR" alike once the separators are underscores.
  std::string id = tag;
  for (char& c : id) {
    if (c == '-') c = '_';
  }
  return id;
}

std::string format(TimePoint time, const std::string& tag, const char* skeleton) {
  const icu::SimpleDateFormat* formatter = FormatterCache::shared().dateFormat(icuLocaleName(tag), skeleton);
  // Without a formatter the text is empty; callers get no other sign of it.
  if (!formatter) return {};
  icu::UnicodeString text;
  formatter->format(toUDate(time), text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::string joined(TimePoint time, const std::string& tag, const char* dateSkeleton, bool use24h) {
  // "H" forces the 24-hour clock, while "j" stands for the hour form the locale prefers. With
  // use24h false, a German text therefore still shows 14:30, not an AM/PM time.
  return format(time, tag, dateSkeleton) + " " + format(time, tag, use24h ? "Hm" : "jm");
}

// The Julian day gives the distance between two dates, across month and year ends too; the year
// only decides whether a date needs its year written.
struct LocalDay {
  std::int32_t year;
  std::int32_t julianDay;
};

// The calendar date of an instant in the user's time zone (Gregorian, as ICU's default calendar for the
// zone computes it).
LocalDay localDay(TimePoint time) {
  icu::Calendar* calendar = FormatterCache::shared().calendar();
  // With no calendar, every instant gets the same day, so formatRelativeListTime sees a distance
  // of 0 and shows the clock time.
  if (!calendar) return {0, 0};
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(toUDate(time), status);
  return {calendar->get(UCAL_EXTENDED_YEAR, status), calendar->get(UCAL_JULIAN_DAY, status)};
}

}  // namespace

// Opening ICU's bundle is costly and its answer never changes in a process: it is looked up once per name a
// thread asks about (a handful).
bool hasExactLocaleData(const std::string& name) {
  // ICU takes an empty name for the root locale, so it is answered before the bundle is opened.
  if (name.empty()) return false;
  // One map per thread needs no lock.
  thread_local std::unordered_map<std::string, bool> known;
  if (const auto found = known.find(name); found != known.end()) return found->second;
  UErrorCode status = U_ZERO_ERROR;
  UResourceBundle* bundle = ures_open(nullptr, name.c_str(), &status);
  // ICU's warnings pass U_SUCCESS, so the two that report a substitute bundle, from a parent
  // locale or from the default or root, are ruled out by name.
  const bool exact =
      U_SUCCESS(status) && status != U_USING_FALLBACK_WARNING && status != U_USING_DEFAULT_WARNING;
  if (bundle) ures_close(bundle);
  known.emplace(name, exact);
  return exact;
}

// The result is never empty, so passing it on as a tag never brings in the process default by
// accident. For a scope locale fr_XX without data of its own, the answer is "fr".
std::string localeTagOf(const FormatScope& scope) {
  if (!scope.locale) return tagOrDefault(std::nullopt);
  const std::string name = scope.locale->underscoreName();
  if (hasExactLocaleData(name)) return name;
  const std::string language = canonicalLanguage(scope.locale->language);
  if (hasExactLocaleData(language)) return language;
  return "en";
}

std::string formatTime(TimePoint time, bool use24h, std::optional<std::string_view> tag) {
  return format(time, tagOrDefault(tag), use24h ? "Hm" : "jm");
}

std::string formatClockTime(const FormatScope& scope, TimePoint time) {
  return formatTime(time, scope.use24h, localeTagOf(scope));
}

namespace {

// The instant at which the formatters' zone reads that date (today without one) at that hour and minute.
std::optional<TimePoint> localInstant(std::optional<std::array<int, 3>> date, int hour, int minute) {
  UErrorCode status = U_ZERO_ERROR;
  // A new calendar starts at the present moment in the default zone, which is why leaving out the
  // date means today. Being separate, it does not disturb the cache's shared calendar.
  std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(status));
  if (U_FAILURE(status) || !calendar) return std::nullopt;
  if (date) calendar->set((*date)[0], (*date)[1] - 1, (*date)[2]);
  calendar->set(UCAL_HOUR_OF_DAY, hour);
  calendar->set(UCAL_MINUTE, minute);
  // The new calendar also carries the current seconds and milliseconds, which must be cleared to
  // land on the exact minute.
  calendar->set(UCAL_SECOND, 0);
  calendar->set(UCAL_MILLISECOND, 0);
  const UDate at = calendar->getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return TimePoint{
      std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double, std::milli>(at))};
}

}  // namespace

std::string formatTimeOfDay(const FormatScope& scope, int hour, int minute) {
  const std::optional<TimePoint> time = localInstant(std::nullopt, hour, minute);
  return time ? formatClockTime(scope, *time) : std::string();
}

std::string formatShortCivilDateWithYear(int year, int month, int day, std::optional<std::string_view> tag) {
  // Noon keeps the instant well away from midnight, where a clock change could push it onto the
  // neighbouring date.
  const std::optional<TimePoint> time = localInstant(std::array<int, 3>{year, month, day}, 12, 0);
  return time ? formatShortDateWithYear(*time, tag) : std::string();
}

std::string formatShortDate(TimePoint time, std::optional<std::string_view> tag) {
  return format(time, tagOrDefault(tag), "MMMd");
}

std::string formatShortDateWithYear(TimePoint time, std::optional<std::string_view> tag) {
  return format(time, tagOrDefault(tag), "yMMMd");
}

std::string formatShortDateWithWeekday(TimePoint time, std::optional<std::string_view> tag) {
  return format(time, tagOrDefault(tag), "MMMEd");
}

std::string formatShortDateTime(TimePoint time, bool use24h, std::optional<std::string_view> tag) {
  return joined(time, tagOrDefault(tag), "MMMd", use24h);
}

std::string formatShortDateTimeWithWeekday(TimePoint time, bool use24h, std::optional<std::string_view> tag) {
  return joined(time, tagOrDefault(tag), "MMMEd", use24h);
}

std::string formatLongDate(TimePoint time, std::optional<std::string_view> tag) {
  // This skeleton includes the weekday (E), which formatLongDateTime leaves out.
  return format(time, tagOrDefault(tag), "yMMMEd");
}

std::string formatLongDateTime(TimePoint time, std::optional<std::string_view> tag, bool force24Hour) {
  return joined(time, tagOrDefault(tag), "yMMMd", force24Hour);
}

std::string formatFullMonthDateTime(TimePoint time, std::optional<std::string_view> tag) {
  return joined(time, tagOrDefault(tag), "yMMMMd", false);
}

std::string formatDateTime(const FormatScope& scope, TimePoint time, bool withYear) {
  const std::string tag = localeTagOf(scope);
  return withYear ? formatLongDateTime(time, tag, scope.use24h)
                  : formatShortDateTime(time, scope.use24h, tag);
}

std::string formatDateTimeOutsideThisYear(const FormatScope& scope, TimePoint time, TimePoint now) {
  // Calendar years are compared, not elapsed time: on 1 January, an event of the evening before is
  // already shown with its year.
  return formatDateTime(scope, time, localDateOf(time).year != localDateOf(now).year);
}

std::string formatTimeRange(const FormatScope& scope, TimePoint start, TimePoint end) {
  // Only clock times are written, so a range past midnight reads like 23:00–01:00 with no hint of
  // the second date.
  return formatClockTime(scope, start) + "\u2013" + formatClockTime(scope, end);
}

std::string formatDayHeader(const FormatScope& scope, TimePoint time) {
  return formatFullDate(time, localeTagOf(scope));
}

std::string formatFullDate(TimePoint time, std::optional<std::string_view> tag) {
  return format(time, tagOrDefault(tag), "MMMMEEEEd");
}

std::string formatWeekday(TimePoint time, std::optional<std::string_view> tag) {
  return format(time, tagOrDefault(tag), "E");
}

std::string formatWeekdayLong(TimePoint time, std::optional<std::string_view> tag) {
  return format(time, tagOrDefault(tag), "EEEE");
}

std::string formatMonthYear(TimePoint time, std::optional<std::string_view> tag) {
  return format(time, tagOrDefault(tag), "yMMMM");
}

std::string formatHourOfDay(const FormatScope& scope, TimePoint time) {
  return format(time, localeTagOf(scope), scope.use24h ? "H" : "j");
}

// The tests run from nearest to farthest, and each relies on those before it. With now on
// Wednesday 12 March 2025, 11 March gives the catalog's yesterday text, 6 March (6 days) the
// weekday name, 5 March (7 days) the short date, and 28 December 2024 the date with its year.
std::string formatRelativeListTime(const FormatScope& scope, TimePoint time, TimePoint now) {
  const LocalDay then = localDay(time);
  const LocalDay today = localDay(now);
  // Calendar days between the two local dates, so that a day of 23 or 25 hours at a daylight-saving change
  // still counts as one day.
  const std::int32_t days = today.julianDay - then.julianDay;
  if (days < 1) return formatClockTime(scope, time);
  // Without a catalog there is no word for yesterday, so the row falls through to the weekday
  // name.
  if (days == 1 && scope.catalog) return scope.catalog->commonYesterday();
  const std::string tag = localeTagOf(scope);
  // The limit is 7 because a date exactly one week back has the same weekday name as today.
  if (days < 7) return format(time, tag, "EEEE");
  if (then.year == today.year) return formatShortDate(time, tag);
  return formatShortDateWithYear(time, tag);
}

}  // namespace velmora::i18n
