/*
 * Adds the search provider and the selected-item provider to the given reset registry, each under
 * its own slot, keeping no state.
 */
#include "clientcore/features/actions/state/actions_resets.h"

#include "clientcore/features/actions/state/actions_search_notifier.h"
#include "clientcore/features/actions/state/selected_action.h"

namespace velmora::actions {

void registerActionsFeatureResets(UserScopedResets& resets) {
  resets.add(UserScopeSlot::actionsSearch, {actionsSearchProvider});
  resets.add(UserScopeSlot::selectedAction, {selectedActionProvider});
}

}  // namespace velmora::actions
