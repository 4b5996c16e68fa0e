/*
 * Reads billing data for the client and passes on the requests for call quotes and job budgets.
 * The wallet and catalogue reads send a GET through the shared transport and hand back JSON, the
 * catalogues through one helper that accepts two answer shapes. Subscriptions, quotes and budgets
 * go instead through small wrappers made for the call around the transport's HTTP client. The
 * transport reference is the class's only state, so no answer is kept between calls.
 */
#include "clientcore/core/api/billing_endpoints.h"

#include <utility>

#include "clientcore/core/api/call_quote_api.h"
#include "clientcore/core/api/job_budget_api.h"
#include "clientcore/core/api/subscription_change_api.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/billing/plan_change_platform.h"

namespace velmora {

namespace http = engine::http;

namespace {

// A catalogue answer: the member array when the object holds the member, else the body itself as an array.
nlohmann::json catalogueList(const http::HttpResponse& response, std::string_view member) {
  // An object with the member gives that member, so {"packs": [1, 2]} and a bare [1, 2] both give
  // [1, 2]. A member of another type, null included, fails here instead of falling through to
  // ApiTransport::list.
  if (response.isJson() && response.json().is_object() && response.json().contains(member)) {
    const nlohmann::json& list = response.json().at(member);
    if (!list.is_array()) throw JsonTypeError("a JSON array");
    // Copies the array out, because list refers into a response that ends with the caller's
    // expression.
    return list;
  }
  return ApiTransport::list(response);
}

}  // namespace

// --- Billing and Stripe ---------------------------------------------------------------------------------
// Every request is started into a local before it is awaited: GCC 12 mishandles temporaries (braced options,
// string literals taken as std::string) inside a co_await expression.

engine::Task<nlohmann::json> BillingEndpoints::getPrepaidWallet() {
  engine::Task<http::HttpResponse> sending = api_.send("GET", "/me/billing/wallet");
  co_return ApiTransport::object(co_await std::move(sending));
}

engine::Task<nlohmann::json> BillingEndpoints::getBundles() {
  engine::Task<http::HttpResponse> sending = api_.send("GET", "/me/bundles");
  co_return catalogueList(co_await std::move(sending), "bundles");
}

engine::Task<nlohmann::json> BillingEndpoints::getCreditPacks() {
  engine::Task<http::HttpResponse> sending = api_.send("GET", "/me/credit-packs");
  co_return catalogueList(co_await std::move(sending), "packs");
}

engine::Task<nlohmann::json> BillingEndpoints::getCreditRates() {
  engine::Task<http::HttpResponse> sending = api_.send("GET", "/me/credit-rates");
  co_return catalogueList(co_await std::move(sending), "rates");
}

engine::Task<nlohmann::json> BillingEndpoints::getSubscriptions() {
  // A named local, so that it stays in the coroutine frame until the awaited read has ended.
  SubscriptionChangeApi changes(api_.httpClient());
  engine::Task<nlohmann::json> reading = changes.subscriptions(kDesktopPlanChangePlatform);
  co_return co_await std::move(reading);
}

engine::Task<CallQuote> BillingEndpoints::getCallQuote(CallQuoteTarget target,
                                                       std::optional<engine::CancelToken> cancel) {
  return CallQuoteApi(api_.httpClient(), systemWallClock).quote(std::move(target), std::move(cancel));
}

engine::Task<JobBudgetStatus> BillingEndpoints::getJobBudget(JobBudgetTarget target,
                                                             std::optional<engine::CancelToken> cancel) {
  return JobBudgetApi(api_.httpClient()).status(std::move(target), std::move(cancel));
}

}  // namespace velmora
