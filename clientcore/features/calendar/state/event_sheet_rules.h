#pragma once

// The rules of the event sheet that need no window: which record an open sheet follows while the service
// changes it (the actions feed's copy first, else the calendar's), whether that copy already matches what the
// sheet shows, and the first day of a weekly rule that lies ahead.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/i18n/local_dates.h"
#include "clientcore/core/providers/actions_feed_notifier.h"
#include "clientcore/features/calendar/records/calendar_records.h"

namespace velmora::calendar {

// What the sheet shows of an event, as compared with a copy from the service.
struct EventSheetFields {
  std::string title;  // the fields' texts as typed, not trimmed
  std::string description;
  std::string location;
  std::string conferenceLink;
  bool allDay = false;
  bool syncToExternal = true;
  int durationMinutes = 0;
  std::int64_t start = 0;  // seconds since the epoch
};

// The record with `id` as the service has it now: the actions feed's copy, else the first one in the cached
// months; nothing when neither holds it (or the feed's copy cannot be read as a calendar record).
std::optional<CalendarSource> liveCalendarEvent(const ActionsFeedState& feed, const CalendarState& calendar,
                                                const std::string& id);

// True when the copy says what the sheet shows: the four texts exactly, all-day, sync (absent: on), the
// length (an absent one counts as 0) and, when the copy has a start, its local date and minute. Calendar,
// contact, attendees and the rule are not compared.
bool eventMatchesLocal(const CalendarSource& server, const EventSheetFields& local);

// The first day from today on whose weekday (0 = Sunday .. 6 = Saturday) is in `weekdays`: today only while
// `hour`:`minute` today is not earlier than `now`, else one of the next seven days; nothing when no weekday
// is given.
std::optional<i18n::LocalDate> closestFutureDate(const std::vector<int>& weekdays, int hour, int minute,
                                                 std::chrono::system_clock::time_point now);

}  // namespace velmora::calendar
