/*
 * Makes staff ids and calendar bindings for the editor and turns the service's calendar answer
 * into suggestions. calendarSuggestionsFrom builds the sorted list once from the answer, and
 * matchingCalendars narrows it for each query; both compare names through the same lower-casing.
 * The functions return new values and leave their inputs alone.
 */
#include "clientcore/features/receptionist/state/receptionist_staff.h"

#include <glib.h>

#include <algorithm>

#include "clientcore/core/utils/text_trim.h"

namespace velmora::receptionist::staff {
namespace {

// Lower case in Unicode's sense, for names with letters outside ASCII.
std::string folded(std::string_view text) {
  // The copy into a std::string supplies the terminating zero that the length -1 makes GLib look
  // for; a string_view need not have one.
  gchar* down = g_utf8_strdown(std::string(text).c_str(), -1);
  std::string out(down ? down : "");
  g_free(down);
  return out;
}

}  // namespace

std::string slugifyEmployeeId(std::string_view name) {
  const std::string down = folded(name);
  std::string slug;
  bool gap = false;
  for (const char c : down) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      // The "_" waits until another kept character follows, so none can stand at either end. The
      // bytes of a non-ASCII letter join the same gap: "Zoë 2" gives "emp_zo_2".
      if (gap && !slug.empty()) slug += '_';
      gap = false;
      slug += c;
    } else {
      gap = true;
    }
  }
  return slug.empty() ? std::string() : "emp_" + slug;
}

EmployeeBinding newEmployee() { return EmployeeBinding{.active = true}; }

EmployeeBinding renamed(EmployeeBinding member, const std::string& name) {
  // This has to run before displayName is overwritten, because the old name's id tells whether the
  // id was derived or set separately.
  if (member.employeeId.empty() || member.employeeId == slugifyEmployeeId(member.displayName))
    member.employeeId = slugifyEmployeeId(name);
  member.displayName = name;
  return member;
}

CalendarBindings defaultCalendar() { return CalendarBindings{}; }

CalendarBindings withCalendarName(CalendarBindings bindings, const std::string& name, const std::string& id) {
  bindings.calendarName = name;
  bindings.calendarId = id;
  bindings.provider = "internal";
  bindings.useInternalStore = true;
  return bindings;
}

std::vector<CalendarSuggestion> calendarSuggestionsFrom(const nlohmann::json& answer) {
  std::vector<CalendarSuggestion> out;
  // The list may be the answer itself or stand under "calendars" in an object; the pointer lets
  // one loop read both without copying.
  const nlohmann::json* list = &answer;
  if (answer.is_object()) {
    const auto found = answer.find("calendars");
    if (found == answer.end()) return out;
    list = &*found;
  }
  if (!list->is_array()) return out;
  for (const nlohmann::json& one : *list) {
    if (!one.is_object()) continue;
    const auto name = one.find("name");
    if (name == one.end() || !name->is_string()) continue;
    const std::string trimmed(utils::trimWhiteSpace(name->get<std::string>()));
    if (!trimmed.empty()) out.push_back({trimmed, trimmed, "internal"});
  }
  // Names that differ only in case compare as equal, and the stable sort keeps them in the
  // answer's order.
  std::stable_sort(out.begin(), out.end(), [](const CalendarSuggestion& a, const CalendarSuggestion& b) {
    return folded(a.name) < folded(b.name);
  });
  return out;
}

std::vector<CalendarSuggestion> matchingCalendars(const std::vector<CalendarSuggestion>& all,
                                                  std::string_view query) {
  const std::string wanted = folded(utils::trimWhiteSpace(query));
  std::vector<CalendarSuggestion> out;
  for (const CalendarSuggestion& one : all) {
    // Suggestions of another provider are left out even when the query is empty.
    if (one.provider != "internal") continue;
    if (wanted.empty() || folded(one.name).find(wanted) != std::string::npos) out.push_back(one);
  }
  return out;
}

}  // namespace velmora::receptionist::staff
