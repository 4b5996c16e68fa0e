#pragma once

// Call reminders: the service calls the user shortly before an event. A `Reminder` is one such call as
// "/me/reminders" lists it; the account's defaults (whether reminder calls are on, and the offsets that new
// events get) live in the profile. This header holds the record, the wording of reminder times, the grouping
// of the upcoming list by meeting and the rules of the add-reminder dialog; none of it touches the toolkit.
//
//   formatReminderOffset(t, 90)                         "1 hr 30 min before"
//   formatReminderOffset(t, 2880, ReminderWording::withDays)   "2 days before"
//   formatQuickReminderOffset(t, 120)                   "2 hr before"

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "clientcore/core/i18n/format_scope.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::calendar {

using ReminderClock = std::chrono::system_clock;

struct Reminder {
  std::string reminderId;
  std::string meetingName;
  std::optional<ReminderClock::time_point> meetingTime;
  ReminderClock::time_point reminderTime;
  std::optional<std::int64_t> minutesBefore;

  bool isOffset() const { return minutesBefore.has_value(); }

  // "reminder_id", "meeting_name", "reminder_time" (an ISO 8601 date-time the system clock holds: about
  // 1677 to 2262) and "status" are required texts; "meeting_time" is read leniently (a text that is no such
  // date-time gives none); "minutes_before" is an integer or null. Anything else throws
  // engine::JsonDecodeError.
  static Reminder fromJson(const nlohmann::json& map);
  bool operator==(const Reminder&) const = default;
};

// The body of GET "/me/reminders": the list under "reminders" (absent or null: none), sorted by reminder
// time. An entry that cannot be read is left out.
std::vector<Reminder> parseReminderList(const nlohmann::json& body);

// The offsets the reminders screen offers as defaults, and the quick choices of the add-reminder dialog.
std::span<const std::int64_t> defaultReminderChoices();
std::span<const std::int64_t> quickReminderOffsets();

enum class ReminderWording {
  hoursAtMost,  // minutes, hours, hours and minutes (the event sheet)
  withDays,     // from a day on, whole days, and from a week on, whole weeks (the reminders screen)
};

// "m min before", "h hr before", "h hr r min before" (and days and weeks with `withDays`); below zero reads
// as zero.
std::string formatReminderOffset(const AppLocalizations& texts, std::int64_t minutes,
                                 ReminderWording wording = ReminderWording::hoursAtMost);
// The dialog's quick choices: minutes below an hour, else whole hours.
std::string formatQuickReminderOffset(const AppLocalizations& texts, std::int64_t minutes);
// A reminder as its chip and its removal name it: its offset, else "At <clock time>".
std::string reminderLabel(const AppLocalizations& texts, const i18n::FormatScope& scope,
                          const Reminder& reminder);
// The question before a reminder of the upcoming list is removed.
std::string reminderRemovalMessage(const AppLocalizations& texts, const i18n::FormatScope& scope,
                                   const Reminder& reminder);

// The upcoming list by meeting: one group per meeting name and meeting time (reminders without a meeting
// time group by name), in the order each meeting first occurs, each with its reminders in list order.
struct ReminderGroup {
  std::string meetingName;
  std::optional<ReminderClock::time_point> meetingTime;
  std::vector<Reminder> reminders;
};
std::vector<ReminderGroup> groupUpcomingReminders(const std::vector<Reminder>& sorted);

// A tap on a default offset: removed when present, else added and the list sorted. Values the screen offers
// no chip for stay as they are.
std::vector<std::int64_t> toggledReminderOffsets(std::vector<std::int64_t> offsets, std::int64_t minutes);

// A reminder as the event sheet lists it ("/me/reminders?event_id=..."), read leniently so that an entry
// the upcoming list would refuse still shows: an entry that is no object, or has no text "reminder_id", has
// no id (it shows, and a removal of it takes nothing from the list); a missing or null "reminder_time" is
// none, and so is one that is no readable date-time, which is logged.
//
//   {"reminder_id": "r1", "reminder_time": "2025-03-10T08:30:00Z"}   id "r1", 08:30 UTC
//   {"reminder_id": 7, "reminder_time": "soon"}                      no id, no time (logged)
//   "r1"                                                              no id, no time
struct EventReminder {
  std::optional<std::string> id;
  std::optional<ReminderClock::time_point> reminderTime;

  static EventReminder fromJson(const nlohmann::json& entry);
  bool operator==(const EventReminder&) const = default;
};

// Whole minutes from a reminder of the event sheet to the event's start: no time or a later one gives 0.
std::int64_t minutesBeforeEvent(ReminderClock::time_point start, const EventReminder& reminder);

// The choices of the add-reminder dialog and the time they give: the custom time when it is chosen, else the
// meeting time less the quick offset, else none.
struct ReminderChoice {
  std::optional<std::int64_t> quickOffset;
  std::optional<ReminderClock::time_point> customTime;
  bool customSelected = false;

  std::optional<ReminderClock::time_point> reminderTime(ReminderClock::time_point meetingTime) const;
  void chooseQuick(std::int64_t minutes);
  void chooseCustom(ReminderClock::time_point time);
};
// A quick offset can be chosen while the meeting time less the offset still lies ahead.
bool quickReminderAvailable(ReminderClock::time_point meetingTime, std::int64_t minutes,
                            ReminderClock::time_point now);

enum class ReminderCheck { ok, noTime, inThePast };
// Before any request: a time must be chosen and must not lie before now (now itself passes).
ReminderCheck checkReminderTime(const std::optional<ReminderClock::time_point>& time,
                                ReminderClock::time_point now);

}  // namespace velmora::calendar
