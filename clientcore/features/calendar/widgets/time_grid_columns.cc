/*
 * Turns calendar state into the columns, labels and sizes of a time grid, without touching
 * widgets. planTimeGrid starts from the shared parts made by gridInput, then fills one of three
 * forms: a week, a day split by calendar, or a single day. Each form passes items through
 * splitByDay, which separates all-day from timed ones. Hidden calendars are dropped by
 * visibleItems, except in the split day, which sorts items by calendar key itself. firstStartHour
 * reads a finished input and relies on the column dates set here.
 */
#include "clientcore/features/calendar/widgets/time_grid_columns.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/local_dates.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/widgets/app_dialogs.h"

namespace velmora::calendar {
namespace {

constexpr double kWeekHourHeight = 50;
constexpr double kDayHourHeight = 60;

// Despite the name, no date is looked at: items are divided into all-day and timed, so the caller
// passes those of the column's day. It appends, which lets the schedule layout call it once per
// item.
void splitByDay(const std::vector<CalendarItem>& items, TimeGridColumn& column) {
  for (const CalendarItem& item : items) (item.isAllDay() ? column.allDay : column.timed).push_back(item);
}

// What every grid shows alike: the calendars' colours, the labels of hours, times and overflows, and now.
TimeGridInput gridInput(std::shared_ptr<const AppLocalizations> texts, const CalendarsState& calendars) {
  const i18n::FormatScope scope = widgets::formatScopeOf(*texts);
  TimeGridInput input;
  input.colors = calendars.colorByKey();
  input.allDayLabel = texts->dayViewTasksHeader();
  input.hourLabel = [scope](int hour) {
    // The date is a mere carrier for the hour, because the formatter takes an instant and not a
    // number.
    return i18n::formatHourOfDay(scope, i18n::localInstant(2000, 1, 1, hour));
  };
  input.timeLabel = [scope](const CalendarItem& item) {
    // A range needs both an end and a positive duration. An item at 9:00 lasting 30 minutes shows
    // a range, while one with a duration of 0, or none, shows just its start.
    const std::optional<TimePoint> end = item.endDateTime();
    return end && item.durationMinutes.value_or(0) > 0 ? i18n::formatTimeRange(scope, item.startTime, *end)
                                                       : i18n::formatClockTime(scope, item.startTime);
  };
  // Holds the shared texts by value, so they live as long as this callback does.
  input.moreLabel = [texts](int count) { return texts->calendarMoreItems(count); };
  input.now = std::chrono::system_clock::now();
  return input;
}

// The week of the selected date from the locale's first day, one column per day; the months of its first
// and last day are missing when not cached.
void addWeekColumns(TimeGridPlan& plan, const AppLocalizations& texts, const CalendarState& state,
                    const CalendarsState& calendars) {
  TimeGridInput& input = plan.input;
  const std::string tag = i18n::localeTagOf(widgets::formatScopeOf(texts));
  const i18n::LocalDate selected = i18n::localDateOf(state.selectedDate);
  const i18n::LocalDate today = i18n::localDateOf(std::chrono::system_clock::now());
  input.hourHeight = kWeekHourHeight;
  input.minBlockHeight = 18;
  // Weekdays count from Sunday as 0 here, since the ISO number 7 becomes 0 under % 7. With a
  // Monday start (1), a selected Wednesday gives (3 - 1 + 7) % 7 = 2 days back, and a Sunday gives
  // (0 - 1 + 7) % 7 = 6. Adding 7 before the last remainder keeps it from going negative.
  const int first = i18n::firstDayOfWeekOf(tag);
  const i18n::LocalDate start =
      i18n::addDays(selected, -((i18n::isoWeekdayOf(selected) % 7 - first + 7) % 7));
  for (int i = 0; i < 7; ++i) {
    const i18n::LocalDate date = i18n::addDays(start, i);
    const TimePoint midnight = i18n::localMidnight(date);
    TimeGridColumn column;
    column.date = date;
    column.today = date == today;
    column.label = i18n::formatWeekday(midnight, tag) + "\n" + std::to_string(date.day);
    column.shortLabel = column.label;
    splitByDay(visibleItems(state.itemsOn(date), calendars), column);
    // The start lies 0 to 6 days before the selected date, so exactly one of the seven columns
    // matches.
    if (date == selected) input.selectedColumn = i;
    input.columns.push_back(std::move(column));
  }
  // Seven days touch at most two months, so checking both ends covers the week. When both ends
  // fall in one month that is not cached, the list gets an entry for each of them.
  for (const i18n::LocalDate edge : {start, i18n::addDays(start, 6)}) {
    if (!state.monthDataFor(i18n::localMidnight(edge)))
      plan.missingMonths.push_back(i18n::localMidnight(edge));
  }
}

// The selected day with one column per visible calendar, and one more for the items of calendars the user
// does not have (when there are any).
void addScheduleColumns(TimeGridInput& input, const AppLocalizations& t, const CalendarState& state,
                        const CalendarsState& calendars) {
  const i18n::LocalDate selected = i18n::localDateOf(state.selectedDate);
  const i18n::LocalDate today = i18n::localDateOf(std::chrono::system_clock::now());
  input.hourHeight = kDayHourHeight;
  input.minBlockHeight = 22;
  // Maps a calendar's key to its column's index in input.columns.
  std::map<std::string, int> byKey;
  for (const Calendar& c : calendars.calendars) {
    // If two visible calendars share a key, the first one gets the column and the later one adds
    // none.
    if (!c.visible || byKey.contains(c.key())) continue;
    TimeGridColumn column;
    column.date = selected;
    column.today = selected == today;
    const std::string name = widgets::trimmedText(c.name);
    column.label = name.empty() || name == kUncategorized ? t.actionsUncategorized() : name;
    column.shortLabel = column.label;
    // The size before the push is the index the new column will have: 0 for the first, 1 for the
    // second.
    byKey[c.key()] = static_cast<int>(input.columns.size());
    input.columns.push_back(std::move(column));
  }
  TimeGridColumn other;
  other.label = other.shortLabel = t.calendarOtherColumn();
  other.date = selected;
  // Includes hidden calendars. An item of a hidden calendar has no column but a known key, so it
  // is left out instead of landing in the extra column.
  std::set<std::string> known;
  for (const Calendar& c : calendars.calendars) known.insert(c.key());
  for (const CalendarItem& item : state.selectedDayItems()) {
    const auto found = byKey.find(item.calendarKey());
    if (found != byKey.end())
      splitByDay({item}, input.columns[found->second]);
    else if (!known.contains(item.calendarKey()))
      splitByDay({item}, other);
  }
  // Appended last, after all items are placed, so the indexes kept in byKey stay right.
  if (!other.timed.empty() || !other.allDay.empty()) input.columns.push_back(std::move(other));
  // All columns show the same day, so the first one stands for the selection.
  input.selectedColumn = 0;
}

}  // namespace

std::vector<CalendarItem> visibleItems(std::vector<CalendarItem> items, const CalendarsState& calendars) {
  // Until the first list arrives it is not known which calendars are hidden, and showing all items
  // could reveal some that should not be seen. A later reload that still has calendars goes on to
  // filter by them.
  if (calendars.isLoading && calendars.calendars.empty()) return {};
  const std::set<std::string> hidden = calendars.hiddenKeys();
  if (hidden.empty()) return items;
  // Works on the parameter's own copy. Items whose calendar is not in the list stay, because just
  // the hidden keys are removed.
  std::erase_if(items, [&](const CalendarItem& item) { return hidden.contains(item.calendarKey()); });
  return items;
}

TimeGridPlan planTimeGrid(std::shared_ptr<const AppLocalizations> texts, const CalendarState& state,
                          const CalendarsState& calendars) {
  const std::string tag = i18n::localeTagOf(widgets::formatScopeOf(*texts));
  const i18n::LocalDate selected = i18n::localDateOf(state.selectedDate);
  const i18n::LocalDate today = i18n::localDateOf(std::chrono::system_clock::now());
  TimeGridPlan plan{.input = gridInput(texts, calendars)};
  TimeGridInput& input = plan.input;
  // With all calendars hidden the schedule would have no calendar columns, so the plan falls back
  // to the single day, which has one column even when empty.
  const bool schedule = state.viewMode == CalendarViewMode::day && state.layout == CalendarLayout::schedule &&
                        std::any_of(calendars.calendars.begin(), calendars.calendars.end(),
                                    [](const Calendar& c) { return c.visible; });
  if (state.viewMode == CalendarViewMode::week) {
    addWeekColumns(plan, *texts, state, calendars);
  } else if (schedule) {
    addScheduleColumns(input, *texts, state, calendars);
  } else {
    input.hourHeight = kDayHourHeight;
    input.minBlockHeight = 22;
    // Set for the single day alone; the week and the schedule keep the input's default.
    input.allDayShown = 4;
    TimeGridColumn column;
    column.date = selected;
    column.today = selected == today;
    column.label = i18n::formatFullDate(state.selectedDate, tag);
    column.shortLabel = column.label;
    splitByDay(visibleItems(state.selectedDayItems(), calendars), column);
    input.columns.push_back(std::move(column));
  }
  return plan;
}

std::optional<int> firstStartHour(const TimeGridInput& input) {
  std::optional<int> first;
  for (const TimeGridColumn& column : input.columns) {
    for (const CalendarItem& item : column.timed) {
      // An item that began on an earlier day is skipped. One running from 23:00 yesterday to 1:00
      // would otherwise offer 23 as a start hour for today.
      if (!column.date || i18n::localDateOf(item.startTime) != *column.date) continue;
      const int hour = i18n::localDateTimeOf(item.startTime).hour;
      // The first match is compared with itself, which sets the value; a start at 14 and then one
      // at 9 leave 9.
      first = std::min(first.value_or(hour), hour);
    }
  }
  return first;
}

}  // namespace velmora::calendar
