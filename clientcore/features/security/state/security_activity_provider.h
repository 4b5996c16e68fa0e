#pragma once

// The account's recent security events, loaded when the activity screen starts watching and thrown away
// when it closes, so every visit loads afresh.

#include <chrono>
#include <vector>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/features/security/state/security_activity.h"
#include "engine/state/future_provider.h"

namespace velmora::security {

inline const engine::FutureProvider<std::vector<SecurityActivityItem>> securityActivityProvider{
    "securityActivityProvider",
    [](engine::Ref& ref) -> engine::Task<std::vector<SecurityActivityItem>> {
      const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
      const nlohmann::json body = co_await api->listRecentNotifications();
      co_return securityActivityFromJson(body, std::chrono::system_clock::now());
    },
    engine::autoDispose};

}  // namespace velmora::security
