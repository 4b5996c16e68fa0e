/*
 * Picks the undo step from the provider a subscription is billed through and the platform asked
 * about, and separately tells whether its scheduled change ends the plan. Neither function keeps
 * state or needs the other called first.
 */
#include "clientcore/features/billing/state/pending_undo_rules.h"

#include "clientcore/core/models/billing/billing_wire.h"

namespace velmora::billing {

std::optional<PendingUndo> pendingUndoFor(const ProfileSubscription& subscription,
                                          PlanChangePlatform platform) {
  const std::optional<BillingProvider> provider = fromWireText<BillingProvider>(subscription.platform);
  // Asked as a question rather than copied out as an optional: GCC 12's optimiser takes a copied empty
  // optional for an uninitialised one.
  const auto undoIs = [&subscription](RouteMethod method) {
    return subscription.pendingChange && subscription.pendingChange->undo &&
           subscription.pendingChange->undo->method == method;
  };
  // No branch demands a pending change: a subscription without one still gets release or
  // storeManage here, so whether there is anything to undo is the caller's question.
  if (provider == BillingProvider::stripe) {
    return allowsStripeRoutes(platform) ? std::optional(PendingUndo::release) : std::nullopt;
  }
  if (provider == BillingProvider::apple) {
    if (platform == PlanChangePlatform::ios) {
      return undoIs(RouteMethod::storekitPurchase) ? PendingUndo::keepCurrentPlan : PendingUndo::storeManage;
    }
    if (platform == PlanChangePlatform::macos) return PendingUndo::storeManage;
    return std::nullopt;
  }
  if (provider == BillingProvider::google && platform == PlanChangePlatform::android) {
    return undoIs(RouteMethod::playBillingFlow) ? PendingUndo::keepCurrentPlan : PendingUndo::storeManage;
  }
  return std::nullopt;
}

bool isPendingCancellation(const ProfileSubscription& subscription) {
  if (!subscription.pendingChange) return false;
  if (subscription.pendingChange->kind == ScheduledChangeKind::cancel) return true;
  // The id is compared as written, so "Free" does not count, and a change without a target is no
  // cancellation.
  return subscription.pendingChange->target && subscription.pendingChange->target->planId == "free";
}

}  // namespace velmora::billing
