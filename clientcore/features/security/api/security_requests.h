#pragma once

// The request the security feature sends itself, on ApiClient's generic operations: the account's recent
// security events for the activity screen.
//
//   std::vector<SecurityActivityItem> items = co_await recentSecurityActivity(api);

#include <memory>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/features/security/state/security_activity.h"
#include "engine/async/task.h"

namespace velmora::security {

// GET "/me/notifications/recent?limit=50&category=security": the latest 50 security notifications as
// securityActivityFromJson reads them, a missing time read as the moment the answer came. An answer that is
// no object fails with JsonTypeError.
engine::Task<std::vector<SecurityActivityItem>> recentSecurityActivity(std::shared_ptr<ApiClient> api);

}  // namespace velmora::security
