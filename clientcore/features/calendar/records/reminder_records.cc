/*
 * Reads reminder records from JSON, sorts and groups them, words their times and holds the rules
 * for picking a new reminder's time. Both record readers pass date texts through instantOf, but
 * Reminder::fromJson throws on a bad reminder time where EventReminder::fromJson logs it and
 * returns the rest. groupUpcomingReminders only appends, so the time order set by
 * parseReminderList survives inside each group. The checks against the present take "now" as an
 * argument instead of reading the clock.
 */
#include "clientcore/features/calendar/records/reminder_records.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/local_dates.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/json/page_reader.h"
#include "clientcore/core/utils/utc_instant.h"
#include "engine/json/json_reader.h"

namespace velmora::calendar {
namespace {

using engine::JsonDecodeError;
using engine::JsonReader;
using TimePoint = ReminderClock::time_point;

constexpr std::int64_t kDefaultChoices[] = {1, 5, 10, 15, 30, 60, 120, 240, 1440, 2880, 10080};
constexpr std::int64_t kQuickOffsets[] = {5, 10, 15, 30, 60, 120};
constexpr std::int64_t kDay = 1440;
constexpr std::int64_t kWeek = 7 * kDay;

// A date-time with a zone, else a wall time in the user's zone (as the calendar reads its events); nothing
// when the text is no date-time.
std::optional<TimePoint> instantOf(const std::string& text) {
  // A text that carries its own zone is settled here; only one without a zone falls through to the
  // reading as local time.
  if (const std::optional<utils::UtcInstant> instant = utils::parseUtcInstant(text))
    return utils::systemTimeOf(*instant);
  // sscanf below checks neither number ranges nor trailing text, so the date parser has to accept
  // the text first.
  if (!utils::parseDateTime(text)) return std::nullopt;
  int y = 0, m = 0, d = 0, hour = 0, minute = 0, second = 0;
  char separator = 0;
  const int read =
      std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d", &y, &m, &d, &separator, &hour, &minute, &second);
  // Six conversions reach the minute and leave the second at 0, so "2025-03-10 08:30" means
  // 08:30:00. A bare date stops at three and gives no time.
  if (read < 6 || (separator != 'T' && separator != ' ')) return std::nullopt;
  return i18n::localInstant(y, m, d, hour, minute, second);
}

}  // namespace

Reminder Reminder::fromJson(const nlohmann::json& map) {
  const JsonReader in(map);
  Reminder out;
  out.reminderId = in.required<std::string>("reminder_id");
  out.meetingName = in.required<std::string>("meeting_name");
  if (const std::optional<std::string> meeting = in.optional<std::string>("meeting_time"))
    out.meetingTime = instantOf(*meeting);
  const std::string when = in.required<std::string>("reminder_time");
  const std::optional<TimePoint> reminderTime = instantOf(when);
  if (!reminderTime) throw JsonDecodeError(in.path() + ".reminder_time", "expected an ISO 8601 date-time");
  out.reminderTime = *reminderTime;
  out.minutesBefore = in.optional<std::int64_t>("minutes_before");
  (void)in.required<std::string>("status");
  return out;
}

std::vector<Reminder> parseReminderList(const nlohmann::json& body) {
  const JsonReader in(body);
  if (!in.isObject()) in.fail("expected an object");
  const std::optional<JsonReader> list = in.optionalMember("reminders");
  if (!list) return {};
  if (!list->isArray()) list->fail("expected a list");
  std::vector<Reminder> out =
      readPageElements(*list, "reminders", UnreadableItems::skip, [](const JsonReader& one) {
        if (!one.isObject()) one.fail("expected an object");
        return Reminder::fromJson(one.raw());
      });
  // The sort is stable, so reminders due at the same instant keep the order the service sent them
  // in.
  std::stable_sort(out.begin(), out.end(),
                   [](const Reminder& a, const Reminder& b) { return a.reminderTime < b.reminderTime; });
  return out;
}

std::span<const std::int64_t> defaultReminderChoices() { return kDefaultChoices; }
std::span<const std::int64_t> quickReminderOffsets() { return kQuickOffsets; }

std::string formatReminderOffset(const AppLocalizations& texts, std::int64_t minutes,
                                 ReminderWording wording) {
  const std::int64_t m = std::max<std::int64_t>(minutes, 0);
  if (m < 60) return texts.remindersMinutesBefore(m);
  // Division drops the remainder: 2880 / 1440 gives 2 days, but 2000 reads as 1 day. Without
  // withDays, 2880 goes on to the hour wording as 48 hours.
  if (wording == ReminderWording::withDays && m >= kDay) {
    if (m < kWeek) return texts.remindersDaysBefore(m / kDay);
    return texts.remindersWeeksBefore(m / kWeek);
  }
  // 120 has no remainder and reads as 2 hours; 90 falls to the next line as 1 hour and 30 minutes.
  if (m % 60 == 0) return texts.remindersHoursBefore(m / 60);
  return texts.remindersHoursMinutesBefore(m / 60, m % 60);
}

std::string formatQuickReminderOffset(const AppLocalizations& texts, std::int64_t minutes) {
  if (minutes < 60) return texts.remindersMinutesBefore(std::max<std::int64_t>(minutes, 0));
  // Leftover minutes are dropped, so 90 would read as 1 hour. The entries of kQuickOffsets from 60
  // up are whole hours and lose nothing.
  return texts.remindersHoursBefore(minutes / 60);
}

std::string reminderLabel(const AppLocalizations& texts, const i18n::FormatScope& scope,
                          const Reminder& reminder) {
  // Tests for presence, not value: an offset of 0 is still worded as minutes, and only a reminder
  // with no offset shows its clock time.
  if (reminder.minutesBefore)
    return formatReminderOffset(texts, *reminder.minutesBefore, ReminderWording::withDays);
  return texts.remindersScreenAtTimeLabel(i18n::formatClockTime(scope, reminder.reminderTime));
}

std::string reminderRemovalMessage(const AppLocalizations& texts, const i18n::FormatScope& scope,
                                   const Reminder& reminder) {
  if (reminder.minutesBefore)
    return texts.remindersScreenDeleteReminderMessage(reminderLabel(texts, scope, reminder),
                                                      reminder.meetingName);
  return texts.remindersScreenDeleteReminderAtTimeMessage(i18n::formatClockTime(scope, reminder.reminderTime),
                                                          reminder.meetingName);
}

std::vector<ReminderGroup> groupUpcomingReminders(const std::vector<Reminder>& sorted) {
  std::vector<ReminderGroup> groups;
  for (const Reminder& one : sorted) {
    // Searches all groups, not just the last, because reminders of different meetings can
    // alternate in a list sorted by reminder time. Two empty meeting times compare equal, which
    // groups such reminders by name alone.
    auto same = std::find_if(groups.begin(), groups.end(), [&](const ReminderGroup& group) {
      return group.meetingName == one.meetingName && group.meetingTime == one.meetingTime;
    });
    if (same == groups.end()) {
      groups.push_back(ReminderGroup{one.meetingName, one.meetingTime, {}});
      // push_back can move the vector's storage and invalidate its iterators, so the position is
      // taken afresh.
      same = std::prev(groups.end());
    }
    same->reminders.push_back(one);
  }
  return groups;
}

// Works on its own copy of the list. Toggling 30 in {10, 60} gives {10, 30, 60}, and toggling 30
// again gives {10, 60}.
std::vector<std::int64_t> toggledReminderOffsets(std::vector<std::int64_t> offsets, std::int64_t minutes) {
  if (const auto at = std::find(offsets.begin(), offsets.end(), minutes); at != offsets.end()) {
    offsets.erase(at);
    return offsets;
  }
  offsets.push_back(minutes);
  std::sort(offsets.begin(), offsets.end());
  return offsets;
}

EventReminder EventReminder::fromJson(const nlohmann::json& entry) {
  EventReminder out;
  if (!entry.is_object()) return out;
  if (const auto id = entry.find("reminder_id"); id != entry.end() && id->is_string())
    out.id = id->get<std::string>();
  const auto at = entry.find("reminder_time");
  // A missing or null time returns before the log call, so only a value that is present but
  // unreadable is reported.
  if (at == entry.end() || at->is_null()) return out;
  out.reminderTime = at->is_string() ? instantOf(at->get<std::string>()) : std::nullopt;
  if (!out.reminderTime)
    devError("Failed to parse reminder time",
             DevErrorOptions{.name = "CalendarEvent", .error = "not an ISO 8601 date-time: " + at->dump()});
  return out;
}

std::int64_t minutesBeforeEvent(TimePoint start, const EventReminder& reminder) {
  if (!reminder.reminderTime) return 0;
  // Apart in microseconds: the clock's nanoseconds overflow between times far on either side of 1970.
  const std::chrono::microseconds apart =
      std::chrono::time_point_cast<std::chrono::microseconds>(start) -
      std::chrono::time_point_cast<std::chrono::microseconds>(*reminder.reminderTime);
  // The cast truncates toward zero: a reminder 90 seconds ahead counts as 1 minute, one 59 seconds
  // ahead as 0.
  const std::int64_t minutes = std::chrono::duration_cast<std::chrono::minutes>(apart).count();
  return std::max<std::int64_t>(minutes, 0);
}

std::optional<TimePoint> ReminderChoice::reminderTime(TimePoint meetingTime) const {
  // The custom choice needs both the flag and a time; with the flag alone, the quick offset is
  // tried next.
  if (customSelected && customTime) return customTime;
  if (quickOffset) return meetingTime - std::chrono::minutes(*quickOffset);
  return std::nullopt;
}

// This and chooseCustom each clear what the other sets, so after either call just one choice is in
// force.
void ReminderChoice::chooseQuick(std::int64_t minutes) {
  quickOffset = minutes;
  customSelected = false;
  customTime.reset();
}

void ReminderChoice::chooseCustom(TimePoint time) {
  customTime = time;
  customSelected = true;
  quickOffset.reset();
}

bool quickReminderAvailable(TimePoint meetingTime, std::int64_t minutes, TimePoint now) {
  // Strictly later than now: a 30-minute offset for a meeting exactly 30 minutes away is not
  // available, although checkReminderTime would accept that same instant.
  return meetingTime - std::chrono::minutes(minutes) > now;
}

ReminderCheck checkReminderTime(const std::optional<TimePoint>& time, TimePoint now) {
  if (!time) return ReminderCheck::noTime;
  if (*time < now) return ReminderCheck::inThePast;
  return ReminderCheck::ok;
}

}  // namespace velmora::calendar
