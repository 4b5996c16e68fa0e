#pragma once

// The phone tab's screens, registered with the route table: the tab itself, a text thread and the contact
// form.

#include "clientcore/core/navigation/screen_registry.h"

namespace velmora::phone {

void registerPhoneScreens(ScreenRegistry& registry);

}  // namespace velmora::phone
