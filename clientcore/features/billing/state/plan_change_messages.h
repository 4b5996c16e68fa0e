#pragma once

// The texts and tones of plan change outcomes: the answer to a plan change request, the end state of a
// followed change attempt, a refused plan-change call, and the reason codes the service gives for a refused
// or unavailable change (also the notes of plan tiles). Pure functions over their inputs and the catalog;
// nothing throws on service data: unknown codes and reasons fall to the general texts.
//
//   if (auto message = planChangeErrorMessage(refusal, catalog)) overlay.show(*message);
//   tile.note = planChangeReasonMessage(decision.reason, catalog);

#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/api/billing_formats.h"
#include "clientcore/core/models/billing/change_attempt_status.h"
#include "clientcore/core/models/billing/change_result.h"
#include "clientcore/core/models/billing/plan_change_api_exception.h"
#include "clientcore/core/models/billing/plan_target.h"
#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::billing {

// Applied, scheduled, released and resumed answers, and the error of an unrecognised one; nothing for the
// answers whose flow goes on (checkout, store, precondition, payment action, pending confirmation).
std::optional<OutcomeMessage> changeResultMessage(const ChangeResult& result, const AppLocalizations& catalog,
                                                  std::string_view localeName,
                                                  std::optional<BillingCadence> cadence = std::nullopt,
                                                  std::optional<std::string> planName = std::nullopt);

// The end states of a followed attempt: applied, scheduled (at `effectiveAt`), failed and retired; nothing
// for a state that is not an end.
std::optional<OutcomeMessage> attemptStateMessage(ChangeAttemptState state, const AppLocalizations& catalog,
                                                  std::string_view localeName,
                                                  std::optional<BillingCadence> cadence = std::nullopt,
                                                  std::optional<utils::UtcInstant> effectiveAt = std::nullopt,
                                                  std::optional<std::string> planName = std::nullopt);

// A refused plan-change call, by its known code (the general failure when it has none).
OutcomeMessage planChangeErrorMessage(const PlanChangeApiException& refusal, const AppLocalizations& catalog);

// The message of a reason code; the general "isn't available" text for an unknown or absent one.
std::string planChangeReasonMessage(const std::optional<std::string>& reason,
                                    const AppLocalizations& catalog);

}  // namespace velmora::billing
