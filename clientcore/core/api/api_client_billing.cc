// The billing operations of ApiClient that two features or more read: the wallet, the catalogues and the
// subscriptions (read for this platform through a SubscriptionChangeApi made around the client). The Stripe
// operations, the plans catalogue and the plan changes only billing sends are in features/billing/api.

#include <utility>

#include "clientcore/core/api/api_client.h"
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

}  // namespace

// --- Billing and Stripe ---------------------------------------------------------------------------------
// Every request is started into a local before it is awaited: GCC 12 mishandles temporaries (braced options,
// string literals taken as std::string) inside a co_await expression.

engine::Task<nlohmann::json> ApiClient::getPrepaidWallet() {
  engine::Task<http::HttpResponse> sending = send("GET", "/me/billing/wallet");
  co_return object(co_await std::move(sending));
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

}  // namespace velmora
