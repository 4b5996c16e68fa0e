#include "clientcore/core/api/job_budget_api.h"

#include <chrono>
#include <string>
#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/typed_request_options.h"
#include "clientcore/core/errors/contract_errors.h"

namespace velmora {

namespace http = engine::http;

engine::Task<JobBudgetStatus> JobBudgetApi::status(JobBudgetTarget target,
                                                   std::optional<engine::CancelToken> cancelToken) {
  http::HttpOptions options = typedRequestOptions(std::chrono::seconds(5), std::move(cancelToken));
  std::string path = target.path();
  const http::HttpResponse response = co_await client_.get(std::move(path), std::move(options));
  const std::optional<nlohmann::json> body = typedResponseBody(response);
  if (response.statusCode != 200 || !body) throw FormatError("Missing job budget evidence");
  co_return JobBudgetStatus::fromJson(*body, target);
}

engine::Task<JobBudgetStatus> ApiClient::getJobBudget(JobBudgetTarget target,
                                                      std::optional<engine::CancelToken> cancelToken) {
  JobBudgetApi api(*client_);
  co_return co_await api.status(std::move(target), std::move(cancelToken));
}

}  // namespace velmora
