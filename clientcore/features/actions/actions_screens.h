#pragma once

// The actions feature's screens, registered with the route table: the action items and events
// (screens::actions, the Activity tab's second view, which the tab host takes by its key) and the categories
// editor ("/actions/edit-categories").

#include "clientcore/core/navigation/screen_registry.h"

namespace velmora::actions {

void registerActionsScreens(ScreenRegistry& registry);

}  // namespace velmora::actions
