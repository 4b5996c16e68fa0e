/*
 * Each function sends one request through ApiClient and waits for its answer, which the history
 * read turns into a page and the writes check or drop. Arguments come by value, the shared client
 * included, so the coroutine's frame owns them across its suspensions. Nothing is caught here, so
 * a failure travels to whoever awaits the task.
 */
#include "clientcore/features/profile/api/profile_requests.h"

#include <utility>

#include "clientcore/core/api/file_upload_form.h"
#include "clientcore/core/models/json/page_reader.h"

namespace velmora::profile {

engine::Task<HistoryPage> getHistory(std::shared_ptr<ApiClient> api, std::optional<std::string> cursor,
                                     std::optional<std::string> type) {
  // With cursor "abc" and type "sms_outbound" the query becomes limit=20, cursor=abc,
  // type=sms_outbound.
  engine::http::QueryParameters query{{"limit", "20"}};
  if (cursor) query.emplace_back("cursor", std::move(*cursor));
  if (type) query.emplace_back("type", std::move(*type));
  engine::Task<engine::http::HttpResponse> request = api->get("/me/history", std::move(query));
  engine::http::HttpResponse response = co_await std::move(request);
  engine::Task<HistoryPage> reading = readPageAnswer(std::move(response), PageShape::object, readHistoryPage);
  co_return co_await std::move(reading);
}

engine::Task<void> uploadAvatar(std::shared_ptr<ApiClient> api, std::string imagePath) {
  engine::Task<engine::http::HttpResponse> request =
      api->send("POST", "/me/profile/avatar", fileUploadForm(std::move(imagePath)));
  // The answer is checked for its exception alone; the object itself is discarded.
  const engine::http::HttpResponse response = co_await std::move(request);
  (void)ApiClient::object(response);
}

engine::Task<void> deleteAvatar(std::shared_ptr<ApiClient> api) {
  engine::Task<engine::http::HttpResponse> request = api->send("DELETE", "/me/profile/avatar");
  // Awaited although the answer is dropped, so that a failed removal still reaches the caller.
  co_await std::move(request);
}

engine::Task<void> setupDailyCode(std::shared_ptr<ApiClient> api, std::string code) {
  nlohmann::json body{{"secret", std::move(code)}};
  engine::Task<engine::http::HttpResponse> request = api->send("POST", "/me/daily-code", std::move(body));
  const engine::http::HttpResponse response = co_await std::move(request);
  (void)ApiClient::object(response);
}

engine::Task<void> setCustomPassword(std::shared_ptr<ApiClient> api, std::int64_t expirationDays,
                                     std::string password) {
  // A list of pairs that start with strings becomes a JSON object; the days stay a number, 30 and
  // not "30".
  nlohmann::json body{{"password", std::move(password)}, {"expiration_days", expirationDays}};
  engine::Task<engine::http::HttpResponse> request =
      api->send("POST", "/me/custom-password", std::move(body));
  const engine::http::HttpResponse response = co_await std::move(request);
  (void)ApiClient::object(response);
}

engine::Task<void> deleteCustomPassword(std::shared_ptr<ApiClient> api) {
  engine::Task<engine::http::HttpResponse> request = api->send("DELETE", "/me/custom-password");
  const engine::http::HttpResponse response = co_await std::move(request);
  (void)ApiClient::object(response);
}

}  // namespace velmora::profile
