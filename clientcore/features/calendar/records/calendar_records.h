#pragma once

// The calendar's records: the events and dated action items the service keeps, as the calendar shows them.
//
// - CalendarSource: the full record of one event or action item, as the searches and the live events carry
//   it; the event sheet edits it. (The actions feature owns the record of the whole actions screen; the
//   calendar keeps the fields it reads and sends.)
// - CalendarItem: one entry of the views, built from a search result or a live record, with its source.
// - Calendar: a user calendar (a named category with a colour, a visibility and a position).
// - CalendarMonthData, CalendarState, CalendarsState: what the notifiers publish. Values: a change builds a
//   new record; month data is shared between published states and never changed after publication.
//
// Times are instants; "local" dates are calendar days in the user's zone
// (clientcore/core/i18n/local_dates.h). A search result that cannot be read (a required key missing, a value
// of the wrong type, a date that does not parse) throws engine::JsonDecodeError, which fails the month it
// came in.

#include <chrono>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/i18n/local_dates.h"
#include "clientcore/core/models/actions/outcome_format.h"

namespace velmora::calendar {

using TimePoint = std::chrono::system_clock::time_point;
using Argb = std::uint32_t;

inline constexpr Argb kDefaultCalendarColor = 0xFF9E9E9E;

struct EventPerson {
  std::optional<std::string> name;
  std::optional<std::string> email;
  // "name" only when not empty, "email" when present.
  nlohmann::json toJson() const;
  bool operator==(const EventPerson&) const = default;
};

struct CalendarSource {
  std::string type;  // "event" or "action"
  std::string id;
  std::string title;
  std::string category;
  std::optional<std::string> status;
  std::optional<std::int64_t> eventTime;  // seconds since the epoch
  std::optional<int> durationMinutes;
  std::optional<std::int64_t> dueDate;  // seconds since the epoch
  std::string createdAt;
  std::string callSid;
  std::optional<std::string> actor;
  std::optional<std::string> description;
  std::optional<std::string> location;
  std::optional<std::int64_t> endTime;
  std::optional<bool> allDay;
  std::optional<std::string> conferenceLink;
  std::optional<std::string> eventStatus;
  std::optional<EventPerson> organizer;
  std::vector<EventPerson> attendees;
  std::optional<bool> syncToExternal;
  int totalTargets = 0;
  int completedTargets = 0;
  bool isRecurring = false;
  std::optional<std::string> recurrenceType;
  std::optional<std::string> recurrenceMasterId;
  std::optional<std::string> recurrenceRule;
  std::optional<std::string> recurrenceDisplay;

  // A live record ("action_created", "event_updated", an entry of "items_sync"): "type" and an id ("id",
  // "event_id" or "action_item_id") are required ("type" may be given as `defaultType` where the event names
  // it); times are whole seconds or ISO 8601 texts.
  static CalendarSource fromJson(const nlohmann::json& map, std::string_view defaultType = {});

  // The record in the service's form (what fromJson reads back).
  nlohmann::json toJson() const;
  // A member of a series: recurring, or any of the recurrence texts set.
  bool belongsToSeries() const;
  bool isRecurringInstance() const {
    return recurrenceType == "materialized" || recurrenceType == "exception";
  }
  bool isRecurringException() const { return recurrenceType == "exception"; }
  bool operator==(const CalendarSource&) const = default;
};

// The first user-perceived character upper-cased, the rest unchanged ("été" -> "Été"); "" stays "".
std::string normalizeCalendarName(std::string_view name);
// "2025-03": the year without leading zeros and the two-digit month of a local date.
std::string monthKeyOf(i18n::LocalDate date);
std::string monthKeyOf(TimePoint time);

struct CalendarItem {
  std::string id;
  std::string kind;  // "event" or "action"
  std::string title;
  TimePoint startTime;
  std::optional<int> durationMinutes;
  std::optional<std::string> category;
  std::optional<std::string> actor;
  std::optional<std::string> status;
  std::optional<bool> allDay;
  std::optional<bool> recurring;
  std::shared_ptr<const CalendarSource> source;
  std::optional<std::string> location;
  std::optional<std::string> conferenceLink;
  std::optional<std::string> eventStatus;
  int attendeeCount = 0;

  std::optional<TimePoint> endDateTime() const;
  bool isCompleted() const { return status == "completed"; }
  bool isEvent() const { return kind == "event"; }
  bool isAction() const { return kind == "action"; }
  bool isAllDay() const { return allDay.value_or(false); }
  // An action not done whose local day lies before `today`.
  bool isOverdue(i18n::LocalDate today) const;
  std::string calendarKey() const;
  // The colour of the item's calendar, or nothing when no calendar has its key (the views then take the
  // secondary text colour for events and the tertiary one for actions).
  std::optional<Argb> indicatorColor(const std::map<std::string, Argb>& colorByKey) const;

  // One element of "items" of the events search; `now` stands in for a missing start.
  static CalendarItem fromEventSearchResult(const nlohmann::json& map, TimePoint now);
  // One element of "items" of the actions search.
  static CalendarItem fromActionSearchResult(const nlohmann::json& map, TimePoint now);
  // A live record; nothing when it has neither an event time (for an event) nor a due date.
  static std::optional<CalendarItem> fromSource(const CalendarSource& record);
};

// Not all-day first, then by start time.
bool itemOrder(const CalendarItem& a, const CalendarItem& b);

// "#1E88E5", "00ff00", "80FF0000": six digits are opaque, eight carry their alpha; anything unreadable is
// the grey.
Argb parseHexColor(const std::optional<std::string>& text);
// "#RRGGBB" in upper case, without alpha.
std::string colorToHex(Argb color);

// The address a meeting link opens: the link as typed when it names https, "https://" and the link when it
// names no scheme ("meet.example.com/abc"); none for any other scheme (javascript:, mailto:, http:), for no
// host, user info, blanks or control characters.
std::optional<std::string> meetingLinkToOpen(std::string_view link);
// Whether a meeting link may be opened (meetingLinkToOpen gives an address).
bool isOpenableMeetingLink(std::string_view link);

struct Calendar {
  std::string name;
  Argb color = kDefaultCalendarColor;
  bool visible = true;
  int sortOrder = 0;
  bool isDefault = false;
  std::optional<std::string> googleCalendarId;
  std::optional<std::string> outlookCalendarId;

  std::string key() const { return normalizeCalendarName(name); }
  static Calendar fromJson(const nlohmann::json& map);
  bool operator==(const Calendar&) const = default;
};

using DayItems = std::map<int, std::vector<CalendarItem>>;

struct CalendarMonthData {
  TimePoint month;  // local midnight of day 1
  DayItems items;
  bool isLoading = false;
  std::exception_ptr error;
  // On the monotonic clock: only how long ago it was is ever read.
  std::optional<std::chrono::steady_clock::time_point> loadedAt;

  const std::vector<CalendarItem>& itemsForDay(int day) const;
};

enum class CalendarViewMode { month, week, day };
enum class CalendarLayout { overlay, schedule };

using MonthCache = std::map<std::string, std::shared_ptr<const CalendarMonthData>>;

struct CalendarState {
  TimePoint selectedDate;
  CalendarViewMode viewMode = CalendarViewMode::month;
  CalendarLayout layout = CalendarLayout::overlay;
  MonthCache monthCache;
  bool isLoading = false;
  std::optional<std::string> category;
  // The latest event save refused after the sheet that asked for it had closed, and how many have been, so
  // that the calendar tells each once.
  std::exception_ptr lateSaveFailure;
  std::uint64_t lateSaveFailures = 0;

  std::string selectedMonthKey() const { return monthKeyOf(selectedDate); }
  const CalendarMonthData* currentMonthData() const { return monthDataFor(selectedDate); }
  const CalendarMonthData* monthDataFor(TimePoint date) const;
  std::vector<CalendarItem> selectedDayItems() const;
  // The items of one local day, or none when its month is not cached.
  std::vector<CalendarItem> itemsOn(i18n::LocalDate date) const;
};

struct CalendarsState {
  std::vector<Calendar> calendars;
  bool isLoading = false;
  std::exception_ptr error;

  std::set<std::string> hiddenKeys() const;
  // Later calendars of one key win.
  std::map<std::string, Argb> colorByKey() const;
};

}  // namespace velmora::calendar
