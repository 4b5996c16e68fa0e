#pragma once

// The event, action, reminder and external-calendar requests the calendar sends itself, on ApiClient's
// generic operations (each id one percent-encoded path segment). An update sends every field the event sheet
// edits, so that clearing a description, a location, a meeting link or the last attendee reaches the service
// as the empty value. Events reach the user's connected calendar unless they say otherwise: a new event and a
// record without the sync flag count as synced, since sending false makes the service remove the event there.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/models/recurrence_config.h"
#include "clientcore/features/calendar/records/calendar_records.h"
#include "clientcore/features/calendar/records/external_calendar.h"
#include "clientcore/features/calendar/records/reminder_records.h"
#include "engine/async/task.h"

namespace velmora::calendar {

struct EventDraft {
  std::string title;
  std::string category;
  std::int64_t eventTime = 0;  // seconds since the epoch
  std::optional<int> durationMinutes;
  bool allDay = false;
  std::optional<std::string> actor;
  std::string description;
  std::string location;
  std::string conferenceLink;
  std::vector<EventPerson> attendees;
  bool syncToExternal = true;
  std::optional<std::string> callSid;
  // A new event only: its repeat rule (sent when it repeats) and the device's zone name.
  RecurrenceConfig recurrence;
  std::optional<std::string> timezone;

  // POST "/me/events": the texts only when not empty, "all_day" only when true, the length only when not
  // all day, "Uncategorized" for no calendar, the rule's keys when it repeats.
  nlohmann::json createBody() const;
  // PUT "/me/events/{id}": every edited field, the cleared ones empty, the length only when not all day;
  // "update_scope" when given.
  nlohmann::json updateBody(const std::optional<std::string>& scope) const;
  static EventDraft of(const CalendarSource& event);
};

engine::Task<CalendarSource> createCalendarEvent(std::shared_ptr<ApiClient> api, EventDraft draft);
engine::Task<void> updateCalendarEvent(std::shared_ptr<ApiClient> api, std::string id, EventDraft draft,
                                       std::optional<std::string> scope);
// The ids the service deleted ("deleted_event_ids"), or the one given.
engine::Task<std::vector<std::string>> deleteCalendarEvent(std::shared_ptr<ApiClient> api, std::string id,
                                                           std::optional<std::string> scope);
// PUT "/me/actions/{id}" with {"status": status}.
engine::Task<void> updateActionStatus(std::shared_ptr<ApiClient> api, std::string id, std::string status);

// The call reminders. GET "/me/reminders": every reminder of the account (parseReminderList: an answer
// that is no object fails with JsonTypeError, an entry that cannot be read fails the list).
engine::Task<std::vector<Reminder>> getReminders(std::shared_ptr<ApiClient> api);
// GET "/me/reminders?event_id=...": the entries of "reminders", each read leniently (EventReminder); an empty
// or null answer gives none, another answer that is no object or whose member is no list fails with
// JsonTypeError.
engine::Task<std::vector<EventReminder>> getEventReminders(std::shared_ptr<ApiClient> api,
                                                           std::string eventId);
// POST "/me/reminders" with the meeting's name, the event's id and "reminder_time" in UTC with milliseconds
// ("2025-03-30T01:30:00.250Z"; microseconds when it has them). An answer that is no object fails with
// JsonTypeError.
engine::Task<void> createReminder(std::shared_ptr<ApiClient> api, std::string eventId,
                                  std::string meetingName,
                                  std::chrono::system_clock::time_point reminderTime);
// DELETE "/me/reminders/{id}".
engine::Task<void> deleteReminder(std::shared_ptr<ApiClient> api, std::string reminderId);

// GET "/me/google/calendars" or "/me/outlook/calendars": the member list "calendars" (absent or null: none)
// as readExternalCalendars reads it; an answer that is no object, or a member that is no list, fails with
// JsonTypeError.
engine::Task<std::vector<ExternalCalendar>> listExternalCalendars(std::shared_ptr<ApiClient> api,
                                                                  ExternalCalendars provider);
// PATCH ".../calendars/{id}" with {"sync_enabled": on}.
engine::Task<void> setExternalCalendarSync(std::shared_ptr<ApiClient> api, ExternalCalendars provider,
                                           std::string id, bool on);

}  // namespace velmora::calendar
