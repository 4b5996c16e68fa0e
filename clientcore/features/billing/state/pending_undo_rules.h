#pragma once

// The one step that undoes a subscription's scheduled change on a platform: on this desktop a Stripe plan
// releases the change (or resumes the cancelled plan); a store plan is managed in its store, where the
// platform has one, and offers nothing otherwise.
//
//   if (std::optional<PendingUndo> undo = pendingUndoFor(subscription, kDesktopPlanChangePlatform)) ...

#include <optional>

#include "clientcore/core/models/billing/plan_change_platform.h"
#include "clientcore/core/models/billing/subscriptions_data.h"

namespace velmora::billing {

enum class PendingUndo { release, keepCurrentPlan, storeManage };

std::optional<PendingUndo> pendingUndoFor(const ProfileSubscription& subscription,
                                          PlanChangePlatform platform);
// The scheduled change ends the plan: a cancellation, or a switch to exactly "free".
bool isPendingCancellation(const ProfileSubscription& subscription);

}  // namespace velmora::billing
