#pragma once

// The user's numbers and the number shop's countries:
//
//   registeredNumbersProvider   RegisteredNumbersData of GET "/me/numbers" (reset at sign-in). It fetches
//                               itself again when a number change falls due: when the next rental slot
//                               opens or the earliest scheduled release happens
//                               (registeredNumbersRefetchDelay), on a one-shot engine timer that ends with
//                               the computation. Each answer also goes to the refused-caller-id publisher of
//                               the phone tab.
//   aiNumbersProvider           AINumbersData of GET "/me/ai-numbers" (reset at sign-in); every answer
//                               replaces the AI numbers cache before the watchers see it.
//   rentalCountriesProvider     the rental countries of GET "/me/numbers/countries" (account-independent).
//   aiNumbersCacheProvider      the one AINumbersCache of the process, on the preferences store.
//
// Each fetching provider watches the API client; a failed request or reading is its error state. Every
// change of a number (add, verify, remove, release, keep, restore, order) ends by invalidating
// registeredNumbersProvider.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "clientcore/core/models/numbers/ai_numbers.h"
#include "clientcore/core/models/numbers/registered_numbers.h"
#include "clientcore/core/models/numbers/rental_country.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/ai_numbers_cache.h"
#include "clientcore/core/utils/utc_instant.h"
#include "engine/async/task.h"
#include "engine/state/future_provider.h"
#include "engine/state/provider.h"

namespace velmora {

// The longest wait of the re-fetch timer (24 days), and the wait when the due time has passed already.
inline constexpr std::chrono::milliseconds kRegisteredNumbersMaxRefetchDelay{2'073'600'000};
inline constexpr std::chrono::milliseconds kRegisteredNumbersOverdueRefetchDelay{60'000};

// When the numbers should be fetched again, counted from `now`: the earlier of the next rental slot and the
// earliest scheduled release (a release schedule with a generation). Nothing without either. A due time in
// the past gives kRegisteredNumbersOverdueRefetchDelay; otherwise whole milliseconds within 1 ms and
// kRegisteredNumbersMaxRefetchDelay.
std::optional<std::chrono::milliseconds> registeredNumbersRefetchDelay(const RegisteredNumbersData& numbers,
                                                                       utils::UtcInstant now);

// Where the registered numbers go so that the phone tab knows which caller ids a prepaid call refuses (it
// stores their digits for the keypad's caller-id choice). The start-up overrides it with the phone tab's
// publisher; by default nobody listens. A publisher's failure is logged and never fails the numbers.
using RefusedCallerIdsPublisher = std::function<void(const std::vector<ProfileRegisteredNumber>&)>;
inline const engine::Provider<RefusedCallerIdsPublisher> refusedCallerIdsPublisherProvider{
    "refusedCallerIdsPublisherProvider", [](engine::Ref&) { return RefusedCallerIdsPublisher(); }};

inline const engine::Provider<std::shared_ptr<AINumbersCache>> aiNumbersCacheProvider{
    "aiNumbersCacheProvider",
    [](engine::Ref& ref) { return std::make_shared<AINumbersCache>(ref.watch(preferencesProvider)); }};

namespace detail {
engine::Task<RegisteredNumbersData> loadRegisteredNumbers(engine::Ref& ref);
engine::Task<AINumbersData> loadAINumbers(engine::Ref& ref);
engine::Task<std::vector<RentalCountry>> loadRentalCountries(engine::Ref& ref);
}  // namespace detail

inline const engine::FutureProvider<RegisteredNumbersData> registeredNumbersProvider{
    "registeredNumbersProvider", detail::loadRegisteredNumbers};

inline const engine::FutureProvider<AINumbersData> aiNumbersProvider{"aiNumbersProvider",
                                                                     detail::loadAINumbers};

inline const engine::FutureProvider<std::vector<RentalCountry>> rentalCountriesProvider{
    "rentalCountriesProvider", detail::loadRentalCountries};

}  // namespace velmora
