#pragma once

// ActionResponse: the one record of everything the actions lists show: an action item (from a call or typed
// by the user), a calendar event, and a calling job in the activity feed. It is read from every answer of the
// actions service, from the live item events, and built by the live dispatch from a job's status event; the
// calendar and the conversation screens read it too. The record never changes: copyWith() makes a copy with
// another category or status, the only two fields the optimistic changes touch.
//
//   const ActionResponse item = ActionResponse::fromJson(engine::JsonReader(body));
//   if (item.isOverdue()) ...
//
// Times on the wire are whole seconds since the epoch. Event times are instants shown in local time. Due
// dates are floating: the date and clock time the user chose, written as if they were UTC and read back field
// by field as local time, so that a due date shows the same wall-clock date everywhere (dueDateDateTime).
// The derived day tests count calendar dates in the user's zone (core/i18n/calendar_days.h), so a day of 23
// or 25 hours at a daylight-saving change is still one day.
//
// Reading is strict: a member of another JSON type than its field fails the whole record (JsonDecodeError),
// and a "created_at" that is no date-time fails with FormatError. Nothing is trimmed or normalised.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/utils/utc_instant.h"
#include "engine/json/json_reader.h"

namespace velmora {

using ActionTime = std::chrono::system_clock::time_point;

struct EventAttendee {
  std::optional<std::string> name;
  std::optional<std::string> email;

  // Also checks "response_status" (a text or absent) and drops it.
  static EventAttendee fromJson(const engine::JsonReader& in);
  // "name" only when present and not empty; "email" whenever present (also empty).
  nlohmann::json toJson() const;
  bool operator==(const EventAttendee&) const = default;
};

struct EventOrganizer {
  std::optional<std::string> name;
  std::optional<std::string> email;

  static EventOrganizer fromJson(const engine::JsonReader& in);
  bool operator==(const EventOrganizer&) const = default;
};

// The due-date conditions of the actions filter, in this order.
enum class DueDateFilter { overdue, dueToday, dueThisWeek, hasDueDate, noDueDate };

struct ActionResponse {
  std::string type;  // "action", "event" or "job"
  std::string id;
  std::string title;
  std::string category;
  std::optional<std::string> status;
  std::optional<std::int64_t> eventTime;
  std::optional<std::int64_t> durationMinutes;
  std::optional<std::int64_t> dueDate;
  utils::UtcInstant createdAt{};
  std::string callSid;
  std::optional<std::string> actor;
  std::optional<std::string> description;
  std::optional<std::string> location;
  std::optional<std::int64_t> endTime;
  bool allDay = false;
  std::optional<std::string> conferenceLink;
  std::optional<std::string> eventStatus;
  std::optional<EventOrganizer> organizer;
  std::vector<EventAttendee> attendees;
  std::optional<bool> syncToExternal;
  std::optional<std::string> targetPhone;
  std::int64_t totalTargets = 0;
  std::int64_t completedTargets = 0;
  bool isRecurring = false;
  std::optional<std::string> recurrenceType;
  std::optional<std::string> recurrenceMasterId;
  std::optional<std::string> recurrence;
  std::optional<std::string> recurrenceDisplay;
  std::optional<std::int64_t> recurrenceEnd;

  static ActionResponse fromJson(const engine::JsonReader& in);
  // The record as the service writes it (the keys fromJson reads; absent optionals left out).
  nlohmann::json toJson() const;

  // A copy with the category and/or the status replaced; an absent argument keeps the old value.
  ActionResponse copyWith(std::optional<std::string> newCategory,
                          std::optional<std::string> newStatus = std::nullopt) const;

  bool isAction() const { return type == "action"; }
  bool isEvent() const { return type == "event"; }
  bool isJob() const { return type == "job"; }
  bool isCompleted() const { return status == "completed"; }

  // The instant of the event time; none without one.
  std::optional<ActionTime> eventDateTime() const;
  // The floating due date as a local date-time (seconds dropped); none without one.
  std::optional<ActionTime> dueDateDateTime() const;
  // The due date's local calendar date is today's.
  bool isDueToday(ActionTime now = std::chrono::system_clock::now()) const;
  // Not completed, and due on a calendar date before today (earlier today is not overdue).
  bool isOverdue(ActionTime now = std::chrono::system_clock::now()) const;
  // Due today or on one of the six following calendar dates (a rolling window, no weekday starts it).
  bool isDueThisWeek(ActionTime now = std::chrono::system_clock::now()) const;
  bool passesDueDate(DueDateFilter filter, ActionTime now = std::chrono::system_clock::now()) const;

  bool isRecurringInstance() const {
    return recurrenceType == "materialized" || recurrenceType == "exception";
  }
  bool isRecurringException() const { return recurrenceType == "exception"; }
  // A recurring series with no end, or one that ends now or later.
  bool isSeriesActive(ActionTime now = std::chrono::system_clock::now()) const;
  // The series key: the master's id for an instance, else the record's own id.
  const std::string& seriesId() const { return recurrenceMasterId ? *recurrenceMasterId : id; }

  bool operator==(const ActionResponse&) const = default;
};

// Whole seconds since the epoch of `time`, truncated; and the instant of such seconds, held within what the
// clock's nanoseconds can represent (the years 1678 to 2261).
std::int64_t epochSeconds(ActionTime time);
ActionTime fromEpochSeconds(std::int64_t seconds);

// What the recurring delete question is told: whether it comes from a series header, the event's title and
// the start of the occurrence concerned.
struct RecurrenceDeleteContext {
  bool isFromHeader = false;
  std::string title;
  std::optional<ActionTime> eventDateTime;

  static RecurrenceDeleteContext of(const ActionResponse& event, bool fromHeader);
  // The occurrence's date and time as the dialog shows it ("" without one), in the locale `localeTag`.
  std::string formattedDateTime(bool use24h, const std::string& localeTag) const;
};

}  // namespace velmora
