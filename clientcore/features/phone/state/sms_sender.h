#pragma once

// Which number a text goes out from, and when a send has to go through texting's set-up first. The thread
// screen offers the choice when the account has several numbers able to text; these rules decide what its
// send uses, from the readiness read just before sending.

#include <optional>
#include <string>

#include "clientcore/core/models/capabilities/workflow_readiness.h"

namespace velmora::phone {

// The number the user picked while it is still one of the account's numbers able to text, else the only such
// number; nothing when there is a choice to make or no number at all.
std::optional<std::string> smsSender(const onboarding::WorkflowReadiness& readiness,
                                     const std::optional<std::string>& picked);

// A send goes to texting's set-up instead: there is no sender, or texting is not ready.
bool smsSendNeedsSetup(const onboarding::WorkflowReadiness& readiness,
                       const std::optional<std::string>& sender);

// The thread shows the set-up notice instead of the composer's sender line: no number able to text, or
// texting neither ready nor still being checked.
bool smsSendingBlocked(const onboarding::WorkflowReadiness& readiness);

}  // namespace velmora::phone
