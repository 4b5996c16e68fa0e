/*
 * Hands a job budget lookup to a JobBudgetApi built over the client's HTTP client and returns its
 * task directly.
 */
#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/job_budget_api.h"

namespace velmora {

engine::Task<JobBudgetStatus> ApiClient::getJobBudget(JobBudgetTarget target,
                                                      std::optional<engine::CancelToken> cancel) {
  return JobBudgetApi(httpClient()).status(std::move(target), std::move(cancel));
}

}  // namespace velmora
