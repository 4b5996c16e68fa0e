#pragma once

// Every feature's screens, registered with the route table: each feature adds its own through one function of
// its own; the start-up calls this once, with the process's providers.

#include "clientcore/core/navigation/screen_registry.h"
#include "clientcore/features/conversations/dashboard_screen.h"

namespace velmora {

void registerFeatureScreens(ScreenRegistry& registry);

// The Activity tab's header for the conversations view.
conversations::ConversationsHeaderFactory conversationsActivityHeader();

}  // namespace velmora
