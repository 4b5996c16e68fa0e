/*
 * Decides from the readiness and the user's pick which number sends a text, and whether texting
 * must be set up first. The chosen sender feeds the set-up test, while the blocking test looks at
 * the account alone.
 */
#include "clientcore/features/phone/state/sms_sender.h"

#include <algorithm>
#include <vector>

namespace velmora::phone {

using onboarding::WorkflowNumber;
using onboarding::WorkflowReadiness;
using onboarding::WorkflowStage;

std::optional<std::string> smsSender(const WorkflowReadiness& readiness,
                                     const std::optional<std::string>& picked) {
  const std::vector<WorkflowNumber> dids = readiness.dids();
  // A pick that is no longer among the numbers is ignored, and the single-number rule below
  // applies.
  if (picked &&
      std::any_of(dids.begin(), dids.end(), [&](const WorkflowNumber& n) { return n.phone == *picked; }))
    return picked;
  if (dids.size() == 1) return dids.front().phone;
  return std::nullopt;
}

bool smsSendNeedsSetup(const WorkflowReadiness& readiness, const std::optional<std::string>& sender) {
  return !sender || readiness.stage(VelmoraCapability::sms) != WorkflowStage::ready;
}

bool smsSendingBlocked(const WorkflowReadiness& readiness) {
  const WorkflowStage stage = readiness.stage(VelmoraCapability::sms);
  // Checking does not block the thread, yet smsSendNeedsSetup still diverts a send made in that
  // stage.
  return readiness.dids().empty() || (stage != WorkflowStage::ready && stage != WorkflowStage::checking);
}

}  // namespace velmora::phone
