/*
 * Fetches the blocked numbers through the API client, which is watched and not just read, so that
 * a replaced client loads the list again.
 */
#include "clientcore/features/jobs/blocked_numbers/state/dnc_list_provider.h"

#include <memory>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/features/jobs/api/jobs_requests.h"

namespace velmora::jobs::detail {

engine::Task<std::vector<DNCEntry>> loadDNCList(engine::Ref& ref) {
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<std::vector<DNCEntry>> fetching = getBlockedNumbers(api);
  co_return co_await std::move(fetching);
}

}  // namespace velmora::jobs::detail
