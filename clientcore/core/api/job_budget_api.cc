#include "clientcore/core/api/job_budget_api.h"

#include <chrono>
#include <string>
#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/typed_request_options.h"
#include "clientcore/core/errors/contract_errors.h"

namespace velmora {

namespace http = engine::http;

namespace {

// The request holds the client, not the wrapper, so that a wrapper made for one call may go at once.
engine::Task<JobBudgetStatus> readStatus(http::HttpClient& client, JobBudgetTarget target,
                                         std::optional<engine::CancelToken> cancelToken) {
  http::HttpOptions options = typedRequestOptions(std::chrono::seconds(5), std::move(cancelToken));
  std::string path = target.path();
  const http::HttpResponse response = co_await client.get(std::move(path), std::move(options));
  const std::optional<nlohmann::json> body = typedResponseBody(response);
  if (response.statusCode != 200 || !body) throw FormatError("Missing job budget evidence");
  co_return JobBudgetStatus::fromJson(*body, target);
}

}  // namespace

engine::Task<JobBudgetStatus> JobBudgetApi::status(JobBudgetTarget target,
                                                   std::optional<engine::CancelToken> cancelToken) {
  return readStatus(client_, std::move(target), std::move(cancelToken));
}

engine::Task<JobBudgetStatus> ApiClient::getJobBudget(JobBudgetTarget target,
                                                      std::optional<engine::CancelToken> cancelToken) {
  return JobBudgetApi(*client_).status(std::move(target), std::move(cancelToken));
}

}  // namespace velmora
