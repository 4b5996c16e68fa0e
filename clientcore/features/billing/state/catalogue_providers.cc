#include "clientcore/features/billing/state/catalogue_providers.h"

#include <memory>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"

namespace velmora::billing::detail {

engine::Task<std::vector<nlohmann::json>> loadPlans(engine::Ref& ref) {
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<nlohmann::json> fetching = api->getPlans();
  const nlohmann::json plans = co_await std::move(fetching);
  co_return std::vector<nlohmann::json>(plans.begin(), plans.end());
}

}  // namespace velmora::billing::detail
