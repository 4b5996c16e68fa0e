/*
 * Edits a repeat rule by copy, puts it into words and expands it into start times. The expansion
 * walks period by period from the first start's local calendar fields, builds candidate dates by
 * arithmetic on those fields and offers each to one filter that checks range and count. The
 * wording and the expansion read the rule's fields independently, so a change in what a field
 * means has to be made in both.
 */
#include "clientcore/core/models/actions/recurrence_config.h"

#include <algorithm>

#include "clientcore/core/i18n/calendar_days.h"
#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora {

namespace {

// Indexed by weekday number, so Sunday has to stay first.
constexpr const char* kWeekdayCodes[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

// Noon of 2024-01-(7 + day): 7 January 2024 was a Sunday.
ActionTime weekdaySample(int day) {
  // Day 5, for example, gives 12 January 2024, a Friday.
  return i18n::localTime({.year = 2024, .month = 1, .day = 7 + day, .hour = 12});
}

std::string weekdayList(const std::vector<int>& days, const std::string& localeTag) {
  std::string list;
  for (const int day : days) {
    if (day < 0 || day > 6) continue;
    if (!list.empty()) list += ", ";
    list += i18n::formatWeekday(weekdaySample(day), localeTag);
  }
  return list;
}

}  // namespace

std::string recurrenceFrequencyName(RecurrenceFrequency frequency) {
  switch (frequency) {
    case RecurrenceFrequency::none:
      return "";
    case RecurrenceFrequency::daily:
      return "daily";
    case RecurrenceFrequency::weekly:
      return "weekly";
    case RecurrenceFrequency::monthly:
      return "monthly";
    case RecurrenceFrequency::yearly:
      return "yearly";
  }
  return "";
}

std::string weekdayCode(int day) { return day >= 0 && day <= 6 ? kWeekdayCodes[day] : ""; }

RecurrenceConfig RecurrenceConfig::copyWith(const Changes& changes) const {
  RecurrenceConfig copy = *this;
  if (changes.byDay) copy.byDay = *changes.byDay;
  if (changes.byMonthDay) copy.byMonthDay = changes.byMonthDay;
  if (changes.count) copy.count = changes.count;
  // The clear flags are applied after the values so that they win. byMonthDay has no such flag: a
  // copy can replace it but not remove it.
  if (changes.clearCount) copy.count.reset();
  if (changes.frequency) copy.frequency = *changes.frequency;
  if (changes.interval) copy.interval = *changes.interval;
  if (changes.until) copy.until = changes.until;
  if (changes.clearUntil) copy.until.reset();
  return copy;
}

std::string RecurrenceConfig::toDisplayString(const AppLocalizations& texts,
                                              const std::string& localeTag) const {
  std::string summary;
  switch (frequency) {
    case RecurrenceFrequency::none:
      return texts.recurrencePickerDoesNotRepeat();
    case RecurrenceFrequency::daily:
      summary = texts.recurrencePickerFreqDaily(interval);
      break;
    case RecurrenceFrequency::weekly:
      summary = byDay.empty() ? texts.recurrencePickerFreqWeekly(interval)
                              : texts.recurrenceSummaryWeeklyOnDays(interval, weekdayList(byDay, localeTag));
      break;
    case RecurrenceFrequency::monthly:
      summary = byMonthDay ? texts.recurrenceSummaryMonthlyOnDay(interval, *byMonthDay)
                           : texts.recurrencePickerFreqMonthly(interval);
      break;
    case RecurrenceFrequency::yearly:
      summary = texts.recurrencePickerFreqYearly(interval);
      break;
  }
  // The summary names one end only, the count before the date, whereas recurrenceOccurrences()
  // applies both. A count of 0 or less means no count in both places.
  if (count && *count > 0) return texts.recurrenceSummaryEndsAfter(*count, summary);
  if (until)
    return texts.recurrenceSummaryEndsUntil(summary, i18n::formatShortDateWithYear(*until, localeTag));
  return summary;
}

std::vector<ActionTime> recurrenceOccurrences(const RecurrenceConfig& rule, ActionTime first,
                                              ActionTime windowEnd, std::size_t limit) {
  std::vector<ActionTime> starts;
  // The cast is made only for a positive count, since a negative one would turn into a huge size.
  // A count of 10 with a limit of 1000 gives 10.
  const std::size_t most =
      std::min(limit, rule.count && *rule.count > 0 ? static_cast<std::size_t>(*rule.count) : limit);
  const ActionTime last = rule.until ? std::min(windowEnd, *rule.until) : windowEnd;
  if (first > last || most == 0) return starts;
  if (rule.frequency == RecurrenceFrequency::none) {
    starts.push_back(first);
    return starts;
  }
  // An interval of 0 would yield the same period again and again, and a negative one would walk
  // backwards; both become 1.
  const int step = std::clamp(rule.interval, 1, 1000);
  const i18n::CivilDateTime origin = i18n::localFields(first);
  // Each period is counted from the first start's fields, never from the previous occurrence, so that a
  // skipped 31st or a shifted clock time does not carry into the next one.
  const auto keep = [&](ActionTime start) {
    // False means that the list is full and the walk can stop. A start outside the range is passed
    // over without being counted, so dates before the first start do not use up the rule's count.
    if (start < first || start > last) return true;
    starts.push_back(start);
    return starts.size() < most;
  };
  // A period without any occurrence ends the walk only after far more periods than the limit could use.
  const std::size_t maxPeriods = most * 12 + 400;
  for (std::size_t period = 0; period < maxPeriods; ++period) {
    const int n = static_cast<int>(period) * step;
    i18n::CivilDateTime fields = origin;
    switch (rule.frequency) {
      case RecurrenceFrequency::none:
        return starts;
      case RecurrenceFrequency::daily:
        // The day may run past the end of the month, as 30 January plus 3 gives day 33;
        // localTime() is relied on to carry it into the next month.
        fields.day += n;
        if (!keep(i18n::localTime(fields))) return starts;
        break;
      case RecurrenceFrequency::weekly: {
        std::vector<int> days = rule.byDay;
        std::erase_if(days, [](int d) { return d < 0 || d > 6; });
        // Ascending order yields the starts of a week in time order, and dropping duplicates keeps
        // a repeated weekday from being counted twice.
        std::sort(days.begin(), days.end());
        days.erase(std::unique(days.begin(), days.end()), days.end());
        if (days.empty()) days.push_back(origin.weekday);
        for (const int day : days) {
          i18n::CivilDateTime at = origin;
          // Weeks run from Sunday to Saturday. With a first start on a Wednesday (3), days {1, 5}
          // and an interval of 2, the offsets are -2 and 2 days, then 14 - 2 = 12 and 14 + 2 = 16.
          // The Monday at -2 lies before the first start and is dropped; the first start itself
          // appears only if its weekday is listed.
          at.day += n * 7 + (day - origin.weekday);
          if (!keep(i18n::localTime(at))) return starts;
        }
        fields.day += n * 7 - origin.weekday;
        break;
      }
      case RecurrenceFrequency::monthly:
      case RecurrenceFrequency::yearly: {
        const int months = rule.frequency == RecurrenceFrequency::monthly ? n : n * 12;
        // Months are counted from year 0 so that the division carries the year. November 2024 plus
        // 3 is 2024 * 12 + 10 + 3 = 24,301, which gives year 2025 and 24,301 % 12 + 1 = 2,
        // February.
        const int index = origin.year * 12 + (origin.month - 1) + months;
        fields.year = index / 12;
        fields.month = index % 12 + 1;
        const int wanted =
            rule.frequency == RecurrenceFrequency::monthly && rule.byMonthDay ? *rule.byMonthDay : origin.day;
        // This break leaves the switch and not the loop, so the walk goes on with the next period:
        // a yearly 29 February steps from 2024 to 2028.
        if (wanted < 1 || wanted > i18n::daysInMonth(fields.year, fields.month)) break;
        fields.day = wanted;
        if (!keep(i18n::localTime(fields))) return starts;
        break;
      }
    }
    if (i18n::localTime(fields) > last && rule.frequency != RecurrenceFrequency::weekly) return starts;
  }
  return starts;
}

}  // namespace velmora
