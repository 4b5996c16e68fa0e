/*
 * Reads a job's budget with one GET of the target's path and decodes the body against that same
 * target.
 */
#include "clientcore/core/api/job_budget_api.h"

#include <string>
#include <utility>

#include "clientcore/core/api/typed_request_options.h"

namespace velmora {

namespace http = engine::http;

engine::Task<JobBudgetStatus> JobBudgetApi::status(JobBudgetTarget target,
                                                   std::optional<engine::CancelToken> cancel) {
  // The static coroutine keeps the client reference and the target in its own frame, so it never
  // touches a JobBudgetApi that may already be gone.
  return request(client_, std::move(target), std::move(cancel));
}

engine::Task<JobBudgetStatus> JobBudgetApi::request(http::HttpClient& client, JobBudgetTarget target,
                                                    std::optional<engine::CancelToken> cancel) {
  const nlohmann::json body = co_await getTypedBody(client, target.path(), std::move(cancel), kMissing);
  co_return JobBudgetStatus::fromJson(body, target);
}

}  // namespace velmora
