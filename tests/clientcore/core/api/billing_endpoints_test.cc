// The billing operations of ApiClient that two features or more read (the wallet, the catalogues, the
// subscriptions) against the fake service: what each sends and how each unwraps the answer, wrong JSON types
// included. The plans catalogue and the Stripe operations only billing sends are tested with it
// (tests/clientcore/features/billing/billing_requests_test.cc).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using engine::http::QueryParameters;

// Runs the shared billing reads of the client against the loopback service, first with well-formed
// answers and then with answers of the wrong JSON type. J parses raw string literals, so the
// tables show the bodies as JSON text. The wallet and the subscriptions come back whole, while the
// catalogue calls hand back just the list. The fixture does not sign in, so each test does so
// itself before it loops over its rows.
nlohmann::json J(std::string_view text) { return nlohmann::json::parse(text); }

class BillingEndpointsTest : public EndpointTest {};

// A catalogue may arrive as a bare array, as the bundles do, or wrapped in an object whose other
// members are lost: {"rates": [], "as_of": "now"} becomes []. getSubscriptions takes no argument
// here, yet platform=web must be sent, which the row states both in the URL and as a query.
TEST_F(BillingEndpointsTest, EachOperationSendsItsRequestAndUnwrapsItsAnswer) {
  const std::vector<EndpointCase> cases = {
      {.name = "prepaid wallet",
       .call = [](ApiClient& api) { return api.getPrepaidWallet(); },
       .method = "GET",
       .route = "/me/billing/wallet",
       .url = "/me/billing/wallet",
       .reply = J(R"({"balance": 12, "service_availability": {"calls": true}})"),
       .result = J(R"({"balance": 12, "service_availability": {"calls": true}})")},
      {.name = "bundles as a bare array",
       .call = [](ApiClient& api) { return api.getBundles(); },
       .method = "GET",
       .route = "/me/bundles",
       .url = "/me/bundles",
       .reply = J(R"([{"id": "b1"}, {"id": "b2"}])"),
       .result = J(R"([{"id": "b1"}, {"id": "b2"}])")},
      {.name = "credit packs",
       .call = [](ApiClient& api) { return api.getCreditPacks(); },
       .method = "GET",
       .route = "/me/credit-packs",
       .url = "/me/credit-packs",
       .reply = J(R"({"packs": [{"id": "p1"}]})"),
       .result = J(R"([{"id": "p1"}])")},
      {.name = "credit rates",
       .call = [](ApiClient& api) { return api.getCreditRates(); },
       .method = "GET",
       .route = "/me/credit-rates",
       .url = "/me/credit-rates",
       .reply = J(R"({"rates": [], "as_of": "now"})"),
       .result = J("[]")},
      {.name = "subscriptions for the web platform",
       .call = [](ApiClient& api) { return api.getSubscriptions(); },
       .method = "GET",
       .route = "/me/subscriptions",
       .url = "/me/subscriptions?platform=web",
       .query = QueryParameters{{"platform", "web"}},
       .reply = J(
           R"({"subscriptions": [{"group": "bundle", "plan_id": "pro", "manage": {"url": "https://billing.example"}}]})"),
       .result = J(
           R"({"subscriptions": [{"group": "bundle", "plan_id": "pro", "manage": {"url": "https://billing.example"}}]})")},
  };

  // One sign-in serves the whole table, because the stored token outlasts a single row.
  signIn();
  for (const EndpointCase& c : cases) expectCase(c);
}

// A list under another name is not picked up: the bundles call must refuse {"plans": []}. A null
// member is refused too and is not read as an empty list, unlike the assistant's tool choice,
// where a missing list gives an empty one.
TEST_F(BillingEndpointsTest, AnAnswerOfAnotherJsonTypeFailsWithATypeError) {
  // In the last row the inner quotes belong to the raw literal, so it parses to the JSON string
  // "rates"; without them the parse itself would throw before any request is made.
  const std::vector<WrongAnswerCase> cases = {
      {"object: an array", [](ApiClient& api) { return api.getPrepaidWallet(); }, "GET", "/me/billing/wallet",
       replyJson(J("[]")), kNotAnObject},
      {"catalogue: an object without its member", [](ApiClient& api) { return api.getBundles(); }, "GET",
       "/me/bundles", replyJson(J(R"({"plans": []})")), kNotAnArray},
      {"catalogue: a null member", [](ApiClient& api) { return api.getCreditPacks(); }, "GET",
       "/me/credit-packs", replyJson(J(R"({"packs": null})")), kNotAnArray},
      {"catalogue: a member that is an object", [](ApiClient& api) { return api.getCreditPacks(); }, "GET",
       "/me/credit-packs", replyJson(J(R"({"packs": {"id": "p"}})")), kNotAnArray},
      {"catalogue: a string", [](ApiClient& api) { return api.getCreditRates(); }, "GET", "/me/credit-rates",
       replyJson(J(R"("rates")")), kNotAnArray},
  };

  signIn();
  for (const WrongAnswerCase& c : cases) expectFailure<JsonTypeError>(c);
}

}  // namespace
}  // namespace velmora::testing
