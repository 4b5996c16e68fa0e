#pragma once

// The order of the three workflows the actions list's first-use guide offers (the AI assistant, the meeting
// recorder and the AI receptionist): the ones the user preferred at onboarding first, in that order, then
// the others in the capabilities' own order. Without preferences: receptionist, assistant, recorder.

#include <array>
#include <vector>

#include "clientcore/core/models/capabilities/velmora_capability.h"

namespace velmora::actions {

std::array<VelmoraCapability, 3> emptyGuideOrder(const std::vector<VelmoraCapability>& preferred);

}  // namespace velmora::actions
