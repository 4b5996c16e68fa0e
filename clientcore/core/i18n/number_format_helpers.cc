/*
 * Turns counts, credit amounts and durations into display text. Both duration formatters first
 * reduce their input to whole, non-negative seconds through the same clamp and then split it by
 * division. From an hour on they part ways: the compact form drops the seconds, the timer keeps
 * them.
 */
#include "clientcore/core/i18n/number_format_helpers.h"

#include <cmath>
#include <cstdio>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/message_runtime.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::i18n {

namespace {

// Whole seconds of the absolute value, fractions dropped. The value is clamped before it is converted,
// because converting NaN or a double beyond the integer range is undefined: NaN counts as no time at all and
// anything from kMaxShownDuration on (infinity included) as kMaxShownDuration.
std::int64_t absoluteSeconds(std::chrono::duration<double> duration) {
  const double seconds = std::fabs(duration.count());
  if (std::isnan(seconds)) return 0;
  constexpr std::int64_t kMaxSeconds = kMaxShownDuration.count();
  // The limit, 3599999999, is exact in a double, so whatever passes this test fits the integer
  // below.
  if (seconds >= static_cast<double>(kMaxSeconds)) return kMaxSeconds;
  return static_cast<std::int64_t>(std::floor(seconds));
}

std::string twoDigits(std::int64_t value) {
  // Room for the longest 64-bit value, 20 characters with its sign, and the terminator.
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%02lld", static_cast<long long>(value));
  return buffer;
}

}  // namespace

std::string formatCount(const FormatScope& scope, std::int64_t number) {
  return formatDecimal(localeTagOf(scope), number);
}

std::string formatCredits(const FormatScope& scope, std::int64_t credits) {
  const std::string count = formatCount(scope, credits);
  if (scope.catalog) return scope.catalog->commonCreditsExact(credits, count);
  // The count keeps the grouping of the scope's locale even when the sentence comes from the
  // current catalog.
  return currentAppLocalizations()->commonCreditsExact(credits, count);
}

std::string formatCompactDuration(const AppLocalizations& catalog, std::chrono::duration<double> duration) {
  const std::int64_t s = absoluteSeconds(duration);
  if (s < 60) return catalog.commonDurationSeconds(s);
  if (s < 3600) {
    const std::int64_t minutes = s / 60;
    const std::int64_t seconds = s % 60;
    return seconds == 0 ? catalog.commonDurationMinutes(minutes)
                        : catalog.commonDurationMinutesSeconds(minutes, seconds);
  }
  // 3725 seconds give 1 hour 2 minutes; 3659 give 1 hour alone, as the 59 seconds left over are
  // dropped.
  const std::int64_t hours = s / 3600;
  const std::int64_t minutes = (s % 3600) / 60;
  if (minutes == 0) return catalog.commonDurationHours(hours);
  return catalog.commonDurationHoursMinutes(std::to_string(hours), std::to_string(minutes));
}

std::string formatTimer(std::chrono::duration<double> duration) {
  const std::int64_t s = absoluteSeconds(duration);
  const std::int64_t hours = s / 3600;
  const std::int64_t minutes = (s % 3600) / 60;
  const std::string seconds = twoDigits(s % 60);
  // Only the leading part goes unpadded: 65 seconds read "1:05", 3725 read "1:02:05".
  if (hours == 0) return std::to_string(minutes) + ":" + seconds;
  return std::to_string(hours) + ":" + twoDigits(minutes) + ":" + seconds;
}

}  // namespace velmora::i18n
