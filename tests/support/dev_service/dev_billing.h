#pragma once

// The demo account's billing as the service would answer it: the "pro" plan billed by Stripe, a prepaid
// wallet whose report says call recording is not available now (so the quick actions grey it out), the plan
// catalogue, the credit packs and the credit rates, and the subscription event the account sends while the
// app watches.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/dev_service/dev_account_seed.h"
#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing::dev_billing {

nlohmann::json subscriptions(const dev_seed::Identity& who);
nlohmann::json wallet();
nlohmann::json bundles();
nlohmann::json creditPacks();
nlohmann::json creditRates();
// "subscription_updated" of a renewed plan.
dev_seed::LiveEvent subscriptionUpdated();

// GET "/me/subscriptions", "/me/billing/wallet", "/me/bundles", "/me/credit-packs" and "/me/credit-rates"
// under `api`, each answered once `authorize` lets the request through.
void registerBillingEndpoints(FakeService& service, const std::string& api, const dev_seed::Identity& who,
                              std::function<bool(const RecordedRequest&, FakeReply&)> authorize);

}  // namespace velmora::testing::dev_billing
