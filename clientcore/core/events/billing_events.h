#pragma once

// The live events of the account's billing: the subscription changed (a plan, a bundle, credits). The
// registered numbers are fetched again on it; the plan, bundle, rate and credit-pack views read the rest of
// the event when they come.

#include <nlohmann/json.hpp>
#include <variant>

#include "clientcore/core/events/live_event_domain.h"

namespace velmora::live {

// "subscription_updated".
struct SubscriptionUpdated {
  nlohmann::json body;  // the event's data as sent, for the billing views to come

  static SubscriptionUpdated fromJson(const nlohmann::json& payload) { return {payload}; }
  bool operator==(const SubscriptionUpdated&) const = default;
};

using BillingEvent = std::variant<SubscriptionUpdated>;

inline const LiveEventDomain<BillingEvent> billingEvents{
    "billingEvents",
    {
        liveEvent<SubscriptionUpdated>("subscription_updated"),
    }};

}  // namespace velmora::live
