#pragma once

// The three views of the Activity tab and how the location selects them: the conversations feed
// ("/dashboard", view 0), the action items and events ("/actions", view 1) and the calendar ("/calendar",
// view 2). Headless, so the rules are tested without a display; the tab host (activity_screen.h) shows them.

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::activity {

inline constexpr int kActivityViewCount = 3;

// View 1 for "/actions", 2 for "/calendar", 0 for every other path (the feed of "/dashboard").
int activityViewForPath(std::string_view path);
// The location that selects `view`; views outside 0..2 are the feed.
std::string_view activityViewLocation(int view);

struct ActivityViewTab {
  std::string label;
  std::string id;  // "activity.view.0" ...
};
// The switcher's three tabs, labelled in the catalog's language.
std::array<ActivityViewTab, kActivityViewCount> activityViewTabs(const AppLocalizations& texts);

// What choosing switcher tab `chosen` while `current` shows does: the location to open ("go"), nothing for
// the view already shown or a tab that does not exist.
std::optional<std::string> activitySwitchTarget(int current, int chosen);

// The views a tab host has shown so far: a view is built when first selected and kept afterwards.
class ActivityLoadedViews {
 public:
  // Marks `view` shown; true when it was not shown before (it is to be built now).
  bool select(int view);
  bool loaded(int view) const { return views_.contains(view); }
  const std::set<int>& views() const { return views_; }

 private:
  std::set<int> views_;
};

}  // namespace velmora::activity
