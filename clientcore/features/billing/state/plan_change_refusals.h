#pragma once

// What the plan-change sheet makes of the service refusing its priced preview or its confirmation, so that
// the sheet only renders the answer: price again, end with the subscription's change, ask for the numbers to
// keep, show the refusal under the plan (offering the change at renewal instead when it was asked for now),
// or a failure (the preview's retry view, or a notice under the confirm button).
//
//   const PlanChangeRefusal refusal = planChangeRefusal(error.code(), PlanChangeAsk::confirm, mode);
//   if (refusal.repriced) reloadPreview();

#include <optional>

#include "clientcore/core/models/billing/change_requests.h"
#include "clientcore/core/models/billing/plan_change_api_exception.h"

namespace velmora::billing {

// Which request the service refused.
enum class PlanChangeAsk { preview, confirm };

// The text a failure shows: the sheet's general failure or the rate limit's.
enum class PlanChangeFailureText { none, failed, rateLimited };

struct PlanChangeRefusal {
  // The quote moved on (confirm only): price the change again and say so.
  bool repriced = false;
  // The subscription changed meanwhile (confirm only): the sheet ends with that message.
  bool subscriptionChanged = false;
  // The change keeps fewer numbers than are rented: the user chooses which stay.
  bool chooseNumbers = false;
  // A refusal shown under the plan, with its code.
  std::optional<PlanChangeErrorCode> shown;
  // Offer the change at the next renewal instead.
  bool offerAtRenewal = false;
  // The preview's failure view, with its retry.
  bool previewFailed = false;
  // Under the preview's failure view or, for a confirmation, as the notice.
  PlanChangeFailureText text = PlanChangeFailureText::none;

  bool operator==(const PlanChangeRefusal&) const = default;
};

PlanChangeRefusal planChangeRefusal(std::optional<PlanChangeErrorCode> code, PlanChangeAsk ask,
                                    PreviewMode mode);

}  // namespace velmora::billing
