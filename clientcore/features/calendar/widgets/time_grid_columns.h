#pragma once

// What the calendar's time grid shows for the calendar's state: the week of the selected date (from the
// locale's first day), the selected day with one column per visible calendar (the schedule layout, while a
// calendar is visible), or the selected day alone; each with the items of the calendars the user shows.

#include <memory>
#include <optional>
#include <vector>

#include "clientcore/features/calendar/records/calendar_records.h"
#include "clientcore/features/calendar/state/calendar_notifier.h"
#include "clientcore/features/calendar/state/calendars_notifier.h"
#include "clientcore/features/calendar/widgets/calendar_grids.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::calendar {

// The items of the calendars the user shows; none while the calendars first load.
std::vector<CalendarItem> visibleItems(std::vector<CalendarItem> items, const CalendarsState& calendars);

struct TimeGridPlan {
  TimeGridInput input;
  // The months the grid shows that are not cached: the week's first and last day's.
  std::vector<TimePoint> missingMonths;
};
TimeGridPlan planTimeGrid(std::shared_ptr<const AppLocalizations> texts, const CalendarState& state,
                          const CalendarsState& calendars);

// The hour of the earliest timed item that starts on one of the grid's days, if any starts there.
std::optional<int> firstStartHour(const TimeGridInput& input);

}  // namespace velmora::calendar
