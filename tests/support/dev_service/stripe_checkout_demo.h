#pragma once

// The demo account's Stripe hosted pages: the plan and credit-pack checkouts answer a stand-in checkout page
// on this service, and that page's buttons follow the return address the app gave (success or cancel) the
// way the web app's return page does, by the app's deep link on the route the purchase started from. A
// repeated credit-pack purchase with the same idempotency key gets the same checkout.
//
//   POST /me/purchases/stripe/checkout      {"product_id", "billing_period", "success_url", "cancel_url"}
//   POST /me/purchases/stripe/credit-pack   {"pack_id", "success_url", "cancel_url", "idempotency_key"}
//   GET  /dev/stripe/checkout/:id           the page (HTML), with "Pay" and "Cancel"

#include <functional>
#include <string>

#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing {

struct StripeCheckoutDemoHooks {
  // True for a full session; otherwise the refusal is already in the reply.
  std::function<bool(const RecordedRequest&, FakeReply&)> authorize;
  // A line for the person running the service.
  std::function<void(const std::string&)> announce;
};

void registerStripeCheckoutDemo(FakeService& service, const std::string& api, StripeCheckoutDemoHooks hooks);

// The app link the return page opens for a return address ("<scheme>://app<route>"); empty when the address
// names no scheme or route.
std::string stripeReturnAppLink(const std::string& returnUrl);

}  // namespace velmora::testing
