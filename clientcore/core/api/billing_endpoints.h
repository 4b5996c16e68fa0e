#pragma once

// BillingEndpoints: ApiClient's billing operations that two features or more read, and the costs of calls:
// the wallet, the catalogues and the subscriptions (read for this platform through a SubscriptionChangeApi
// made around the client), the verified quote of a call target and a job's budget. The Stripe operations,
// the plans catalogue and the plan changes only billing sends are in features/billing/api. It sends through
// the transport of the ApiClient it is part of (not owned).

#include <nlohmann/json.hpp>
#include <optional>

#include "clientcore/core/api/api_transport.h"
#include "clientcore/core/models/calls/call_quote.h"
#include "clientcore/core/models/jobs/job_budget.h"
#include "engine/async/cancel_token.h"
#include "engine/async/task.h"

namespace velmora {

class BillingEndpoints {
 public:
  explicit BillingEndpoints(ApiTransport& api) : api_(api) {}

  engine::Task<nlohmann::json> getPrepaidWallet();
  // The catalogue lists: the answer's "bundles" ("packs", "rates") array, or the answer itself when it is a
  // bare array; their elements are not decoded here. The plans catalogue only billing reads is its own.
  engine::Task<nlohmann::json> getBundles();
  engine::Task<nlohmann::json> getCreditPacks();
  engine::Task<nlohmann::json> getCreditRates();
  // The subscriptions answer for this desktop's plan-change platform (web); FormatError "Invalid
  // subscriptions answer" for a body that is not an object.
  engine::Task<nlohmann::json> getSubscriptions();

  // The verified quote of a call target: delegates to CallQuoteApi::quote with the wall clock. Screens hold
  // it as a function value.
  engine::Task<CallQuote> getCallQuote(CallQuoteTarget target,
                                       std::optional<engine::CancelToken> cancel = std::nullopt);
  // The budget of a job's call to one target: delegates to JobBudgetApi::status (5 s time-outs, no cache,
  // the caller's cancel token).
  engine::Task<JobBudgetStatus> getJobBudget(JobBudgetTarget target,
                                             std::optional<engine::CancelToken> cancel = std::nullopt);

 private:
  ApiTransport& api_;
};

}  // namespace velmora
