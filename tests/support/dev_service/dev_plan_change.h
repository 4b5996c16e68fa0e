#pragma once

// The demo account's plan change results and billing screen, on top of the plan change demo: confirmed
// changes answer each kind in turn (see confirmAnswers), the subscriptions
// carry a scheduled change and two overlapping plans, the billing screen has two saved cards and three
// invoices, and the live stream sends a double-billing warning.
//
//   POST   /me/subscription/:group/change                      (the answers of confirmAnswers)
//   GET    /me/purchases/stripe/payment-methods                {"methods": [...]}
//   PATCH  /me/purchases/stripe/default-payment-method         {"payment_method_id"}
//   DELETE /me/purchases/stripe/payment-methods/:id
//   POST   /me/purchases/stripe/payment-methods/setup-session  {"success_url", "cancel_url"}
//   GET    /me/purchases/stripe/invoices                       {"invoices": [...]}
//   GET    /dev/stripe/invoice/:id                             a stand-in invoice page (HTML)

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tests/support/dev_service/dev_account_seed.h"
#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing::dev_plan_change {

// The answers to confirmed changes of a target ({"plan_id", "cadence"}): a cancellation or a yearly switch
// is scheduled; upgrades take turns between the demo's followed attempt (nothing here), a payment in the
// browser and a change applied at once.
using ConfirmAnswers =
    std::function<std::optional<nlohmann::json>(const nlohmann::json&, const RecordedRequest&)>;
ConfirmAnswers confirmAnswers();

// The subscriptions answer with a scheduled change and two overlapping plans on the plan group.
nlohmann::json withPendingChange(nlohmann::json subscriptions);

// "subscription_updated" with the double-billing warning.
dev_seed::LiveEvent doubleBillingWarning();

struct Hooks {
  std::function<bool(const RecordedRequest&, FakeReply&)> authorize;
  std::function<void(const std::string&)> announce;
};

void registerBillingScreenDemo(FakeService& service, const std::string& api, Hooks hooks);

}  // namespace velmora::testing::dev_plan_change
