/*
 * Sorts a refusal code, the request it answered and the preview mode into one set of flags; the
 * first matching branch decides.
 */
#include "clientcore/features/billing/state/plan_change_refusals.h"

namespace velmora::billing {

PlanChangeRefusal planChangeRefusal(std::optional<PlanChangeErrorCode> code, PlanChangeAsk ask,
                                    PreviewMode mode) {
  const bool confirming = ask == PlanChangeAsk::confirm;
  PlanChangeRefusal out;
  // These codes get their own treatment only for a confirmation. The same code on a preview falls
  // to the last branch and is shown as it is.
  if (confirming &&
      (code == PlanChangeErrorCode::previewChanged || code == PlanChangeErrorCode::previewExpired)) {
    out.repriced = true;
  } else if (confirming && code == PlanChangeErrorCode::subscriptionChanged) {
    out.subscriptionChanged = true;
  } else if (code == PlanChangeErrorCode::chooseNumbersToKeep) {
    out.chooseNumbers = true;
  } else if (code == PlanChangeErrorCode::intervalChangeWouldClip ||
             code == PlanChangeErrorCode::upgradeAtRenewalOnly) {
    out.shown = code;
    // With mode now, upgradeAtRenewalOnly is shown together with the offer; in another mode it is
    // shown alone.
    out.offerAtRenewal = mode == PreviewMode::now;
  } else if (!code || code == PlanChangeErrorCode::retry) {
    out.previewFailed = !confirming;
    out.text = confirming ? PlanChangeFailureText::failed : PlanChangeFailureText::none;
  } else if (code == PlanChangeErrorCode::billingRateLimited) {
    out.previewFailed = !confirming;
    out.text = PlanChangeFailureText::rateLimited;
  } else {
    out.shown = code;
  }
  return out;
}

}  // namespace velmora::billing
