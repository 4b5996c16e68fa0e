#pragma once

// The conversations screens, registered with the route table: the feed ("/dashboard" and the Activity tab's
// conversations view) and one conversation ("/conversation/:id").

#include "clientcore/core/navigation/screen_registry.h"
#include "clientcore/features/conversations/dashboard_screen.h"

namespace velmora::conversations {

// `header` builds the conversations view's header (the app gives the Activity tab's).
void registerDashboardScreens(ScreenRegistry& registry, ConversationsHeaderFactory header = nullptr);

}  // namespace velmora::conversations
