// AI calling jobs and job templates as the shared views read them (a job by its id, a template by its id)
// and the templates' creation and update. Job and template maps are built and decoded by their owners;
// they pass through here unchanged. The jobs feature's own requests are features/jobs/api's.

#include <utility>

#include "clientcore/core/api/api_client.h"

namespace velmora {

namespace http = engine::http;

namespace {

std::string jobPath(const std::string& jobId) { return "/me/jobs/" + ApiClient::segment(jobId); }

}  // namespace

engine::Task<nlohmann::json> ApiClient::getJob(std::string jobId) {
  const http::HttpResponse response = co_await send("GET", jobPath(jobId));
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

}  // namespace velmora
