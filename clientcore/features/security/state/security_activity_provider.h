#pragma once

// The account's recent security events, loaded when the activity screen starts watching and thrown away
// when it closes, so every visit loads afresh.

#include <memory>
#include <vector>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/features/security/api/security_requests.h"
#include "clientcore/features/security/state/security_activity.h"
#include "engine/state/future_provider.h"

namespace velmora::security {

inline const engine::FutureProvider<std::vector<SecurityActivityItem>> securityActivityProvider{
    "securityActivityProvider",
    [](engine::Ref& ref) -> engine::Task<std::vector<SecurityActivityItem>> {
      const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
      engine::Task<std::vector<SecurityActivityItem>> loading = recentSecurityActivity(api);
      co_return co_await std::move(loading);
    },
    engine::autoDispose};

}  // namespace velmora::security
