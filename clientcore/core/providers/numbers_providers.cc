/*
 * Loads the registered numbers, the AI numbers and the rental countries, each through the watched
 * API client. The registered numbers also plan their own next fetch: the delay is worked out from
 * the answer, a timer invalidates the provider when it ends, and the new computation plans again.
 * Their list is handed to the publisher as a side step, and the AI numbers go into the shared
 * cache before they are returned.
 */
#include "clientcore/core/providers/numbers_providers.h"

#include <algorithm>
#include <exception>
#include <nlohmann/json.hpp>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/wall_clock_provider.h"
#include "engine/async/timer.h"

namespace velmora {

std::optional<std::chrono::milliseconds> registeredNumbersRefetchDelay(const RegisteredNumbersData& numbers,
                                                                       utils::UtcInstant now) {
  std::optional<utils::UtcInstant> due = numbers.didNextSlotAvailableAt;
  for (const ProfileRegisteredNumber& number : numbers.registeredNumbers) {
    const std::optional<NumberReleaseSchedule>& schedule = number.releaseSchedule;
    if (!schedule || !schedule->generation()) continue;
    // The earliest time wins. At 12:00, with a slot opening at 15:00 and a release at 13:30, the
    // delay is 5,400,000 ms.
    if (!due || schedule->releaseAt() < *due) due = schedule->releaseAt();
  }
  if (!due) return std::nullopt;
  // Whole milliseconds, cut toward zero; a due time less than a millisecond ahead waits the shortest time.
  const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(*due - now);
  // The sign is tested after the cut: 2 ms overdue waits 60 seconds, while 0.4 ms overdue becomes
  // 0 and waits 1 ms.
  if (delay.count() < 0) return kRegisteredNumbersOverdueRefetchDelay;
  // A change 30 days ahead waits 24 days first; the fetch then plans the remaining 6.
  return std::clamp(delay, std::chrono::milliseconds(1), kRegisteredNumbersMaxRefetchDelay);
}

namespace detail {

engine::Task<RegisteredNumbersData> loadRegisteredNumbers(engine::Ref& ref) {
  // The timer and the flag end with this computation: an invalidation, a change of the API client or the
  // container's end cancels a pending re-fetch, and the next computation schedules its own.
  struct Refetch {
    engine::Timer timer;
    bool disposed = false;
  };
  auto refetch = std::make_shared<Refetch>();
  // Registered before the first wait, so a disposal while the request runs is noticed. No timer
  // exists to cancel at that point, so the flag keeps one from being started afterwards.
  ref.onDispose([refetch] {
    refetch->disposed = true;
    refetch->timer.cancel();
  });
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  const WallClock wallClock = ref.read(wallClockProvider);
  const RefusedCallerIdsPublisher publish = ref.read(refusedCallerIdsPublisherProvider);

  engine::Task<nlohmann::json> fetching = api->getRegisteredNumbers();
  const nlohmann::json body = co_await std::move(fetching);
  RegisteredNumbersData numbers = RegisteredNumbersData::fromJson(body);

  if (const auto delay = registeredNumbersRefetchDelay(numbers, wallClock()); delay && !refetch->disposed) {
    // The callback holds its own copy of the ref, as this coroutine has ended by the time it
    // fires.
    refetch->timer.start(*delay, [self = ref]() mutable { self.invalidateSelf(); });
  }
  if (publish) {
    try {
      publish(numbers.registeredNumbers);
    } catch (const std::exception& error) {
      devWarn("Publishing the refused caller ids failed", "Providers", nullptr, std::string(error.what()));
    }
  }
  co_return numbers;
}

engine::Task<AINumbersData> loadAINumbers(engine::Ref& ref) {
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  const std::shared_ptr<AINumbersCache> cache = ref.read(aiNumbersCacheProvider);
  engine::Task<nlohmann::json> fetching = api->getAINumbers();
  const nlohmann::json body = co_await std::move(fetching);
  AINumbersData numbers = AINumbersData::fromJson(body);
  // The cache is written only once the answer has been read, so a failed request leaves the
  // earlier numbers in it.
  cache->update(numbers);
  co_return numbers;
}

engine::Task<std::vector<RentalCountry>> loadRentalCountries(engine::Ref& ref) {
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<nlohmann::json> fetching = api->getNumberCountries();
  const nlohmann::json body = co_await std::move(fetching);
  co_return RentalCountry::listFromJson(body);
}

}  // namespace detail

}  // namespace velmora
