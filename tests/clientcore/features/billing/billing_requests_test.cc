// The Stripe requests only billing sends (features/billing/api) against the fake service through the real
// ApiClient: what each sends (method, full URL with its encoding, query, body) and the record it reads from
// the answer, wrong JSON types included.

#include "clientcore/features/billing/api/billing_requests.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using engine::Task;
using engine::http::QueryParameters;

// Sends each billing request through the real client to a prepared reply, then compares both the
// outgoing request and the decoded answer with literal JSON. Tables hold the cases: a lambda makes
// the call, and small coroutines turn its typed result into JSON, so requests with different
// record types fit one table. Each test signs in before its first call. The later tests cover
// answers of the wrong JSON type, lists with poor elements, the forms of a checkout answer,
// escaping in the path and a refusal by the service.
nlohmann::json J(std::string_view text) { return nlohmann::json::parse(text); }

// Writes out all six values under their wire names, so a default for an absent member is compared
// too: a method sent as only {"id": "pm_2"} must come out with empty texts, zeros and false.
nlohmann::json summary(const StripePaymentMethod& method) {
  return {{"id", method.id},
          {"brand", method.brand},
          {"last4", method.last4},
          {"exp_month", method.expMonth},
          {"exp_year", method.expYear},
          {"is_default", method.isDefault}};
}

// The invoice id is left out, so the table does not compare it. The creation time is a bare count
// in the time point's own unit; a reply of 1700000000 matches the same expected number only while
// that unit is seconds. Links that were not read become null rather than empty text.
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

// The element type picks the summary overload. An overload for a new record belongs above this
// template, because ordinary name lookup sees only what is declared before it.
template <typename T>
nlohmann::json summaries(const std::vector<T>& items) {
  // Starting from an explicit array makes an empty list compare as [] instead of null.
  nlohmann::json list = nlohmann::json::array();
  for (const T& item : items) list.push_back(summary(item));
  return list;
}

// The summaries of a decoded list, for a table of operations.
template <typename T>
Task<nlohmann::json> summarized(Task<std::vector<T>> task) {
  // The task is taken by value, so this coroutine's frame keeps it alive until the answer is
  // there; awaiting it consumes it.
  co_return summaries(co_await std::move(task));
}

// Expected both when the link is absent and when it has another type, so the two cases share one
// text.
const std::string kNotAString = "The answer is not a JSON string";

// Both branches are spelled as JSON values to give the conditional one type. An absent text
// becomes null and stays distinct from an empty one.
nlohmann::json optionalText(const std::optional<std::string>& text) {
  return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

// A checkout answer as JSON, for a table of operations.
Task<nlohmann::json> checkoutJson(Task<billing::CheckoutAnswer> task) {
  // The task can be awaited only once, so the answer is kept in a local from which both members
  // are read.
  const billing::CheckoutAnswer read = co_await std::move(task);
  co_return nlohmann::json{{"link", optionalText(read.link)}, {"status", optionalText(read.status)}};
}

// The plans of the catalogue as JSON, for a table of operations.
Task<nlohmann::json> planSummaries(Task<std::vector<billing::CatalogPlan>> task) {
  nlohmann::json list = nlohmann::json::array();
  // The awaited list is produced once, before the first pass of the loop. A failure in the request
  // leaves from here as an exception, and the table check receives it through the returned task.
  for (const billing::CatalogPlan& plan : co_await std::move(task)) {
    // A plan without a limit gives null, which keeps it apart from a limit of 0.
    list.push_back({{"plan_id", plan.planId},
                    {"monthly_price", plan.monthlyPrice},
                    {"phone_limit", plan.phoneLimit ? nlohmann::json(*plan.phoneLimit) : nullptr}});
  }
  co_return list;
}

// Adds nothing to EndpointTest except a suite name for these tests.
class BillingRequestsTest : public EndpointTest {};

// The replies are deliberately uneven, so one row proves several reading rules. In the payment
// methods row 2030.9 is cut to 2030, and the number, the text and the null between the objects
// vanish. In the invoices row EUR becomes eur, 1999.7 becomes 1999 and an empty PDF link becomes
// null, while the empty object still counts as an invoice, with usd as its currency and 0 as its
// creation time.
TEST_F(BillingRequestsTest, EachRequestSendsItsRouteAndReadsItsRecord) {
  // The first two rows show that the catalogue may come inside a plans member or as a bare array.
  // The id is lowered, so Phone_Rental reads as phone_rental, and the text element "x" is dropped.
  // An object without plan_id is kept with an empty id and a price of 0; its id member does not
  // stand in.
  const std::vector<EndpointCase> cases = {
      {.name = "plans in their member",
       .call = [](ApiClient& api) { return planSummaries(billing::getPlanCatalogue(unowned(api))); },
       .method = "GET",
       .route = "/me/plans",
       .url = "/me/plans",
       .reply =
           J(R"({"plans": [{"plan_id": "Phone_Rental", "monthly_price": 4.99}, "x"], "currency": "usd"})"),
       .result = J(R"([{"plan_id": "phone_rental", "monthly_price": 4.99, "phone_limit": null}])")},
      {.name = "plans as a bare array",
       .call = [](ApiClient& api) { return planSummaries(billing::getPlanCatalogue(unowned(api))); },
       .method = "GET",
       .route = "/me/plans",
       .url = "/me/plans",
       .reply = J(R"([{"plan_id": "phone_rental_3", "phone_limit": 3}, {"id": "pro"}])"),
       .result = J(R"([{"plan_id": "phone_rental_3", "monthly_price": 0, "phone_limit": 3},
                       {"plan_id": "", "monthly_price": 0, "phone_limit": null}])")},
      {.name = "subscription checkout",
       .call =
           [](ApiClient& api) {
             // The spaces around the product id must arrive in the body untouched, so trimming in
             // the request code would fail this row. The platform goes into the query and is
             // absent from the body.
             return checkoutJson(billing::purchaseStripeSubscription(unowned(api), " pro ", "yearly",
                                                                     "velmora://ok", "velmora://cancel"));
           },
       .method = "POST",
       .route = "/me/purchases/stripe/checkout",
       .url = "/me/purchases/stripe/checkout?platform=web",
       .query = QueryParameters{{"platform", "web"}},
       .reply = J(R"({"checkout_url": "https://checkout.example/s", "session": "cs_1"})"),
       .body = J(R"({"product_id": " pro ", "billing_period": "yearly", "success_url": "velmora://ok",
                   "cancel_url": "velmora://cancel"})"),
       .result = J(R"({"link": "https://checkout.example/s", "status": null})")},
      {.name = "credit pack checkout",
       .call =
           [](ApiClient& api) {
             // The last argument must reach the body as idempotency_key. The result is the bare
             // link, so the generic JSON conversion is enough and no summary is needed.
             return asJson(billing::purchaseStripeCreditPack(unowned(api), "pack_10", "velmora://ok",
                                                             "velmora://cancel", "req-7"));
           },
       .method = "POST",
       .route = "/me/purchases/stripe/credit-pack",
       .url = "/me/purchases/stripe/credit-pack",
       .reply = J(R"({"checkout_url": "https://checkout.example/p"})"),
       .body = J(R"({"pack_id": "pack_10", "success_url": "velmora://ok", "cancel_url": "velmora://cancel",
                   "idempotency_key": "req-7"})"),
       .result = "https://checkout.example/p"},
      {.name = "resume subscription",
       .call = [](ApiClient& api) { return noResult(billing::resumeStripeSubscription(unowned(api))); },
       .method = "POST",
       .route = "/me/purchases/stripe/resume",
       .url = "/me/purchases/stripe/resume",
       .reply = J(R"({"status": "active"})")},
      {.name = "cancel downgrade",
       .call = [](ApiClient& api) { return noResult(billing::cancelStripeDowngrade(unowned(api))); },
       .method = "POST",
       .route = "/me/purchases/stripe/cancel-downgrade",
       .url = "/me/purchases/stripe/cancel-downgrade",
       .reply = J(R"({"pending": null})")},
      {.name = "payment methods, non-objects skipped",
       .call = [](ApiClient& api) { return summarized(billing::listStripePaymentMethods(unowned(api))); },
       .method = "GET",
       .route = "/me/purchases/stripe/payment-methods",
       .url = "/me/purchases/stripe/payment-methods",
       .reply = J(
           R"({"methods": [{"id": "pm_1", "brand": "visa", "last4": "4242", "exp_month": 12, "exp_year": 2030.9,
                                "is_default": true}, 7, "pm_text", null, {"id": "pm_2"}]})"),
       .result = J(
           R"([{"id": "pm_1", "brand": "visa", "last4": "4242", "exp_month": 12, "exp_year": 2030, "is_default": true},
                   {"id": "pm_2", "brand": "", "last4": "", "exp_month": 0, "exp_year": 0, "is_default": false}])")},
      {.name = "default payment method",
       .call =
           [](ApiClient& api) {
             // Here the method id travels in the body; the detach row below puts the same id into
             // the path.
             return noResult(billing::setDefaultStripePaymentMethod(unowned(api), "pm_1"));
           },
       .method = "PATCH",
       .route = "/me/purchases/stripe/default-payment-method",
       .url = "/me/purchases/stripe/default-payment-method",
       .reply = J(R"({"ignored": true})"),
       .body = J(R"({"payment_method_id": "pm_1"})")},
      {.name = "detach payment method",
       .call =
           [](ApiClient& api) { return noResult(billing::detachStripePaymentMethod(unowned(api), "pm_1")); },
       .method = "DELETE",
       .route = "/me/purchases/stripe/payment-methods/pm_1",
       .url = "/me/purchases/stripe/payment-methods/pm_1",
       .reply = J(R"({"ignored": true})")},
      {.name = "card setup session",
       .call =
           [](ApiClient& api) {
             // The link comes from the same checkout_url member as for a credit pack, although
             // this session only stores a card.
             return asJson(billing::createStripeSetupSession(unowned(api), "velmora://card-ok",
                                                             "velmora://card-cancel"));
           },
       .method = "POST",
       .route = "/me/purchases/stripe/payment-methods/setup-session",
       .url = "/me/purchases/stripe/payment-methods/setup-session",
       .reply = J(R"({"checkout_url": "https://setup.example/1"})"),
       .body = J(R"({"success_url": "velmora://card-ok", "cancel_url": "velmora://card-cancel"})"),
       .result = "https://setup.example/1"},
      {.name = "invoices, decoded with their defaults",
       .call = [](ApiClient& api) { return summarized(billing::listStripeInvoices(unowned(api))); },
       .method = "GET",
       .route = "/me/purchases/stripe/invoices",
       .url = "/me/purchases/stripe/invoices",
       .reply = J(
           R"({"invoices": [{"id": "in_1", "number": "A-1", "currency": "EUR", "status": "paid", "amount_paid": 1999.7,
                                 "created": 1700000000, "hosted_invoice_url": "https://invoice.example/1",
                                 "invoice_pdf": ""}, {}]})"),
       .result = J(
           R"([{"number": "A-1", "currency": "eur", "status": "paid", "amount_paid": 1999, "created": 1700000000,
                    "hosted_invoice_url": "https://invoice.example/1", "invoice_pdf": null},
                   {"number": "", "currency": "usd", "status": "", "amount_paid": 0, "created": 0,
                    "hosted_invoice_url": null, "invoice_pdf": null}])")},
  };

  // One sign-in serves the whole table; the cases then run in the listed order on the same
  // fixture.
  signIn();
  for (const EndpointCase& c : cases) expectCase(c);
}

// These rows fail on the shape of the answer as a whole. The readers differ in what they accept:
// the catalogue takes a bare array, so an object without plans is reported as not an array, while
// the invoice list needs an object and refuses a bare array with the other text.
TEST_F(BillingRequestsTest, AnAnswerOfAnotherJsonTypeFailsWithATypeError) {
  // For a link the body is checked first: an array body is reported as not an object, whereas an
  // object with checkout_url missing or set to 5 is reported as not a string. The url member does
  // not replace checkout_url for a credit pack.
  const std::vector<WrongAnswerCase> cases = {
      {"checkout link: absent",
       [](ApiClient& api) {
         return asJson(billing::purchaseStripeCreditPack(unowned(api), "p", "s", "c", "k"));
       },
       "POST", "/me/purchases/stripe/credit-pack", replyJson(J(R"({"url": "https://x"})")), kNotAString},
      {"checkout link: not a string",
       [](ApiClient& api) { return asJson(billing::createStripeSetupSession(unowned(api), "s", "c")); },
       "POST", "/me/purchases/stripe/payment-methods/setup-session", replyJson(J(R"({"checkout_url": 5})")),
       kNotAString},
      {"checkout link: a body that is no object",
       [](ApiClient& api) { return asJson(billing::createStripeSetupSession(unowned(api), "s", "c")); },
       "POST", "/me/purchases/stripe/payment-methods/setup-session", replyJson(J(R"(["https://x"])")),
       kNotAnObject},
      {"plans: an object without its member",
       [](ApiClient& api) { return planSummaries(billing::getPlanCatalogue(unowned(api))); }, "GET",
       "/me/plans", replyJson(J(R"({"bundles": []})")), kNotAnArray},
      {"plans: a null member",
       [](ApiClient& api) { return planSummaries(billing::getPlanCatalogue(unowned(api))); }, "GET",
       "/me/plans", replyJson(J(R"({"plans": null})")), kNotAnArray},
      {"plans: a member that is a text",
       [](ApiClient& api) { return planSummaries(billing::getPlanCatalogue(unowned(api))); }, "GET",
       "/me/plans", replyJson(J(R"({"plans": "none"})")), kNotAnArray},
      {"decoded list: a bare array",
       [](ApiClient& api) { return summarized(billing::listStripeInvoices(unowned(api))); }, "GET",
       "/me/purchases/stripe/invoices", replyJson(J(R"([{"number": "A-1"}])")), kNotAnObject},
      {"decoded list: a member that is an object",
       [](ApiClient& api) { return summarized(billing::listStripePaymentMethods(unowned(api))); }, "GET",
       "/me/purchases/stripe/payment-methods", replyJson(J(R"({"methods": {"id": "pm_1"}})")), kNotAnArray},
  };

  signIn();
  // The expected type is part of the check: a wrong outer shape raises JsonTypeError, while the
  // next test expects JsonDecodeError for a bad member within an element.
  for (const WrongAnswerCase& c : cases) expectFailure<JsonTypeError>(c);
}

// Draws the line between what a Stripe list forgives and what it refuses. A missing or null list
// is read as empty and elements that are not objects are skipped, but an object element with a
// member of the wrong type makes the call throw.
TEST_F(BillingRequestsTest, StripeListsToleratePoorListsButNotPoorMembers) {
  struct Case {
    std::string name;
    nlohmann::json reply;
    std::size_t invoices;
  };
  // The last row holds three elements, of which 4 and "in_2" are dropped, leaving a size of 1. A
  // null member is accepted here, unlike the null plans member of the catalogue.
  const std::vector<Case> tolerated = {
      {"an empty object", J("{}"), 0},
      {"a null member", J(R"({"invoices": null})"), 0},
      {"a number, a string and one object", J(R"({"invoices": [4, "in_2", {"number": "A-2"}]})"), 1},
  };
  signIn();
  for (const Case& c : tolerated) {
    SCOPED_TRACE(c.name);
    // The loop asks the same route every time, so the reply has to be set before each call.
    answer("GET", "/me/purchases/stripe/invoices", c.reply);
    EXPECT_EQ(runUntilDone(billing::listStripeInvoices(api)).size(), c.invoices);
  }

  // A member of another type inside one element fails the whole list, with the place it is at.
  const std::vector<std::pair<std::string, nlohmann::json>> refused = {
      {"an invoice id that is a number", J(R"({"invoices": [{"number": "A-1"}, {"id": 5}]})")},
      {"an amount that is a string", J(R"({"invoices": [{"amount_paid": "10"}]})")},
      {"a pdf link that is an object", J(R"({"invoices": [{"invoice_pdf": {"href": "x"}}]})")},
  };
  // In the first row the valid invoice A-1 comes before the bad one and still is not returned:
  // there is no partial result. That row also covers the id, which the invoice summary leaves out.
  for (const auto& [name, reply] : refused) {
    SCOPED_TRACE(name);
    answer("GET", "/me/purchases/stripe/invoices", reply);
    EXPECT_THROW(runUntilDone(billing::listStripeInvoices(api)), engine::JsonDecodeError);
  }
  answer("GET", "/me/purchases/stripe/payment-methods", J(R"({"methods": [{"is_default": "yes"}]})"));
  // The error object itself is needed for its path, so the exception is caught by hand. The
  // explicit failure after the call covers the case where nothing is thrown.
  try {
    runUntilDone(billing::listStripePaymentMethods(api));
    ADD_FAILURE() << "a text is_default was read";
  } catch (const engine::JsonDecodeError& error) {
    // The path starts at the document root and counts elements from 0, so the first method's flag
    // is at methods[0].
    EXPECT_EQ(error.path(), "$.methods[0].is_default");
  }
}

// A subscription purchase may end without a page to open, so link and status are both optional,
// and a caller has to look at which of them is set.
TEST_F(BillingRequestsTest, TheSubscriptionCheckoutAnswerIsAPageOrAChangeMadeInPlace) {
  signIn();
  struct Case {
    const char* name;
    nlohmann::json reply;
    billing::CheckoutAnswer read;
  };
  // The link may come from checkout_url or, as in the redirect row, from url. A status of 3 is
  // read as absent instead of failing, which leaves an answer with neither value.
  const Case cases[] = {
      {"a checkout page",
       J(R"({"checkout_url": "https://checkout.example/s"})"),
       {.link = "https://checkout.example/s", .status = std::nullopt}},
      {"a redirect",
       J(R"({"status": "redirect", "url": "https://checkout.example/r"})"),
       {.link = "https://checkout.example/r", .status = "redirect"}},
      {"a change made in place",
       J(R"({"status": "already_subscribed"})"),
       {.link = std::nullopt, .status = "already_subscribed"}},
      {"a status that is no text", J(R"({"status": 3})"), {.link = std::nullopt, .status = std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answer("POST", "/me/purchases/stripe/checkout", c.reply);
    // Compares the whole record, so a link or status that should be absent is checked as well.
    EXPECT_EQ(runUntilDone(billing::purchaseStripeSubscription(api, "pro", "monthly", "s", "c")), c.read);
  }
}

// An id is data, whatever characters it holds. Slash, question mark, plus and hash become %2F,
// %3F, %2B and %23, so none of them can start a new segment, a query or a fragment. Dots within a
// longer id stay as they are, but an id of just two dots would read as a step to the parent path
// and is therefore expected as %2E%2E.
TEST_F(BillingRequestsTest, APaymentMethodIdStaysInsideItsOneSegment) {
  const SentUrlCase cases[] = {
      {"pm/../x?y+z#w",
       [](ApiClient& api) {
         return noResult(billing::detachStripePaymentMethod(unowned(api), "pm/../x?y+z#w"));
       },
       "/me/purchases/stripe/payment-methods/pm%2F..%2Fx%3Fy%2Bz%23w"},
      {"..", [](ApiClient& api) { return noResult(billing::detachStripePaymentMethod(unowned(api), "..")); },
       "/me/purchases/stripe/payment-methods/%2E%2E"},
  };
  signIn();
  for (const SentUrlCase& c : cases) expectSentAsData(c);
}

TEST_F(BillingRequestsTest, AServiceRefusalReachesTheCallerWithTheServiceText) {
  signIn();
  // The refusal is captured as a value instead of a thrown error, so its parts can be checked one
  // by one.
  const std::optional<engine::http::HttpError> error =
      httpErrorOf("POST", "/me/purchases/stripe/credit-pack",
                  replyJson({{"code", "insufficient_credits"}, {"error", "Not enough credits"}}, 402),
                  billing::purchaseStripeCreditPack(api, "p", "s", "c", "k"));
  // Stops the test when no HTTP error came back, because the next lines dereference the optional.
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->statusCode(), 402);
  // The text is taken from the error member of the body; the code member next to it must not show
  // up here.
  EXPECT_EQ(error->message(), "Not enough credits");
}

}  // namespace
}  // namespace velmora::testing
