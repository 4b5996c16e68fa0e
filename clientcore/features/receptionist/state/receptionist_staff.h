#pragma once

// The rules of the editor's staff and calendar sections, without widgets: the staff id made from a name,
// renaming a staff member, the calendar a receptionist without bindings starts from, and the user's
// calendars offered while a calendar name is typed.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/features/receptionist/records/inbound_agent.h"

namespace velmora::receptionist::staff {

// "emp_" and the name lower-cased with every run of other characters than a-z and 0-9 made one "_", trimmed
// of "_"; empty when nothing is left ("María López" gives "emp_mar_a_l_pez").
std::string slugifyEmployeeId(std::string_view name);

// A new staff member: active, nothing else set.
EmployeeBinding newEmployee();
// The member renamed: an id that was empty or followed the old name follows the new one; any other id stays.
EmployeeBinding renamed(EmployeeBinding member, const std::string& name);

// What the calendar section shows and edits when the receptionist has no bindings yet.
CalendarBindings defaultCalendar();
// A calendar name typed or chosen: name and id together, on the app's own calendar.
CalendarBindings withCalendarName(CalendarBindings bindings, const std::string& name, const std::string& id);

struct CalendarSuggestion {
  std::string name;
  std::string id;
  std::string provider;
  bool operator==(const CalendarSuggestion&) const = default;
};

// The calendars of GET "/me/calendars" that have a name (trimmed), as the app's own calendars, sorted by
// lower-cased name; anything that does not read gives no suggestion.
std::vector<CalendarSuggestion> calendarSuggestionsFrom(const nlohmann::json& answer);
// Those whose lower-cased name holds the trimmed, lower-cased query; all of them for an empty query.
std::vector<CalendarSuggestion> matchingCalendars(const std::vector<CalendarSuggestion>& all,
                                                  std::string_view query);

}  // namespace velmora::receptionist::staff
