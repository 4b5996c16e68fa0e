#pragma once

// The event, action, reminder, calendar and external-calendar requests the calendar sends itself, and the
// month search of events and action items, on ApiClient's generic operations (each id or calendar name one
// percent-encoded path segment). An update sends every field the event sheet
// edits, so that clearing a description, a location, a meeting link or the last attendee reaches the service
// as the empty value. Events reach the user's connected calendar unless they say otherwise: a new event and a
// record without the sync flag count as synced, since sending false makes the service remove the event there.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/models/actions/recurrence_config.h"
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

// The filters of one page of the month search: the calendar, the first and the last day ("2025-03-01") and
// the page's cursor; an absent or empty one is not sent.
struct CalendarSearch {
  std::optional<std::string> category;
  std::optional<std::string> cursor;
  std::string from;
  std::string to;
};

// One page of the month search. "items" absent or null is an empty page, another type fails the page with
// JsonDecodeError, as does an object among them that does not read as its search's item
// (CalendarItem::fromEventSearchResult, fromActionSearchResult; `now` stands in for a missing start);
// elements that are no object are skipped. "next_cursor" must be a text or null.
struct CalendarSearchPage {
  std::vector<CalendarItem> items;
  // How many elements "items" held, objects or not: what the paging counts as received.
  std::size_t received = 0;
  std::optional<std::string> nextCursor;

  enum class Kind { events, actions };
  static CalendarSearchPage fromJson(const nlohmann::json& answer, Kind kind, TimePoint now);
};

// GET "/me/events/search" with "category", "date_from", "date_to", "limit" (200) and "cursor", in that order;
// GET "/me/actions/search" the same with "due_date_from" and "due_date_to". An answer that is no object
// fails with JsonTypeError.
engine::Task<CalendarSearchPage> searchEvents(std::shared_ptr<ApiClient> api, CalendarSearch search,
                                              TimePoint now);
engine::Task<CalendarSearchPage> searchActions(std::shared_ptr<ApiClient> api, CalendarSearch search,
                                               TimePoint now);

// The user's calendars. POST "/me/calendars" with {"name"}: the calendar the service made
// (Calendar::fromJson). PATCH "/me/calendars/{name}" with "color" (hex text) and "visible" when given, an
// empty object with neither; its answer is not read further. An answer that is no object fails with
// JsonTypeError.
engine::Task<Calendar> createCalendar(std::shared_ptr<ApiClient> api, std::string name);
engine::Task<void> updateCalendar(std::shared_ptr<ApiClient> api, std::string name,
                                  std::optional<std::string> color, std::optional<bool> visible);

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
