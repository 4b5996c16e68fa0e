/*
 * Free functions that work only on their arguments: the feed and calendar states, the sheet's
 * fields and a `now` passed in by the caller. Times are compared as local dates and clock times,
 * not as raw seconds.
 */
#include "clientcore/features/calendar/state/event_sheet_rules.h"

#include <algorithm>
#include <exception>

namespace velmora::calendar {

std::optional<CalendarSource> liveCalendarEvent(const ActionsFeedState& feed, const CalendarState& calendar,
                                                const std::string& id) {
  if (id.empty()) return std::nullopt;
  if (const ActionResponse* listed = feed.find(id)) {
    try {
      return CalendarSource::fromJson(listed->toJson(), listed->type);
    } catch (const std::exception&) {
      // The calendar's copy below stands in for one that cannot be read.
    }
  }
  for (const auto& [key, month] : calendar.monthCache) {
    if (!month) continue;
    for (const auto& [day, items] : month->items) {
      for (const CalendarItem& item : items) {
        // An item without a source is passed over and the search goes on, as a later day or month
        // may hold the same id with its record.
        if (item.id == id && item.source) return *item.source;
      }
    }
  }
  return std::nullopt;
}

bool eventMatchesLocal(const CalendarSource& server, const EventSheetFields& local) {
  if (server.title != local.title || server.description.value_or("") != local.description ||
      server.location.value_or("") != local.location ||
      server.conferenceLink.value_or("") != local.conferenceLink ||
      server.allDay.value_or(false) != local.allDay ||
      server.syncToExternal.value_or(true) != local.syncToExternal ||
      server.durationMinutes.value_or(0) != local.durationMinutes)
    return false;
  // Without a start in the copy there is nothing to compare, so the fields above decide alone.
  if (!server.eventTime) return true;
  const auto at = [](std::int64_t seconds) {
    return i18n::localDateTimeOf(i18n::TimePoint(std::chrono::seconds(seconds)));
  };
  const i18n::LocalDateTime theirs = at(*server.eventTime);
  const i18n::LocalDateTime ours = at(local.start);
  // Seconds are ignored: 10:30:00 and 10:30:45 on the same day match.
  return theirs.date() == ours.date() && theirs.hour == ours.hour && theirs.minute == ours.minute;
}

std::optional<i18n::LocalDate> closestFutureDate(const std::vector<int>& weekdays, int hour, int minute,
                                                 std::chrono::system_clock::time_point now) {
  const i18n::LocalDate today = i18n::localDateOf(now);
  // Eight days, so that today's weekday comes round again. On a Wednesday at 15:00 with weekdays
  // {3} and 14:00, day 0 has passed and day 7, the next Wednesday, is returned.
  for (int i = 0; i <= 7; ++i) {
    const i18n::LocalDate candidate = i18n::addDays(today, i);
    // ISO weekdays run from 1 for Monday to 7 for Sunday; the remainder turns Sunday into 0 and
    // leaves the others unchanged.
    const int weekday = i18n::isoWeekdayOf(candidate) % 7;
    if (std::find(weekdays.begin(), weekdays.end(), weekday) == weekdays.end()) continue;
    if (i > 0) return candidate;
    if (i18n::localInstant(today.year, today.month, today.day, hour, minute) >= now) return candidate;
  }
  return std::nullopt;
}

}  // namespace velmora::calendar
