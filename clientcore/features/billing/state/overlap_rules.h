#pragma once

// The rules of overlapping plans (the user pays for more than one plan of one subscription group at once, a
// store subscription next to a Stripe one): which step stops a plan here, where its store manages it, how a
// refused cancellation reads, and whether a subscription event carries the service's double-billing warning.

#include <nlohmann/json.hpp>

#include "clientcore/core/api/billing_formats.h"
#include "clientcore/core/models/billing/plan_change_api_exception.h"
#include "clientcore/core/models/billing/plan_change_platform.h"
#include "clientcore/core/models/billing/subscriptions_data.h"
#include "clientcore/features/billing/state/plan_change_messages.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::billing {

OverlapStop overlapStopFor(const OverlappingPlan& plan, PlanChangePlatform platform);
ManageRoute overlapManageRoute(const OverlappingPlan& plan, PlanChangePlatform platform);
OutcomeMessage overlapCancelErrorMessage(const PlanChangeApiException& refusal,
                                         const AppLocalizations& catalog);

// The subscription event's payload carries the double-billing warning.
bool reportsOverlappingPlans(const nlohmann::json& payload);

}  // namespace velmora::billing
