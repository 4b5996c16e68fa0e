/*
 * Fetches the DNC list through the API client and converts the JSON body to entries; the client is
 * watched, not read once, so a replaced client reloads the list.
 */
#include "clientcore/features/jobs/state/dnc_list_provider.h"

#include <memory>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/api_client_provider.h"

namespace velmora::jobs::detail {

engine::Task<std::vector<DNCEntry>> loadDNCList(engine::Ref& ref) {
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<nlohmann::json> fetching = api->getDNCList();
  const nlohmann::json body = co_await std::move(fetching);
  co_return dncEntriesOf(body);
}

}  // namespace velmora::jobs::detail
