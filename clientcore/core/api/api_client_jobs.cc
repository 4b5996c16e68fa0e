// AI calling jobs (their reading, listing and creation under a server-chosen job id) and job templates.
// Job and template maps are built and decoded by their owners; they pass through here unchanged.

#include <utility>

#include "clientcore/core/api/answer_shapes.h"
#include "clientcore/core/api/api_client.h"

namespace velmora {

namespace http = engine::http;

namespace {

constexpr int kPageSize = 50;

// The "request_id" of a job map as serverJobIdOptions checks it: a missing or non-text member is refused
// like any other value that is not a stable id.
std::string requestIdOf(const nlohmann::json& job) {
  if (!job.is_object()) return {};
  const auto found = job.find("request_id");
  if (found == job.end()) return {};
  return found->is_string() ? found->get<std::string>() : found->dump();
}

std::string jobPath(const std::string& jobId) { return "/me/jobs/" + ApiClient::segment(jobId); }

}  // namespace

engine::Task<nlohmann::json> ApiClient::getJob(std::string jobId) {
  const http::HttpResponse response = co_await send("GET", jobPath(jobId));
  co_return object(response);
}

engine::Task<nlohmann::json> ApiClient::listJobSummaries(std::optional<std::string> status) {
  http::HttpOptions options;
  options.query.emplace_back("limit", std::to_string(kPageSize));
  if (status) options.query.emplace_back("status", std::move(*status));
  options.query.emplace_back("view", "summary");
  const http::HttpResponse response = co_await send("GET", "/me/jobs", {}, std::move(options));
  co_return object(response);
}

engine::Task<nlohmann::json> ApiClient::createJob(nlohmann::json job) {
  http::HttpOptions options = serverJobIdOptions(requestIdOf(job));
  const http::HttpResponse response = co_await send("POST", "/me/jobs", std::move(job), std::move(options));
  co_return object(response);
}

engine::Task<nlohmann::json> ApiClient::getJobRequest(std::string requestId) {
  http::HttpOptions options = serverJobIdOptions(requestId);
  const http::HttpResponse response =
      co_await send("GET", "/me/jobs/requests/" + segment(requestId), {}, std::move(options));
  co_return object(response);
}

engine::Task<nlohmann::json> ApiClient::listJobTemplates() {
  http::HttpOptions options;
  options.query.emplace_back("limit", std::to_string(kPageSize));
  const http::HttpResponse response = co_await send("GET", "/me/job-templates", {}, std::move(options));
  co_return object(response);
}

engine::Task<nlohmann::json> ApiClient::getJobTemplate(std::string templateId) {
  const http::HttpResponse response = co_await send("GET", "/me/job-templates/" + segment(templateId));
  co_return object(response);
}

engine::Task<nlohmann::json> ApiClient::createJobTemplate(nlohmann::json jobTemplate) {
  const http::HttpResponse response = co_await send("POST", "/me/job-templates", std::move(jobTemplate));
  co_return object(response);
}

engine::Task<nlohmann::json> ApiClient::updateJobTemplate(std::string templateId,
                                                          nlohmann::json jobTemplate) {
  const http::HttpResponse response =
      co_await send("PUT", "/me/job-templates/" + segment(templateId), std::move(jobTemplate));
  co_return object(response);
}

engine::Task<void> ApiClient::deleteJobTemplate(std::string templateId) {
  co_await send("DELETE", "/me/job-templates/" + segment(templateId));
}

}  // namespace velmora
