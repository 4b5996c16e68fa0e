#pragma once

// The Stripe offers of the signed-in user, one member per user id (dropped when nothing watches it), so that
// another account never sees them. Offers exist only where plans change on the web, which is this desktop;
// without that surface every member is empty. The switch offer and the first-offer prices load after the
// subscription data and again whenever it is recomputed; an offer waiting for its store term to end loads
// once more when it ends. Each impression member claims its impression once per value.
//
//   std::optional<StripeSwitchOffer> offer = co_await container.future(stripeSwitchOfferProvider(userId));

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/stripe_switch_offer.h"
#include "clientcore/core/models/billing/plan_change_platform.h"
#include "engine/state/future_provider.h"
#include "engine/state/provider.h"
#include "engine/state/provider_family.h"

namespace velmora::billing {

extern const engine::Provider<std::optional<PlanChangePlatform>> stripeSwitchSurfaceProvider;
extern const engine::FutureProviderFamily<std::optional<StripeSwitchOffer>, std::string>
    stripeSwitchOfferProvider;
extern const engine::FutureProviderFamily<std::vector<StripeIntroPrice>, std::string>
    stripeFirstPricesProvider;
extern const engine::FutureProviderFamily<bool, std::string> stripeSwitchImpressionProvider;
extern const engine::FutureProviderFamily<bool, std::string> stripeFirstImpressionProvider;

// How long after `now` an offer paid through `paidThrough` is loaded again: the time left in whole
// milliseconds, at least 1 and at most 2,147,483,647 (the longest timer; a later end is waited for in
// steps); nothing when the term has already ended.
std::optional<std::chrono::milliseconds> stripeOfferReloadDelay(utils::UtcInstant paidThrough,
                                                                utils::UtcInstant now);

}  // namespace velmora::billing
