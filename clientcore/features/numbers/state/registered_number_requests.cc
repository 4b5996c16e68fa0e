#include "clientcore/features/numbers/state/registered_number_requests.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/providers/numbers_providers.h"

namespace velmora::numbers {

engine::Task<void> sendNumberCode(engine::ProviderContainer& container, std::string phoneE164) {
  const std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
  engine::Task<void> sending = api->sendVerificationCode(std::move(phoneE164));
  co_await std::move(sending);
}

engine::Task<void> addRegisteredNumber(engine::ProviderContainer& container, std::string code,
                                       std::string country, std::string label, std::string phoneE164) {
  const std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
  engine::Task<nlohmann::json> adding =
      api->addRegisteredNumber(std::move(code), std::move(country), std::move(label), std::move(phoneE164));
  (void)co_await std::move(adding);
  container.invalidate(registeredNumbersProvider);
}

engine::Task<void> startCallerIdVerification(engine::ProviderContainer& container, std::string number) {
  const std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
  engine::Task<nlohmann::json> starting = api->startOutboundVerification(std::move(number));
  (void)co_await std::move(starting);
}

engine::Task<void> completeCallerIdVerification(engine::ProviderContainer& container, std::string number,
                                                std::string code) {
  const std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
  engine::Task<nlohmann::json> completing =
      api->completeOutboundVerification(std::move(number), std::move(code));
  (void)co_await std::move(completing);
}

engine::Task<void> removeRegisteredNumber(engine::ProviderContainer& container, std::string number) {
  const std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
  engine::Task<void> removal = api->deleteRegisteredNumber(std::move(number));
  co_await std::move(removal);
  container.invalidate(registeredNumbersProvider);
}

NumberReleaseStatusFlow::Status numberReleaseStatus(engine::ProviderContainer& container) {
  return [api = container.read(apiClientProvider)](NumberReleaseTarget which) {
    return api->getNumberRelease(std::move(which));
  };
}

NumberReleaseScheduleFlow::Preview numberReleasePreview(engine::ProviderContainer& container) {
  return [api = container.read(apiClientProvider)](NumberReleaseTarget which) {
    return api->getNumberReleaseSchedule(std::move(which));
  };
}

NumberReleaseScheduleFlow::Confirm numberReleaseConfirm(engine::ProviderContainer& container) {
  return [api = container.read(apiClientProvider)](NumberReleaseTarget which, NumberReleaseSchedule shown,
                                                   std::string requestId) {
    return api->scheduleNumberRelease(std::move(which), std::move(shown), std::move(requestId));
  };
}

}  // namespace velmora::numbers
