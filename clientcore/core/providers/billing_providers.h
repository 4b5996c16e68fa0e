#pragma once

// The billing state of the signed-in account and the billing catalogues:
//
//   subscriptionsProvider              SubscriptionsData of GET "/me/subscriptions" (platform web)
//   walletServiceAvailabilityProvider  ServiceAvailability of GET "/me/billing/wallet"; re-read whenever the
//                                      subscriptions are fetched again; a failed load is logged once under
//                                      "Billing" and gives the empty report (unknown never blocks)
//   serviceAvailabilityProvider        the wallet's report once loaded, the empty report while it loads or
//                                      after it failed
//   bundlesProvider, creditPacksProvider   the plans and the credit packs, by their sort order
//   creditRatesProvider                the credit rates in the service's order
//   callStartRefusalProvider           the latest refused call start, for the refusal dialog
//   recordingUnavailableProvider       the latest notice that a call is not recorded
//   planChangePlatformProvider         the platform announced to the billing service: web on this desktop
//
// The subscriptions, the wallet's availability and the refused call start belong to the account and are in
// the reset at sign-in (registerBillingResets); the catalogues hold nothing of an account and stay. An
// unreadable catalogue entry is dropped with one log line, the rest kept.

#include <optional>
#include <vector>

#include "clientcore/core/api/prepaid_refusal.h"
#include "clientcore/core/auth/user_scoped_resets.h"
#include "clientcore/core/models/billing/billing_catalogue.h"
#include "clientcore/core/models/billing/plan_change_platform.h"
#include "clientcore/core/models/billing/service_availability.h"
#include "clientcore/core/models/billing/subscriptions_data.h"
#include "clientcore/core/models/calls/recording_unavailable_notice.h"
#include "engine/async/task.h"
#include "engine/state/future_provider.h"
#include "engine/state/provider.h"
#include "engine/state/state_provider.h"

namespace velmora {

namespace detail {
engine::Task<SubscriptionsData> loadSubscriptions(engine::Ref& ref);
engine::Task<ServiceAvailability> loadWalletServiceAvailability(engine::Ref& ref);
ServiceAvailability currentServiceAvailability(engine::Ref& ref);
engine::Task<std::vector<Bundle>> loadBundles(engine::Ref& ref);
engine::Task<std::vector<CreditPack>> loadCreditPacks(engine::Ref& ref);
engine::Task<std::vector<CreditRate>> loadCreditRates(engine::Ref& ref);
}  // namespace detail

inline const engine::FutureProvider<SubscriptionsData> subscriptionsProvider{"subscriptionsProvider",
                                                                             detail::loadSubscriptions};
inline const engine::FutureProvider<ServiceAvailability> walletServiceAvailabilityProvider{
    "walletServiceAvailabilityProvider", detail::loadWalletServiceAvailability};
inline const engine::Provider<ServiceAvailability> serviceAvailabilityProvider{
    "serviceAvailabilityProvider", detail::currentServiceAvailability};
inline const engine::FutureProvider<std::vector<Bundle>> bundlesProvider{"bundlesProvider",
                                                                         detail::loadBundles};
inline const engine::FutureProvider<std::vector<CreditPack>> creditPacksProvider{"creditPacksProvider",
                                                                                 detail::loadCreditPacks};
inline const engine::FutureProvider<std::vector<CreditRate>> creditRatesProvider{"creditRatesProvider",
                                                                                 detail::loadCreditRates};
inline const engine::StateProvider<std::optional<PrepaidRefusal>> callStartRefusalProvider{
    "callStartRefusalProvider", std::nullopt};
inline const engine::StateProvider<std::optional<RecordingUnavailableNotice>> recordingUnavailableProvider{
    "recordingUnavailableProvider", std::nullopt};
inline const engine::Provider<PlanChangePlatform> planChangePlatformProvider{
    "planChangePlatformProvider", [](engine::Ref&) { return kDesktopPlanChangePlatform; }};

// The billing share of the reset at sign-in: the subscriptions and the wallet's availability in the
// accountState slot, the refused call start in callStartRefusal.
void registerBillingResets(UserScopedResets& resets);

}  // namespace velmora
