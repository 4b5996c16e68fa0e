#pragma once

// Every feature's screens, registered with the route table: each feature adds its own through one function of
// its own; the start-up calls this once, with the process's providers.

#include "clientcore/core/navigation/screen_registry.h"
#include "clientcore/core/views/action_item_views.h"

namespace velmora {

void registerFeatureScreens(ScreenRegistry& registry);

// The action item and event views of the actions and calendar features, for the screens that show the
// other's items (actionItemViewsProvider): the start-up's, and the screen tests'.
widgets::ActionItemViews featureActionItemViews(widgets::ContainerOf container);

}  // namespace velmora
