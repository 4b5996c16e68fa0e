#pragma once

// The conversations screens, registered with the route table: the feed ("/dashboard" and the Activity tab's
// conversations view) and one conversation ("/conversation/:id").

#include "clientcore/core/navigation/screen_registry.h"

namespace velmora::conversations {

void registerConversationsScreens(ScreenRegistry& registry);

}  // namespace velmora::conversations
