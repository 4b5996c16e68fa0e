#pragma once

// The service's account-independent catalogues (kept through sign-ins):
//
//   plansProvider   the plans of GET "/me/plans" (getPlanCatalogue), in the service's order; the plan tab
//                   and the number rental sheet read the number plans and their prices from them.
//
// It watches the API client; a failed request is its error state.

#include <vector>

#include "clientcore/features/billing/records/catalog_plan.h"
#include "engine/async/task.h"
#include "engine/state/future_provider.h"

namespace velmora::billing {

namespace detail {
engine::Task<std::vector<CatalogPlan>> loadPlans(engine::Ref& ref);
}  // namespace detail

inline const engine::FutureProvider<std::vector<CatalogPlan>> plansProvider{"plansProvider",
                                                                            detail::loadPlans};

}  // namespace velmora::billing
