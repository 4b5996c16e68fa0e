/*
 * Turns each billing action into a call to the server and the answer into a typed result. The
 * Stripe and catalogue functions go straight through ApiClient: they build the path and, where
 * needed, a JSON body, then read the response with textMember, decodedList or a record's own
 * reader. The plan changes hand the group and request to a SubscriptionChangeApi on the same HTTP
 * client. The functions share no state; what they need arrives by value and stays in the coroutine
 * frame until the answer is in. A void function reports success by returning and failure by an
 * exception.
 */
#include "clientcore/features/billing/api/billing_requests.h"

#include <utility>

#include "clientcore/core/api/stripe_checkout_platform_query.h"
#include "clientcore/core/api/subscription_change_api.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/billing/plan_change_platform.h"
#include "engine/json/json_reader.h"

namespace velmora::billing {

namespace http = engine::http;

namespace {

// The string member of an object answer.
std::string textMember(const http::HttpResponse& response, std::string_view member) {
  // A missing member and one of another type, null included, end in the same JsonTypeError. An
  // empty string is returned as it is, so a caller that needs a usable address has to check for
  // that itself.
  const nlohmann::json body = ApiClient::object(response);
  const auto found = body.find(member);
  if (found == body.end() || !found->is_string()) throw JsonTypeError("a JSON string");
  return found->get<std::string>();
}

// The object elements of a member list, each decoded as T, in the answer's order.
template <typename T>
std::vector<T> decodedList(const http::HttpResponse& response, std::string_view member) {
  const nlohmann::json elements = ApiClient::memberList(response, member);
  std::vector<T> items;
  // The index counts the elements of the answer, not the decoded items, so the path given to the
  // reader still points at the right place after a skip. With an object, a null and an object
  // under "invoices", two items come back, and the second was read as "$.invoices[2]".
  for (std::size_t index = 0; index < elements.size(); ++index) {
    const nlohmann::json& element = elements[index];
    // A foreign element is dropped without an error, but an object that T::fromJson rejects with
    // an exception fails the whole list.
    if (!element.is_object()) continue;
    items.push_back(T::fromJson(
        engine::JsonReader(element, "$." + std::string(member) + "[" + std::to_string(index) + "]")));
  }
  return items;
}

}  // namespace

// Every request is started into a local before it is awaited: GCC 12 mishandles temporaries (braced options,
// string literals taken as std::string) inside a co_await expression.

engine::Task<std::vector<CatalogPlan>> getPlanCatalogue(std::shared_ptr<ApiClient> api) {
  engine::Task<http::HttpResponse> sending = api->get("/me/plans");
  const http::HttpResponse response = co_await std::move(sending);
  // The body is tested step by step because contains would find nothing in an array, and an answer
  // that is no JSON at all must reach ApiClient::list below to be judged there.
  if (response.isJson() && response.json().is_object() && response.json().contains("plans")) {
    const nlohmann::json& list = response.json().at("plans");
    if (!list.is_array()) throw JsonTypeError("a JSON array");
    co_return CatalogPlan::listFromJson(list);
  }
  co_return CatalogPlan::listFromJson(ApiClient::list(response));
}

engine::Task<std::vector<StripePaymentMethod>> listStripePaymentMethods(std::shared_ptr<ApiClient> api) {
  engine::Task<http::HttpResponse> sending = api->get("/me/purchases/stripe/payment-methods");
  // The response is a temporary that lives until the decoding is done; the returned records are a
  // vector of their own.
  co_return decodedList<StripePaymentMethod>(co_await std::move(sending), "methods");
}

// Parameters are values rather than references because the coroutine can be suspended long after
// the caller's expression has ended. The shared pointer in the frame also keeps the client alive
// for that time.
engine::Task<void> setDefaultStripePaymentMethod(std::shared_ptr<ApiClient> api,
                                                 std::string paymentMethodId) {
  // With nlohmann's braces a list of pairs that start with a string becomes an object, here
  // {"payment_method_id": "pm_1"} for the id "pm_1". The outer braces are needed even for a single
  // pair.
  nlohmann::json body = {{"payment_method_id", std::move(paymentMethodId)}};
  engine::Task<http::HttpResponse> sending =
      api->send("PATCH", "/me/purchases/stripe/default-payment-method", std::move(body));
  // The response is dropped unread; a failure shows only as an exception out of this await.
  co_await std::move(sending);
}

engine::Task<void> detachStripePaymentMethod(std::shared_ptr<ApiClient> api, std::string paymentMethodId) {
  // The id is encoded before it joins the path, so a slash in it cannot add a segment: "a/b" is
  // sent as "a%2Fb".
  engine::Task<http::HttpResponse> sending =
      api->del("/me/purchases/stripe/payment-methods/" + ApiClient::segment(paymentMethodId));
  co_await std::move(sending);
}

engine::Task<std::string> createStripeSetupSession(std::shared_ptr<ApiClient> api, std::string successUrl,
                                                   std::string cancelUrl) {
  nlohmann::json body = {{"success_url", std::move(successUrl)}, {"cancel_url", std::move(cancelUrl)}};
  engine::Task<http::HttpResponse> sending =
      api->post("/me/purchases/stripe/payment-methods/setup-session", std::move(body));
  // This and the credit pack checkout need a "checkout_url"; the subscription checkout does not
  // use textMember, since its answer may carry a status instead of a page.
  co_return textMember(co_await std::move(sending), "checkout_url");
}

engine::Task<std::vector<StripeInvoice>> listStripeInvoices(std::shared_ptr<ApiClient> api) {
  engine::Task<http::HttpResponse> sending = api->get("/me/purchases/stripe/invoices");
  co_return decodedList<StripeInvoice>(co_await std::move(sending), "invoices");
}

engine::Task<CheckoutAnswer> purchaseStripeSubscription(std::shared_ptr<ApiClient> api, std::string productId,
                                                        std::string billingPeriod, std::string successUrl,
                                                        std::string cancelUrl) {
  nlohmann::json body = {{"product_id", std::move(productId)},
                         {"billing_period", std::move(billingPeriod)},
                         {"success_url", std::move(successUrl)},
                         {"cancel_url", std::move(cancelUrl)}};
  http::HttpOptions options;
  // The checkout names the platform "linux" in the query. That is separate from
  // kDesktopPlanChangePlatform, which the plan change calls further down pass, so changing one
  // does not change the other.
  options.query = stripeCheckoutPlatformQuery("linux");
  engine::Task<http::HttpResponse> sending =
      api->send("POST", "/me/purchases/stripe/checkout", std::move(body), std::move(options));
  co_return readCheckoutAnswer(ApiClient::object(co_await std::move(sending)));
}

engine::Task<std::string> purchaseStripeCreditPack(std::shared_ptr<ApiClient> api, std::string packId,
                                                   std::string successUrl, std::string cancelUrl,
                                                   std::string idempotencyKey) {
  // The key is taken from the caller and never made here. A repeat of the same purchase has to
  // pass the same key again, as a new one would make it look like another purchase.
  nlohmann::json body = {{"pack_id", std::move(packId)},
                         {"success_url", std::move(successUrl)},
                         {"cancel_url", std::move(cancelUrl)},
                         {"idempotency_key", std::move(idempotencyKey)}};
  engine::Task<http::HttpResponse> sending = api->post("/me/purchases/stripe/credit-pack", std::move(body));
  co_return textMember(co_await std::move(sending), "checkout_url");
}

engine::Task<void> resumeStripeSubscription(std::shared_ptr<ApiClient> api) {
  // No body is sent. The cast to void discards the object but not the check that the answer is
  // one.
  engine::Task<http::HttpResponse> sending = api->send("POST", "/me/purchases/stripe/resume");
  (void)ApiClient::object(co_await std::move(sending));
}

engine::Task<void> cancelStripeDowngrade(std::shared_ptr<ApiClient> api) {
  engine::Task<http::HttpResponse> sending = api->send("POST", "/me/purchases/stripe/cancel-downgrade");
  (void)ApiClient::object(co_await std::move(sending));
}

engine::Task<ChangePreview> previewSubscriptionChange(std::shared_ptr<ApiClient> api, std::string group,
                                                      ChangePreviewRequest request) {
  // The API object is a local of the coroutine, so it lives until the awaited call has finished.
  // Returning the call's task directly, without awaiting it here, would destroy the object while
  // the task might still use it. The plan change functions below are built the same way for this
  // reason.
  SubscriptionChangeApi changes(api->httpClient());
  auto call = changes.preview(std::move(group), std::move(request), kDesktopPlanChangePlatform);
  co_return co_await std::move(call);
}

engine::Task<ChangeResult> confirmSubscriptionChange(std::shared_ptr<ApiClient> api, std::string group,
                                                     ChangeConfirmRequest request) {
  SubscriptionChangeApi changes(api->httpClient());
  auto call = changes.confirm(std::move(group), std::move(request), kDesktopPlanChangePlatform);
  co_return co_await std::move(call);
}

engine::Task<ChangeAttemptStatus> getSubscriptionChangeAttempt(std::shared_ptr<ApiClient> api,
                                                               std::string group, std::string attemptId) {
  SubscriptionChangeApi changes(api->httpClient());
  auto call = changes.attempt(std::move(group), std::move(attemptId), kDesktopPlanChangePlatform);
  co_return co_await std::move(call);
}

engine::Task<ChangeResult> continueSubscriptionChange(std::shared_ptr<ApiClient> api, std::string group,
                                                      std::string attemptId) {
  SubscriptionChangeApi changes(api->httpClient());
  auto call = changes.continueSwitch(std::move(group), std::move(attemptId), kDesktopPlanChangePlatform);
  co_return co_await std::move(call);
}

engine::Task<ChangeResult> undoSubscriptionChange(std::shared_ptr<ApiClient> api, std::string group) {
  SubscriptionChangeApi changes(api->httpClient());
  auto call = changes.undo(std::move(group), kDesktopPlanChangePlatform);
  co_return co_await std::move(call);
}

engine::Task<ChangeResult> resumeSubscription(std::shared_ptr<ApiClient> api, std::string group) {
  SubscriptionChangeApi changes(api->httpClient());
  auto call = changes.resume(std::move(group), kDesktopPlanChangePlatform);
  co_return co_await std::move(call);
}

engine::Task<ChangeOptions> getChangeOptions(std::shared_ptr<ApiClient> api, std::string group) {
  SubscriptionChangeApi changes(api->httpClient());
  auto call = changes.changeOptions(std::move(group), kDesktopPlanChangePlatform);
  co_return co_await std::move(call);
}

engine::Task<NumberKeepResult> keepNumbers(std::shared_ptr<ApiClient> api,
                                           std::vector<std::string> assignmentIds, std::string group) {
  SubscriptionChangeApi changes(api->httpClient());
  // Unlike the calls above, this one passes no platform, and the ids come before the group.
  auto call = changes.keepNumbers(std::move(assignmentIds), std::move(group));
  co_return co_await std::move(call);
}

engine::Task<bool> cancelOverlappingStripePlan(std::shared_ptr<ApiClient> api, std::string group,
                                               std::optional<std::string> chainId) {
  SubscriptionChangeApi changes(api->httpClient());
  // An absent chainId is passed on as absent, not turned into an empty string.
  auto call = changes.cancelOverlappingStripePlan(std::move(group), std::move(chainId));
  co_return co_await std::move(call);
}

}  // namespace velmora::billing
