#pragma once

// Date and time texts in the user's language, on ICU: the locale's own pattern for each CLDR skeleton
// ("Hm", "jm", "j", "MMMd", "yMMMd", "MMMEd", "yMMMEd", "MMMMEEEEd", "yMMMM", "E", "EEEE"), a date skeleton
// followed by a time skeleton joined by one space. Times are instants, shown in ICU's default time zone (the
// user's zone). Functions without a locale tag use the process-wide default formatting locale, "en" when
// unset. No function fails: a tag without data falls back along ICU's chain to its language and the root. The
// ICU objects behind them are built once and kept in FormatterCache::shared(), which follows changes of the
// default time zone; like the cache, these functions run on the main loop only.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/i18n/format_scope.h"

namespace velmora::i18n {

using TimePoint = std::chrono::system_clock::time_point;

// The formatting tag of a scope: its language (canonical), script and canonical region joined by "_" when
// ICU has date data for exactly that, else the language when it has data for that, else "en"; without a
// locale in the scope, the default formatting locale or "en".
std::string localeTagOf(const FormatScope& scope);

// Whether ICU has data of exactly this locale name ("pt_BR"), not one reached by fallback.
bool hasExactLocaleData(const std::string& name);

std::string formatTime(TimePoint time, bool use24h, std::optional<std::string_view> tag = std::nullopt);
std::string formatClockTime(const FormatScope& scope, TimePoint time);
// A time of day on the clock (no date, no zone), "07:05" or "7:05 AM" as formatClockTime writes it.
std::string formatTimeOfDay(const FormatScope& scope, int hour, int minute);
std::string formatShortDate(TimePoint time, std::optional<std::string_view> tag = std::nullopt);
std::string formatShortDateWithYear(TimePoint time, std::optional<std::string_view> tag = std::nullopt);
// A calendar date (month 1 to 12) as formatShortDateWithYear writes that day, whatever the time zone.
std::string formatShortCivilDateWithYear(int year, int month, int day,
                                         std::optional<std::string_view> tag = std::nullopt);
std::string formatShortDateWithWeekday(TimePoint time, std::optional<std::string_view> tag = std::nullopt);
std::string formatShortDateTime(TimePoint time, bool use24h,
                                std::optional<std::string_view> tag = std::nullopt);
std::string formatShortDateTimeWithWeekday(TimePoint time, bool use24h,
                                           std::optional<std::string_view> tag = std::nullopt);
std::string formatLongDate(TimePoint time, std::optional<std::string_view> tag = std::nullopt);
std::string formatLongDateTime(TimePoint time, std::optional<std::string_view> tag = std::nullopt,
                               bool force24Hour = false);
// The date with the month's full name and the year, then the clock time ("June 3, 2025 2:30 PM").
std::string formatFullMonthDateTime(TimePoint time, std::optional<std::string_view> tag = std::nullopt);
// The long form with the year when withYear, else the short form; 24-hour per the scope.
std::string formatDateTime(const FormatScope& scope, TimePoint time, bool withYear = false);
// formatDateTime with the year only when the instant falls in another local year than `now`: the dates of a
// list of past events, where this year's need no year.
std::string formatDateTimeOutsideThisYear(const FormatScope& scope, TimePoint time,
                                          TimePoint now = std::chrono::system_clock::now());
// Two clock times joined by an en dash without spaces.
std::string formatTimeRange(const FormatScope& scope, TimePoint start, TimePoint end);
std::string formatDayHeader(const FormatScope& scope, TimePoint time);
std::string formatFullDate(TimePoint time, std::optional<std::string_view> tag = std::nullopt);
std::string formatWeekday(TimePoint time, std::optional<std::string_view> tag = std::nullopt);
// The weekday's full name ("Monday").
std::string formatWeekdayLong(TimePoint time, std::optional<std::string_view> tag = std::nullopt);
// The month and year ("March 2025"), and an hour of the clock in the locale's own form ("1 PM", "13"), for
// the calendar's headings and time grids.
std::string formatMonthYear(TimePoint time, std::optional<std::string_view> tag = std::nullopt);
std::string formatHourOfDay(const FormatScope& scope, TimePoint time);

// A list row's timestamp: the clock time for today (or later), "Yesterday" from the scope's catalog, the
// weekday name within a week, else the short date, with the year when it is not this year. Days are
// counted between local midnights in whole 24-hour periods.
std::string formatRelativeListTime(const FormatScope& scope, TimePoint time,
                                   TimePoint now = std::chrono::system_clock::now());

}  // namespace velmora::i18n
