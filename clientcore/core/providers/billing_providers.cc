/*
 * Loads the account's billing state and the catalogues, each with one request through the watched
 * API client. Subscriptions and catalogues let a failed request become the provider's error, while
 * the wallet's report turns it into an empty report. The wallet load also watches the
 * subscriptions, so invalidating those is enough to refresh both. The synchronous availability
 * provider reads the wallet's state and never waits for it.
 */
#include "clientcore/core/providers/billing_providers.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"

namespace velmora {

namespace {

constexpr const char* kBilling = "Billing";

// Rethrowing is how the exception behind the pointer is reached. The pointer must not be null; the
// one caller asks only after a failed outcome. Something thrown that is not a std::exception gets
// the fixed text.
std::string describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "unknown failure";
}

// The services the app asks about that the report says are not available now; only these fixed ids reach the
// log, never an id the service made up.
void logUnavailable(const ServiceAvailability& services) {
  static constexpr const char* kAsked[] = {
      "sms",       "number_provision", "recording",      "job_call",     "ai_text",
      "ai_live",   "pstn_outbound",    "call_assistant", "receptionist", "receptionist_preview",
      "voicemail", "greeting"};
  // Joined in the order of kAsked: with only "voicemail" and "sms" out, the line says
  // "sms,voicemail", and with all available it says "none".
  std::string unavailable;
  for (const char* service : kAsked) {
    if (services.isAvailable(service)) continue;
    if (!unavailable.empty()) unavailable += ",";
    unavailable += service;
  }
  devInfo("Service availability loaded", kBilling,
          LogPayload{{"reported", static_cast<std::int64_t>(services.services().size())},
                     {"unavailable", unavailable.empty() ? "none" : unavailable}});
}

// The wallet's report of which services are available now.
engine::Task<ServiceAvailability> fetchWalletServiceAvailability(std::shared_ptr<ApiClient> api) {
  // The client came in by value, so the coroutine itself keeps it alive while the request is under
  // way.
  engine::Task<nlohmann::json> fetching = api->getPrepaidWallet();
  const nlohmann::json wallet = co_await std::move(fetching);
  co_return ServiceAvailability::fromWalletJson(wallet);
}

template <typename T>
void bySortOrder(std::vector<T>& entries) {
  // Stable, so entries of equal order stay as the service sent them: A(2), B(1), C(1) becomes B,
  // C, A.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const T& a, const T& b) { return a.sortOrder < b.sortOrder; });
}

}  // namespace

namespace detail {

engine::Task<SubscriptionsData> loadSubscriptions(engine::Ref& ref) {
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<nlohmann::json> fetching = api->getSubscriptions();
  const nlohmann::json answer = co_await std::move(fetching);
  co_return SubscriptionsData::fromJson(answer);
}

engine::Task<ServiceAvailability> loadWalletServiceAvailability(engine::Ref& ref) {
  // Fetching the subscriptions again fetches the wallet again; their result and failure do not matter here.
  { engine::Task<SubscriptionsData> following = ref.watchFuture(subscriptionsProvider); }
  engine::Task<ServiceAvailability> fetching = fetchWalletServiceAvailability(ref.watch(apiClientProvider));
  // Settling hands a failure back as an outcome instead of throwing it here, which lets the load
  // finish with a value.
  engine::JobOutcome<ServiceAvailability> services = co_await engine::settle(std::move(fetching));
  if (services.failed()) {
    devWarn("Service availability unavailable: " + describe(services.error()), kBilling);
    co_return ServiceAvailability{};
  }
  // Logged before take() hands the report on, since the log line reads it.
  logUnavailable(services.value());
  co_return services.take();
}

ServiceAvailability currentServiceAvailability(engine::Ref& ref) {
  const engine::AsyncValue<ServiceAvailability> wallet = ref.watch(walletServiceAvailabilityProvider);
  // A failed wallet request does not show up as an error here: loadWalletServiceAvailability has
  // already answered it with an empty report, which is returned as a value below.
  if (wallet.isLoading() || wallet.hasError() || !wallet.hasValue()) return ServiceAvailability{};
  return wallet.value();
}

engine::Task<std::vector<Bundle>> loadBundles(engine::Ref& ref) {
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<nlohmann::json> fetching = api->getBundles();
  const nlohmann::json answer = co_await std::move(fetching);
  // Unreadable entries are gone before the sort, so the comparison only sees plans with a sort
  // order that was read.
  std::vector<Bundle> bundles = readCatalogue<Bundle>(answer, "Plan", kBilling);
  bySortOrder(bundles);
  co_return bundles;
}

engine::Task<std::vector<CreditPack>> loadCreditPacks(engine::Ref& ref) {
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<nlohmann::json> fetching = api->getCreditPacks();
  const nlohmann::json answer = co_await std::move(fetching);
  std::vector<CreditPack> packs = readCatalogue<CreditPack>(answer, "Credit pack", kBilling);
  bySortOrder(packs);
  co_return packs;
}

engine::Task<std::vector<CreditRate>> loadCreditRates(engine::Ref& ref) {
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<nlohmann::json> fetching = api->getCreditRates();
  const nlohmann::json answer = co_await std::move(fetching);
  co_return readCatalogue<CreditRate>(answer, "Credit rate", kBilling);
}

}  // namespace detail

void registerBillingResets(UserScopedResets& resets) {
  // serviceAvailabilityProvider needs no entry of its own: it holds nothing but what it derives
  // from the wallet's provider, which it watches.
  resets.add(UserScopeSlot::accountState, {subscriptionsProvider, walletServiceAvailabilityProvider});
  resets.add(UserScopeSlot::callStartRefusal, {callStartRefusalProvider});
}

}  // namespace velmora
