/*
 * Fetches the plan catalogue through the API client it watches, which ties the provider's value to
 * that client; an exception from the request passes through uncaught.
 */
#include "clientcore/features/billing/state/catalogue_providers.h"

#include <memory>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/features/billing/api/billing_requests.h"

namespace velmora::billing::detail {

engine::Task<std::vector<CatalogPlan>> loadPlans(engine::Ref& ref) {
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<std::vector<CatalogPlan>> fetching = getPlanCatalogue(api);
  co_return co_await std::move(fetching);
}

}  // namespace velmora::billing::detail
