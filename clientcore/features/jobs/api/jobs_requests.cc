#include "clientcore/features/jobs/api/jobs_requests.h"

#include <utility>

#include "clientcore/core/api/answer_shapes.h"

namespace velmora::jobs {

// Every request is started into a local before it is awaited: GCC 12 mishandles temporaries (string
// literals taken as std::string, braced bodies) inside a co_await expression.

engine::Task<std::vector<DNCEntry>> getBlockedNumbers(std::shared_ptr<ApiClient> api) {
  engine::Task<engine::http::HttpResponse> sending = api->get("/me/dnc");
  co_return dncEntriesOf(ApiClient::object(co_await std::move(sending)));
}

engine::Task<void> blockNumber(std::shared_ptr<ApiClient> api, std::string phone, std::string note) {
  nlohmann::json body = nlohmann::json::object();
  body["phone"] = std::move(phone);
  if (!note.empty()) body["note"] = std::move(note);
  engine::Task<engine::http::HttpResponse> sending = api->post("/me/dnc", std::move(body));
  (void)objectUnlessEmpty(co_await std::move(sending));
}

engine::Task<void> unblockNumber(std::shared_ptr<ApiClient> api, std::string phone) {
  engine::Task<engine::http::HttpResponse> sending = api->del("/me/dnc/" + ApiClient::segment(phone));
  co_await std::move(sending);
}

}  // namespace velmora::jobs
