// The billing, Stripe and plan-change operations of ApiClient. The plan changes, and the subscriptions read
// for a platform, go through a SubscriptionChangeApi made around the client for each call.

#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/stripe_checkout_platform_query.h"
#include "clientcore/core/api/subscription_change_api.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/plan_change_platform.h"

namespace velmora {

namespace http = engine::http;

namespace {

// A catalogue answer: the member array when the object holds the member, else the body itself as an array.
nlohmann::json catalogueList(const http::HttpResponse& response, std::string_view member) {
  if (response.isJson() && response.json().is_object() && response.json().contains(member)) {
    const nlohmann::json& list = response.json().at(member);
    if (!list.is_array()) throw JsonTypeError("a JSON array");
    return list;
  }
  return ApiClient::list(response);
}

// The string member of an object answer.
std::string textMember(const http::HttpResponse& response, std::string_view member) {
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
  for (std::size_t index = 0; index < elements.size(); ++index) {
    const nlohmann::json& element = elements[index];
    if (!element.is_object()) continue;
    items.push_back(T::fromJson(
        engine::JsonReader(element, "$." + std::string(member) + "[" + std::to_string(index) + "]")));
  }
  return items;
}

}  // namespace

// --- Billing and Stripe ---------------------------------------------------------------------------------
// Every request is started into a local before it is awaited: GCC 12 mishandles temporaries (braced options,
// string literals taken as std::string) inside a co_await expression.

engine::Task<nlohmann::json> ApiClient::getPrepaidWallet() {
  engine::Task<http::HttpResponse> sending = send("GET", "/me/billing/wallet");
  co_return object(co_await std::move(sending));
}

engine::Task<nlohmann::json> ApiClient::getPlans() {
  engine::Task<http::HttpResponse> sending = send("GET", "/me/plans");
  co_return catalogueList(co_await std::move(sending), "plans");
}

engine::Task<nlohmann::json> ApiClient::getBundles() {
  engine::Task<http::HttpResponse> sending = send("GET", "/me/bundles");
  co_return catalogueList(co_await std::move(sending), "bundles");
}

engine::Task<nlohmann::json> ApiClient::getCreditPacks() {
  engine::Task<http::HttpResponse> sending = send("GET", "/me/credit-packs");
  co_return catalogueList(co_await std::move(sending), "packs");
}

engine::Task<nlohmann::json> ApiClient::getCreditRates() {
  engine::Task<http::HttpResponse> sending = send("GET", "/me/credit-rates");
  co_return catalogueList(co_await std::move(sending), "rates");
}

engine::Task<nlohmann::json> ApiClient::getSubscriptions() {
  SubscriptionChangeApi changes(*client_);
  engine::Task<nlohmann::json> reading = changes.subscriptions(kDesktopPlanChangePlatform);
  co_return co_await std::move(reading);
}

engine::Task<nlohmann::json> ApiClient::purchaseStripeSubscription(std::string productId,
                                                                   std::string billingPeriod,
                                                                   std::string successUrl,
                                                                   std::string cancelUrl) {
  nlohmann::json body = {{"product_id", std::move(productId)},
                         {"billing_period", std::move(billingPeriod)},
                         {"success_url", std::move(successUrl)},
                         {"cancel_url", std::move(cancelUrl)}};
  http::HttpOptions options;
  options.query = stripeCheckoutPlatformQuery("linux");
  engine::Task<http::HttpResponse> sending =
      send("POST", "/me/purchases/stripe/checkout", std::move(body), std::move(options));
  co_return object(co_await std::move(sending));
}

engine::Task<std::string> ApiClient::purchaseStripeCreditPack(std::string packId, std::string successUrl,
                                                              std::string cancelUrl,
                                                              std::string idempotencyKey) {
  nlohmann::json body = {{"pack_id", std::move(packId)},
                         {"success_url", std::move(successUrl)},
                         {"cancel_url", std::move(cancelUrl)},
                         {"idempotency_key", std::move(idempotencyKey)}};
  engine::Task<http::HttpResponse> sending =
      send("POST", "/me/purchases/stripe/credit-pack", std::move(body));
  co_return textMember(co_await std::move(sending), "checkout_url");
}

engine::Task<nlohmann::json> ApiClient::resumeStripeSubscription() {
  engine::Task<http::HttpResponse> sending = send("POST", "/me/purchases/stripe/resume");
  co_return object(co_await std::move(sending));
}

engine::Task<nlohmann::json> ApiClient::cancelStripeDowngrade() {
  engine::Task<http::HttpResponse> sending = send("POST", "/me/purchases/stripe/cancel-downgrade");
  co_return object(co_await std::move(sending));
}

engine::Task<std::vector<StripePaymentMethod>> ApiClient::listStripePaymentMethods() {
  engine::Task<http::HttpResponse> sending = send("GET", "/me/purchases/stripe/payment-methods");
  co_return decodedList<StripePaymentMethod>(co_await std::move(sending), "methods");
}

engine::Task<void> ApiClient::setDefaultStripePaymentMethod(std::string paymentMethodId) {
  nlohmann::json body = {{"payment_method_id", std::move(paymentMethodId)}};
  engine::Task<http::HttpResponse> sending =
      send("PATCH", "/me/purchases/stripe/default-payment-method", std::move(body));
  co_await std::move(sending);
}

engine::Task<void> ApiClient::detachStripePaymentMethod(std::string paymentMethodId) {
  engine::Task<http::HttpResponse> sending =
      send("DELETE", "/me/purchases/stripe/payment-methods/" + segment(paymentMethodId));
  co_await std::move(sending);
}

engine::Task<std::string> ApiClient::createStripeSetupSession(std::string successUrl, std::string cancelUrl) {
  nlohmann::json body = {{"success_url", std::move(successUrl)}, {"cancel_url", std::move(cancelUrl)}};
  engine::Task<http::HttpResponse> sending =
      send("POST", "/me/purchases/stripe/payment-methods/setup-session", std::move(body));
  co_return textMember(co_await std::move(sending), "checkout_url");
}

engine::Task<std::vector<StripeInvoice>> ApiClient::listStripeInvoices() {
  engine::Task<http::HttpResponse> sending = send("GET", "/me/purchases/stripe/invoices");
  co_return decodedList<StripeInvoice>(co_await std::move(sending), "invoices");
}

// --- Plan changes ---------------------------------------------------------------------------------------

engine::Task<ChangePreview> ApiClient::previewSubscriptionChange(std::string group,
                                                                 ChangePreviewRequest request) {
  SubscriptionChangeApi changes(*client_);
  auto call = changes.preview(std::move(group), std::move(request), kDesktopPlanChangePlatform);
  co_return co_await std::move(call);
}

engine::Task<ChangeResult> ApiClient::confirmSubscriptionChange(std::string group,
                                                                ChangeConfirmRequest request) {
  SubscriptionChangeApi changes(*client_);
  auto call = changes.confirm(std::move(group), std::move(request), kDesktopPlanChangePlatform);
  co_return co_await std::move(call);
}

engine::Task<ChangeAttemptStatus> ApiClient::getSubscriptionChangeAttempt(std::string group,
                                                                          std::string attemptId) {
  SubscriptionChangeApi changes(*client_);
  auto call = changes.attempt(std::move(group), std::move(attemptId), kDesktopPlanChangePlatform);
  co_return co_await std::move(call);
}

engine::Task<ChangeResult> ApiClient::continueSubscriptionChange(std::string group, std::string attemptId) {
  SubscriptionChangeApi changes(*client_);
  auto call = changes.continueSwitch(std::move(group), std::move(attemptId), kDesktopPlanChangePlatform);
  co_return co_await std::move(call);
}

engine::Task<ChangeResult> ApiClient::undoSubscriptionChange(std::string group) {
  SubscriptionChangeApi changes(*client_);
  auto call = changes.undo(std::move(group), kDesktopPlanChangePlatform);
  co_return co_await std::move(call);
}

engine::Task<ChangeResult> ApiClient::resumeSubscription(std::string group) {
  SubscriptionChangeApi changes(*client_);
  auto call = changes.resume(std::move(group), kDesktopPlanChangePlatform);
  co_return co_await std::move(call);
}

engine::Task<ChangeOptions> ApiClient::getChangeOptions(std::string group) {
  SubscriptionChangeApi changes(*client_);
  auto call = changes.changeOptions(std::move(group), kDesktopPlanChangePlatform);
  co_return co_await std::move(call);
}

engine::Task<NumberKeepResult> ApiClient::keepNumbers(std::vector<std::string> assignmentIds,
                                                      std::string group) {
  SubscriptionChangeApi changes(*client_);
  auto call = changes.keepNumbers(std::move(assignmentIds), std::move(group));
  co_return co_await std::move(call);
}

engine::Task<bool> ApiClient::cancelOverlappingStripePlan(std::string group,
                                                          std::optional<std::string> chainId) {
  SubscriptionChangeApi changes(*client_);
  auto call = changes.cancelOverlappingStripePlan(std::move(group), std::move(chainId));
  co_return co_await std::move(call);
}

}  // namespace velmora
