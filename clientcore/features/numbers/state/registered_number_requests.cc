/*
 * Sends number requests through free coroutines: the client is read from apiClientProvider, the
 * arguments are moved into one request, and the await passes a failure on as an exception. Adding
 * and removing a number then invalidate registeredNumbersProvider, while sending a code and both
 * caller ID steps leave it alone. The release functions send nothing when called; they return
 * callables that a release flow runs later.
 */
#include "clientcore/features/numbers/state/registered_number_requests.h"

#include <memory>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/features/numbers/api/numbers_requests.h"

namespace velmora::numbers {

engine::Task<void> sendNumberCode(engine::ProviderContainer& container, std::string phoneE164) {
  const std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
  engine::Task<void> sending = requestVerificationCode(api, std::move(phoneE164));
  co_await std::move(sending);
}

engine::Task<void> addRegisteredNumber(engine::ProviderContainer& container, std::string code,
                                       std::string country, std::string label, std::string phoneE164) {
  const std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
  engine::Task<void> adding =
      registerNumber(api, std::move(code), std::move(country), std::move(label), std::move(phoneE164));
  co_await std::move(adding);
  // Reached when registerNumber has succeeded, since an exception at the await skips it. The
  // container is a reference used after the suspension, so the caller must keep it alive until the
  // task ends.
  container.invalidate(registeredNumbersProvider);
}

engine::Task<void> startCallerIdVerification(engine::ProviderContainer& container, std::string number) {
  const std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
  engine::Task<void> starting = requestOutboundVerification(api, std::move(number));
  co_await std::move(starting);
}

engine::Task<void> completeCallerIdVerification(engine::ProviderContainer& container, std::string number,
                                                std::string code) {
  const std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
  engine::Task<void> completing = completeOutboundVerification(api, std::move(number), std::move(code));
  co_await std::move(completing);
}

engine::Task<void> removeRegisteredNumber(engine::ProviderContainer& container, std::string number) {
  const std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
  engine::Task<void> removal = deleteNumber(api, std::move(number));
  co_await std::move(removal);
  // Invalidates after the deletion has gone through, because a reload started earlier could still
  // bring the number back.
  container.invalidate(registeredNumbersProvider);
}

NumberReleaseStatusFlow::Status numberReleaseStatus(engine::ProviderContainer& container) {
  // The client is read now and captured, so the callable can run later without touching the
  // container.
  return [api = container.read(apiClientProvider)](NumberReleaseTarget which) {
    return numberRelease(api, std::move(which));
  };
}

NumberReleaseScheduleFlow::Preview numberReleasePreview(engine::ProviderContainer& container) {
  return [api = container.read(apiClientProvider)](NumberReleaseTarget which) {
    return numberReleaseSchedule(api, std::move(which));
  };
}

NumberReleaseScheduleFlow::Confirm numberReleaseConfirm(engine::ProviderContainer& container) {
  return [api = container.read(apiClientProvider)](NumberReleaseTarget which, NumberReleaseSchedule shown,
                                                   std::string requestId) {
    return scheduleNumberRelease(api, std::move(which), std::move(shown), std::move(requestId));
  };
}

}  // namespace velmora::numbers
