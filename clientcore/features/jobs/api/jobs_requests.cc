#include "clientcore/features/jobs/api/jobs_requests.h"

#include <utility>

#include "clientcore/core/api/answer_shapes.h"

namespace velmora::jobs {

namespace {

std::string jobPath(const std::string& jobId) { return "/me/jobs/" + ApiClient::segment(jobId); }

std::string targetPath(const std::string& jobId, std::size_t position, const char* action) {
  return jobPath(jobId) + "/targets/" + std::to_string(position) + "/" + action;
}

}  // namespace

// Every request is started into a local before it is awaited: GCC 12 mishandles temporaries (string
// literals taken as std::string, braced bodies) inside a co_await expression.

engine::Task<void> updateJob(std::shared_ptr<ApiClient> api, std::string jobId, UpdateJobRequest request) {
  engine::Task<engine::http::HttpResponse> sending = api->put(jobPath(jobId), request.toJson());
  (void)ApiClient::object(co_await std::move(sending));
}

engine::Task<void> updateJobStatus(std::shared_ptr<ApiClient> api, std::string jobId, std::string status) {
  nlohmann::json body = nlohmann::json::object();
  body["status"] = std::move(status);
  engine::Task<engine::http::HttpResponse> sending =
      api->send("PATCH", jobPath(jobId) + "/status", std::move(body));
  co_await std::move(sending);
}

engine::Task<void> deleteJob(std::shared_ptr<ApiClient> api, std::string jobId) {
  engine::Task<engine::http::HttpResponse> sending = api->send("DELETE", jobPath(jobId));
  co_await std::move(sending);
}

engine::Task<void> retryJobTarget(std::shared_ptr<ApiClient> api, std::string jobId, std::size_t position) {
  engine::Task<engine::http::HttpResponse> sending = api->send("POST", targetPath(jobId, position, "retry"));
  co_await std::move(sending);
}

engine::Task<void> rescheduleJobTarget(std::shared_ptr<ApiClient> api, std::string jobId,
                                       std::size_t position, RescheduleTargetRequest request) {
  engine::Task<engine::http::HttpResponse> sending =
      api->send("PATCH", targetPath(jobId, position, "schedule"), request.toJson());
  (void)objectUnlessEmpty(co_await std::move(sending));
}

engine::Task<std::string> exportJobResults(std::shared_ptr<ApiClient> api, std::string jobId) {
  engine::http::HttpOptions options;
  options.query.emplace_back("format", "csv");
  options.responseType = engine::http::ResponseType::text;
  engine::Task<engine::http::HttpResponse> sending =
      api->send("GET", jobPath(jobId) + "/export", {}, std::move(options));
  const engine::http::HttpResponse response = co_await std::move(sending);
  co_return response.text();
}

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
