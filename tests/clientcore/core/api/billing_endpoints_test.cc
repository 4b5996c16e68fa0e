// The billing and Stripe operations of ApiClient against the fake service: what each sends (method, full URL
// with its encoding, query, body) and how each unwraps the answer, wrong JSON types included.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/api/api_test_fixture.h"

namespace velmora::testing {
namespace {

// Runs one operation to its end; its result as JSON (null for none).
using Call = std::function<nlohmann::json(ApiClient&)>;

nlohmann::json J(std::string_view text) { return nlohmann::json::parse(text); }

nlohmann::json summary(const StripePaymentMethod& method) {
  return {{"id", method.id},
          {"brand", method.brand},
          {"last4", method.last4},
          {"exp_month", method.expMonth},
          {"exp_year", method.expYear},
          {"is_default", method.isDefault}};
}

nlohmann::json summary(const StripeInvoice& invoice) {
  return {
      {"number", invoice.number},
      {"currency", invoice.currency},
      {"status", invoice.status},
      {"amount_paid", invoice.amountPaid},
      {"created", invoice.created.time_since_epoch().count()},
      {"hosted_invoice_url", invoice.hostedInvoiceUrl ? nlohmann::json(*invoice.hostedInvoiceUrl) : nullptr},
      {"invoice_pdf", invoice.invoicePdf ? nlohmann::json(*invoice.invoicePdf) : nullptr}};
}

template <typename T>
nlohmann::json summaries(const std::vector<T>& items) {
  nlohmann::json list = nlohmann::json::array();
  for (const T& item : items) list.push_back(summary(item));
  return list;
}

struct EndpointCase {
  std::string name;
  Call call;
  std::string method;
  // The route the fake service answers (paths arrive decoded).
  std::string route;
  // The URL as it left the client, after "/api/v1".
  std::string sentPath;
  engine::http::QueryParameters query;
  // Null: no body at all.
  nlohmann::json body;
  nlohmann::json reply;
  nlohmann::json expected;
};

class BillingEndpointsTest : public ApiClientTest {
 protected:
  void answer(const std::string& method, const std::string& route, nlohmann::json reply, int status = 200) {
    service.on(method, "/api/v1" + route,
               [reply, status](const RecordedRequest&, FakeReply& out) { out.json(reply, status); });
  }
};

TEST_F(BillingEndpointsTest, EachOperationSendsItsRequestAndUnwrapsItsAnswer) {
  const std::vector<EndpointCase> cases = {
      {"prepaid wallet",
       [](ApiClient& api) { return nlohmann::json(runUntilDone(api.getPrepaidWallet())); },
       "GET",
       "/me/billing/wallet",
       "/me/billing/wallet",
       {},
       nullptr,
       J(R"({"balance": 12, "service_availability": {"calls": true}})"),
       J(R"({"balance": 12, "service_availability": {"calls": true}})")},
      {"plans in their member",
       [](ApiClient& api) { return nlohmann::json(runUntilDone(api.getPlans())); },
       "GET",
       "/me/plans",
       "/me/plans",
       {},
       nullptr,
       J(R"({"plans": [{"id": "pro"}]})"),
       J(R"([{"id": "pro"}])")},
      {"bundles as a bare array",
       [](ApiClient& api) { return nlohmann::json(runUntilDone(api.getBundles())); },
       "GET",
       "/me/bundles",
       "/me/bundles",
       {},
       nullptr,
       J(R"([{"id": "b1"}, {"id": "b2"}])"),
       J(R"([{"id": "b1"}, {"id": "b2"}])")},
      {"credit packs",
       [](ApiClient& api) { return nlohmann::json(runUntilDone(api.getCreditPacks())); },
       "GET",
       "/me/credit-packs",
       "/me/credit-packs",
       {},
       nullptr,
       J(R"({"packs": [{"id": "p1"}]})"),
       J(R"([{"id": "p1"}])")},
      {"credit rates",
       [](ApiClient& api) { return nlohmann::json(runUntilDone(api.getCreditRates())); },
       "GET",
       "/me/credit-rates",
       "/me/credit-rates",
       {},
       nullptr,
       J(R"({"rates": [], "as_of": "now"})"),
       J("[]")},
      {"subscriptions for the web platform",
       [](ApiClient& api) { return nlohmann::json(runUntilDone(api.getSubscriptions())); },
       "GET",
       "/me/subscriptions",
       "/me/subscriptions?platform=web",
       {{"platform", "web"}},
       nullptr,
       J(R"({"subscriptions": [{"group": "bundle", "plan_id": "pro", "manage": {"url": "https://billing.example"}}]})"),
       J(R"({"subscriptions": [{"group": "bundle", "plan_id": "pro", "manage": {"url": "https://billing.example"}}]})")},
      {"subscription checkout",
       [](ApiClient& api) {
         return nlohmann::json(runUntilDone(
             api.purchaseStripeSubscription(" pro ", "yearly", "velmora://ok", "velmora://cancel")));
       },
       "POST",
       "/me/purchases/stripe/checkout",
       "/me/purchases/stripe/checkout?platform=web",
       {{"platform", "web"}},
       J(R"({"product_id": " pro ", "billing_period": "yearly", "success_url": "velmora://ok",
             "cancel_url": "velmora://cancel"})"),
       J(R"({"checkout_url": "https://checkout.example/s", "session": "cs_1"})"),
       J(R"({"checkout_url": "https://checkout.example/s", "session": "cs_1"})")},
      {"credit pack checkout",
       [](ApiClient& api) {
         return nlohmann::json(runUntilDone(
             api.purchaseStripeCreditPack("pack_10", "velmora://ok", "velmora://cancel", "req-7")));
       },
       "POST",
       "/me/purchases/stripe/credit-pack",
       "/me/purchases/stripe/credit-pack",
       {},
       J(R"({"pack_id": "pack_10", "success_url": "velmora://ok", "cancel_url": "velmora://cancel",
             "idempotency_key": "req-7"})"),
       J(R"({"checkout_url": "https://checkout.example/p"})"),
       "https://checkout.example/p"},
      {"resume subscription",
       [](ApiClient& api) { return nlohmann::json(runUntilDone(api.resumeStripeSubscription())); },
       "POST",
       "/me/purchases/stripe/resume",
       "/me/purchases/stripe/resume",
       {},
       nullptr,
       J(R"({"status": "active"})"),
       J(R"({"status": "active"})")},
      {"cancel downgrade",
       [](ApiClient& api) { return nlohmann::json(runUntilDone(api.cancelStripeDowngrade())); },
       "POST",
       "/me/purchases/stripe/cancel-downgrade",
       "/me/purchases/stripe/cancel-downgrade",
       {},
       nullptr,
       J(R"({"pending": null})"),
       J(R"({"pending": null})")},
      {"payment methods, non-objects skipped",
       [](ApiClient& api) { return summaries(runUntilDone(api.listStripePaymentMethods())); },
       "GET",
       "/me/purchases/stripe/payment-methods",
       "/me/purchases/stripe/payment-methods",
       {},
       nullptr,
       J(R"({"methods": [{"id": "pm_1", "brand": "visa", "last4": "4242", "exp_month": 12, "exp_year": 2030.9,
                          "is_default": true}, 7, "pm_text", null, {"id": "pm_2"}]})"),
       J(R"([{"id": "pm_1", "brand": "visa", "last4": "4242", "exp_month": 12, "exp_year": 2030, "is_default": true},
             {"id": "pm_2", "brand": "", "last4": "", "exp_month": 0, "exp_year": 0, "is_default": false}])")},
      {"default payment method",
       [](ApiClient& api) {
         runUntilDone(api.setDefaultStripePaymentMethod("pm_1"));
         return nlohmann::json();
       },
       "PATCH",
       "/me/purchases/stripe/default-payment-method",
       "/me/purchases/stripe/default-payment-method",
       {},
       J(R"({"payment_method_id": "pm_1"})"),
       J(R"({"ignored": true})"),
       nullptr},
      {"detach payment method",
       [](ApiClient& api) {
         runUntilDone(api.detachStripePaymentMethod("pm_1"));
         return nlohmann::json();
       },
       "DELETE",
       "/me/purchases/stripe/payment-methods/pm_1",
       "/me/purchases/stripe/payment-methods/pm_1",
       {},
       nullptr,
       J(R"({"ignored": true})"),
       nullptr},
      {"card setup session",
       [](ApiClient& api) {
         return nlohmann::json(
             runUntilDone(api.createStripeSetupSession("velmora://card-ok", "velmora://card-cancel")));
       },
       "POST",
       "/me/purchases/stripe/payment-methods/setup-session",
       "/me/purchases/stripe/payment-methods/setup-session",
       {},
       J(R"({"success_url": "velmora://card-ok", "cancel_url": "velmora://card-cancel"})"),
       J(R"({"checkout_url": "https://setup.example/1"})"),
       "https://setup.example/1"},
      {"invoices, decoded with their defaults",
       [](ApiClient& api) { return summaries(runUntilDone(api.listStripeInvoices())); },
       "GET",
       "/me/purchases/stripe/invoices",
       "/me/purchases/stripe/invoices",
       {},
       nullptr,
       J(R"({"invoices": [{"id": "in_1", "number": "A-1", "currency": "EUR", "status": "paid", "amount_paid": 1999.7,
                           "created": 1700000000, "hosted_invoice_url": "https://invoice.example/1",
                           "invoice_pdf": ""}, {}]})"),
       J(R"([{"number": "A-1", "currency": "eur", "status": "paid", "amount_paid": 1999, "created": 1700000000,
              "hosted_invoice_url": "https://invoice.example/1", "invoice_pdf": null},
             {"number": "", "currency": "usd", "status": "", "amount_paid": 0, "created": 0,
              "hosted_invoice_url": null, "invoice_pdf": null}])")},
  };

  signIn();
  for (const EndpointCase& c : cases) {
    SCOPED_TRACE(c.name);
    service.clearRequests();
    sent.clear();
    answer(c.method, c.route, c.reply);

    const nlohmann::json result = c.call(*api);

    EXPECT_EQ(result, c.expected);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.back().method, c.method);
    EXPECT_EQ(sent.back().url(), apiUrl(c.sentPath));
    ASSERT_EQ(service.requests().size(), 1u);
    const RecordedRequest& request = service.requests().front();
    EXPECT_EQ(request.query, c.query);
    if (c.body.is_null()) {
      EXPECT_TRUE(request.body.empty()) << request.body;
    } else {
      EXPECT_EQ(request.json(), c.body);
    }
    // The credit pack's key travels in the body; no operation here sends the header.
    EXPECT_FALSE(request.headers.get("Idempotency-Key").has_value());
  }
}

TEST_F(BillingEndpointsTest, AnAnswerOfAnotherJsonTypeFailsWithATypeError) {
  struct Case {
    std::string name;
    std::string method;
    std::string route;
    nlohmann::json reply;
    Call call;
  };
  const std::vector<Case> cases = {
      {"object: an array", "GET", "/me/billing/wallet", J("[]"),
       [](ApiClient& api) { return nlohmann::json(runUntilDone(api.getPrepaidWallet())); }},
      {"catalogue: an object without its member", "GET", "/me/plans", J(R"({"bundles": []})"),
       [](ApiClient& api) { return nlohmann::json(runUntilDone(api.getPlans())); }},
      {"catalogue: a null member", "GET", "/me/plans", J(R"({"plans": null})"),
       [](ApiClient& api) { return nlohmann::json(runUntilDone(api.getPlans())); }},
      {"catalogue: a member that is an object", "GET", "/me/credit-packs", J(R"({"packs": {"id": "p"}})"),
       [](ApiClient& api) { return nlohmann::json(runUntilDone(api.getCreditPacks())); }},
      {"catalogue: a string", "GET", "/me/credit-rates", J(R"("rates")"),
       [](ApiClient& api) { return nlohmann::json(runUntilDone(api.getCreditRates())); }},
      {"checkout link: absent", "POST", "/me/purchases/stripe/credit-pack", J(R"({"url": "https://x"})"),
       [](ApiClient& api) {
         return nlohmann::json(runUntilDone(api.purchaseStripeCreditPack("p", "s", "c", "k")));
       }},
      {"checkout link: not a string", "POST", "/me/purchases/stripe/payment-methods/setup-session",
       J(R"({"checkout_url": 5})"),
       [](ApiClient& api) { return nlohmann::json(runUntilDone(api.createStripeSetupSession("s", "c"))); }},
      {"checkout link: a body that is no object", "POST",
       "/me/purchases/stripe/payment-methods/setup-session", J(R"(["https://x"])"),
       [](ApiClient& api) { return nlohmann::json(runUntilDone(api.createStripeSetupSession("s", "c"))); }},
      {"decoded list: a bare array", "GET", "/me/purchases/stripe/invoices", J(R"([{"number": "A-1"}])"),
       [](ApiClient& api) { return summaries(runUntilDone(api.listStripeInvoices())); }},
      {"decoded list: a member that is an object", "GET", "/me/purchases/stripe/payment-methods",
       J(R"({"methods": {"id": "pm_1"}})"),
       [](ApiClient& api) { return summaries(runUntilDone(api.listStripePaymentMethods())); }},
  };

  signIn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answer(c.method, c.route, c.reply);
    EXPECT_THROW(c.call(*api), JsonTypeError);
  }
}

TEST_F(BillingEndpointsTest, StripeListsToleratePoorListsButNotPoorMembers) {
  struct Case {
    std::string name;
    nlohmann::json reply;
    std::size_t invoices;
  };
  const std::vector<Case> tolerated = {
      {"an empty object", J("{}"), 0},
      {"a null member", J(R"({"invoices": null})"), 0},
      {"a number, a string and one object", J(R"({"invoices": [4, "in_2", {"number": "A-2"}]})"), 1},
  };
  signIn();
  for (const Case& c : tolerated) {
    SCOPED_TRACE(c.name);
    answer("GET", "/me/purchases/stripe/invoices", c.reply);
    EXPECT_EQ(runUntilDone(api->listStripeInvoices()).size(), c.invoices);
  }

  // A member of another type inside one element fails the whole list, with the place it is at.
  const std::vector<std::pair<std::string, nlohmann::json>> refused = {
      {"an invoice id that is a number", J(R"({"invoices": [{"number": "A-1"}, {"id": 5}]})")},
      {"an amount that is a string", J(R"({"invoices": [{"amount_paid": "10"}]})")},
      {"a pdf link that is an object", J(R"({"invoices": [{"invoice_pdf": {"href": "x"}}]})")},
  };
  for (const auto& [name, reply] : refused) {
    SCOPED_TRACE(name);
    answer("GET", "/me/purchases/stripe/invoices", reply);
    EXPECT_THROW(runUntilDone(api->listStripeInvoices()), engine::JsonDecodeError);
  }
  answer("GET", "/me/purchases/stripe/payment-methods", J(R"({"methods": [{"is_default": "yes"}]})"));
  try {
    runUntilDone(api->listStripePaymentMethods());
    ADD_FAILURE() << "a text is_default was read";
  } catch (const engine::JsonDecodeError& error) {
    EXPECT_EQ(error.path(), "$.methods[0].is_default");
  }
}

TEST_F(BillingEndpointsTest, TheSubscriptionCheckoutAnswerIsReturnedWithOrWithoutALink) {
  signIn();
  for (const nlohmann::json& reply :
       {J(R"({"checkout_url": "https://checkout.example/s"})"), J(R"({"status": "already_subscribed"})")}) {
    SCOPED_TRACE(reply.dump());
    answer("POST", "/me/purchases/stripe/checkout", reply);
    EXPECT_EQ(runUntilDone(api->purchaseStripeSubscription("pro", "monthly", "s", "c")), reply);
  }
}

TEST_F(BillingEndpointsTest, APaymentMethodIdStaysInsideItsOneSegment) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"pm/../x?y+z#w", "pm%2F..%2Fx%3Fy%2Bz%23w"},
      {"..", "%2E%2E"},
  };
  signIn();
  for (const auto& [id, encoded] : cases) {
    SCOPED_TRACE(id);
    sent.clear();
    // Nothing answers the decoded path: the request is refused, and only where it went matters here.
    EXPECT_THROW(runUntilDone(api->detachStripePaymentMethod(id)), engine::http::HttpError);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.back().url(), apiUrl("/me/purchases/stripe/payment-methods/" + encoded));
  }
}

TEST_F(BillingEndpointsTest, AServiceRefusalReachesTheCallerWithTheServiceText) {
  signIn();
  service.onPost("/api/v1/me/purchases/stripe/credit-pack", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "insufficient_credits"}, {"error", "Not enough credits"}}, 402);
  });
  try {
    runUntilDone(api->purchaseStripeCreditPack("p", "s", "c", "k"));
    ADD_FAILURE() << "the refusal was not passed on";
  } catch (const engine::http::HttpError& error) {
    EXPECT_EQ(error.statusCode(), 402);
    EXPECT_EQ(error.message(), "Not enough credits");
  }
}

}  // namespace
}  // namespace velmora::testing
