#pragma once

// ExpansionStateNotifier (expansionStateProvider): which series rows and which foldable sections of the
// action lists the user has opened, for the life of the process. It is not reset at sign-in and never
// cleared, so an opened series or section stays open across reloads, filter changes and visits; keys of
// series or sections that no longer exist stay in the sets harmlessly.

#include <set>
#include <string>

#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::actions {

struct ExpansionState {
  std::set<std::string> expandedRecurringSeries;
  bool pastEventsExpanded = false;
  bool completedActionsExpanded = false;
  // "past_" or "completed_" followed by a category name.
  std::set<std::string> expandedCategorySections;

  bool isSeriesExpanded(const std::string& seriesId) const {
    return expandedRecurringSeries.contains(seriesId);
  }
  bool operator==(const ExpansionState&) const = default;
};

class ExpansionStateNotifier : public engine::Notifier<ExpansionState> {
 public:
  explicit ExpansionStateNotifier(engine::Ref ref) : Notifier(std::move(ref), ExpansionState{}) {}

  void toggleRecurringSeries(const std::string& seriesId) {
    ExpansionState next = state();
    toggle(next.expandedRecurringSeries, seriesId);
    setState(std::move(next));
  }
  void togglePastEvents() {
    ExpansionState next = state();
    next.pastEventsExpanded = !next.pastEventsExpanded;
    setState(std::move(next));
  }
  void toggleCompletedActions() {
    ExpansionState next = state();
    next.completedActionsExpanded = !next.completedActionsExpanded;
    setState(std::move(next));
  }
  void toggleCategorySection(const std::string& key) {
    ExpansionState next = state();
    toggle(next.expandedCategorySections, key);
    setState(std::move(next));
  }

 private:
  static void toggle(std::set<std::string>& keys, const std::string& key) {
    if (!keys.erase(key)) keys.insert(key);
  }
};

inline const engine::NotifierProvider<ExpansionStateNotifier> expansionStateProvider{
    "expansionStateProvider"};

}  // namespace velmora::actions
