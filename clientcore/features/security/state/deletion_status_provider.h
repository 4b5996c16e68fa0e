#pragma once

// The account's deletion status, loaded each time the restore screen opens (auto-disposing) through the REST
// client, which requires a JSON object.

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/features/security/state/deletion_status.h"
#include "engine/state/future_provider.h"

namespace velmora::security {

inline const engine::FutureProvider<DeletionStatus> deletionStatusProvider{
    "deletionStatusProvider",
    [](engine::Ref& ref) -> engine::Task<DeletionStatus> {
      const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
      const nlohmann::json body = co_await api->getDeletionStatus();
      co_return DeletionStatus::fromJson(body);
    },
    engine::autoDispose};

}  // namespace velmora::security
