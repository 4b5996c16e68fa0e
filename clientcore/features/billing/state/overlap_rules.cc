/*
 * Maps an overlapping plan and the running platform to the step that stops it, the route to its
 * store and the message for a refused cancellation, and recognises the event payload that warns of
 * such plans. The functions keep no state and send no request; the caller acts on what they
 * return.
 */
#include "clientcore/features/billing/state/overlap_rules.h"

#include "clientcore/core/api/stripe_checkout.h"
#include "clientcore/core/models/billing/billing_wire.h"

namespace velmora::billing {

OverlapStop overlapStopFor(const OverlappingPlan& plan, PlanChangePlatform platform) {
  if (plan.action == OverlapAction::cancel) {
    // Cancelling directly applies to Stripe plans; a cancel action with another provider gives
    // none.
    return plan.provider == BillingProvider::stripe ? OverlapStop::cancel : OverlapStop::none;
  }
  if (plan.action != OverlapAction::storeManage) return OverlapStop::none;
  if (plan.provider == BillingProvider::apple) {
    // An Apple plan is out of reach on Android, as a Google plan is on iOS below; other platforms
    // get manageInStore.
    return platform == PlanChangePlatform::android ? OverlapStop::managedInStore : OverlapStop::manageInStore;
  }
  if (plan.provider == BillingProvider::google) {
    return platform == PlanChangePlatform::ios ? OverlapStop::managedInStore : OverlapStop::manageInStore;
  }
  return OverlapStop::none;
}

ManageRoute overlapManageRoute(const OverlappingPlan& plan, PlanChangePlatform platform) {
  // A route carried by the plan wins over the defaults below.
  if (plan.manage) return *plan.manage;
  if (plan.provider == BillingProvider::google) {
    return {.provider = BillingProvider::google, .method = ManageMethod::playDeepLink};
  }
  return {.provider = BillingProvider::apple,
          .method = platform == PlanChangePlatform::ios ? ManageMethod::storekitManageSheet
                                                        : ManageMethod::storeManageUrl};
}

OutcomeMessage overlapCancelErrorMessage(const PlanChangeApiException& refusal, const AppLocalizations& t) {
  if (refusal.code() == PlanChangeErrorCode::planChangeInProgress) {
    return {.text = t.planChangeReasonInProgress(), .tone = OutcomeTone::error};
  }
  if (refusal.code() == PlanChangeErrorCode::billingRateLimited) {
    return {.text = t.billingRateLimited(), .tone = OutcomeTone::error};
  }
  // Tested after the two codes above, so a 400 that carries one of them keeps its own message.
  if (refusal.status() == 400 || refusal.code() == PlanChangeErrorCode::subscriptionChanged) {
    return {.text = t.planChangeSubscriptionChanged(), .tone = OutcomeTone::info};
  }
  return {.text = t.overlapCancelFailed(), .tone = OutcomeTone::error};
}

bool reportsOverlappingPlans(const nlohmann::json& payload) {
  // JSON of another kind, like an object without an action, counts as no warning.
  if (!payload.is_object()) return false;
  const auto action = payload.find("action");
  if (action == payload.end()) return false;
  return fromWire<SubscriptionChangeAction>(*action) == SubscriptionChangeAction::doubleBillingWarning;
}

}  // namespace velmora::billing
