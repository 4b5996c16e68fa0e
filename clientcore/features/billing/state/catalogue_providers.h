#pragma once

// The service's account-independent catalogues (kept through sign-ins):
//
//   plansProvider   the plan objects of GET "/me/plans" as received: the answer's "plans" array, or the
//                   answer itself when it is an array; the plan screens read them.
//
// It watches the API client; a failed request is its error state.

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/async/task.h"
#include "engine/state/future_provider.h"

namespace velmora::billing {

namespace detail {
engine::Task<std::vector<nlohmann::json>> loadPlans(engine::Ref& ref);
}  // namespace detail

inline const engine::FutureProvider<std::vector<nlohmann::json>> plansProvider{"plansProvider",
                                                                               detail::loadPlans};

}  // namespace velmora::billing
