/*
 * Maps between paths, view numbers and switcher tabs with plain functions, and remembers which
 * views were selected before.
 */
#include "clientcore/features/activity/state/activity_views.h"

#include "clientcore/core/navigation/routes.h"

namespace velmora::activity {

int activityViewForPath(std::string_view path) {
  // Whole paths are compared, so a longer path that merely begins with the actions route gives
  // view 0.
  if (path == routes::actions) return 1;
  if (path == routes::calendar) return 2;
  return 0;
}

std::string_view activityViewLocation(int view) {
  switch (view) {
    case 1:
      return routes::actions;
    case 2:
      return routes::calendar;
    default:
      return routes::dashboard;
  }
}

std::array<ActivityViewTab, kActivityViewCount> activityViewTabs(const AppLocalizations& texts) {
  return {{{texts.dashboardScreenConversationsTitle(), "activity.view.0"},
           {texts.activityViewOutcomes(), "activity.view.1"},
           {texts.activityViewCalendar(), "activity.view.2"}}};
}

std::optional<std::string> activitySwitchTarget(int current, int chosen) {
  if (chosen == current || chosen < 0 || chosen >= kActivityViewCount) return std::nullopt;
  return std::string(activityViewLocation(chosen));
}

// The set's insert reports whether the number was new: selecting 1, 1, 2 gives true, false, true.
bool ActivityLoadedViews::select(int view) { return views_.insert(view).second; }

}  // namespace velmora::activity
