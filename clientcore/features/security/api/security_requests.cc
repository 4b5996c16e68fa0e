/*
 * Sends one GET through the given client and turns the JSON object in the answer into activity
 * items.
 */
#include "clientcore/features/security/api/security_requests.h"

#include <chrono>
#include <utility>

namespace velmora::security {

// `api` is taken by value, so the coroutine's own copy keeps the client alive across the wait.
engine::Task<std::vector<SecurityActivityItem>> recentSecurityActivity(std::shared_ptr<ApiClient> api) {
  engine::http::HttpOptions options;
  options.query = {{"limit", "50"}, {"category", "security"}};
  engine::Task<engine::http::HttpResponse> request =
      api->send("GET", "/me/notifications/recent", {}, std::move(options));
  const engine::http::HttpResponse response = co_await std::move(request);
  co_return securityActivityFromJson(ApiClient::object(response), std::chrono::system_clock::now());
}

}  // namespace velmora::security
