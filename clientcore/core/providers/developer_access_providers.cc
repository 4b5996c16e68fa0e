/*
 * Loads the account's API keys and OAuth grants: each loader waits for the JSON answer, then turns
 * it into a list with the current time as second input. A new API client runs them again; the
 * clock is only read, so a change of clock does not.
 */
#include "clientcore/core/providers/developer_access_providers.h"

#include <memory>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/providers/wall_clock_provider.h"

namespace velmora::detail {

engine::Task<std::vector<APIKey>> loadApiKeys(engine::Ref& ref) {
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  const WallClock clock = ref.read(wallClockProvider);
  engine::Task<nlohmann::json> fetching = api->listAPIKeys();
  const nlohmann::json body = co_await std::move(fetching);
  // The clock is called after the wait, so the time passed is that of the answer, not of the
  // request.
  co_return apiKeysOf(body, clock());
}

engine::Task<std::vector<OAuthGrant>> loadOAuthGrants(engine::Ref& ref) {
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  const WallClock clock = ref.read(wallClockProvider);
  engine::Task<nlohmann::json> fetching = api->listOAuthGrants();
  const nlohmann::json body = co_await std::move(fetching);
  co_return oauthGrantsOf(body, clock());
}

}  // namespace velmora::detail
