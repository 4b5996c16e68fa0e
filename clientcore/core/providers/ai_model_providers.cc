/*
 * Loads one service's AI catalogue through the watched API client, and drops the loaded catalogues
 * when a failed call turns out to be a refused selection.
 */
#include "clientcore/core/providers/ai_model_providers.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "clientcore/core/api/error_utils.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/config/env.h"

namespace velmora {

namespace detail {

engine::Task<AIModelsResponse> loadAIModelOptions(engine::Ref& ref, const std::string& service) {
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<nlohmann::json> fetching = api->getAIModels(service);
  const nlohmann::json body = co_await std::move(fetching);
  co_return AIModelsResponse::fromJson(body);
}

std::string defaultVoiceSampleOrigin(engine::Ref&) { return Env::contentOrigin(); }

}  // namespace detail

bool invalidateAIModelOptionsOnRefusal(engine::ProviderContainer& container,
                                       const std::exception_ptr& error) {
  // Another kind of failure leaves the catalogues loaded, and the caller learns that from the
  // false.
  if (!isAISelectionRefusal(error)) return false;
  // Names the family, not one member, so the caller need not know which service's selection was
  // refused.
  container.invalidate(aiModelOptionsProvider);
  return true;
}

}  // namespace velmora
