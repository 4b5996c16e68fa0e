#pragma once

// The onboarding and consent screens, registered with the route table by name: the three feature consent
// pages, the first-run capability choice and the notifications step.

#include "clientcore/core/navigation/screen_registry.h"

namespace velmora::onboarding {

void registerOnboardingScreens(ScreenRegistry& registry);

}  // namespace velmora::onboarding
