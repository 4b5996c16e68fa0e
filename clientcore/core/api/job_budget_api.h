#pragma once

// JobBudgetApi: reads the budget of a job's call to one target. Made for one call over the HTTP client of
// ApiClient (which it does not own), so that the request passes the client's hooks; ApiClient::getJobBudget
// is the usual way in.
//
//   JobBudgetApi api(apiClient.httpClient());
//   JobBudgetStatus status = co_await api.status(target, cancelToken);

#include <optional>

#include "clientcore/core/models/job_budget.h"
#include "engine/async/cancel_token.h"
#include "engine/async/task.h"
#include "engine/http/http_client.h"

namespace velmora {

class JobBudgetApi {
 public:
  // `client` outlives every request of this wrapper; the wrapper itself may go while they run.
  explicit JobBudgetApi(engine::http::HttpClient& client) : client_(client) {}

  // GET of the target's path with "Cache-Control: no-cache", send and receive time-outs of 5 s and the
  // caller's cancel token. A 200 answer with a body is read by JobBudgetStatus::fromJson; any other success
  // fails with FormatError "Missing job budget evidence". HttpError (a refused status, a time-out, a
  // cancellation) passes on.
  engine::Task<JobBudgetStatus> status(JobBudgetTarget target,
                                       std::optional<engine::CancelToken> cancelToken = std::nullopt);

 private:
  engine::http::HttpClient& client_;
};

}  // namespace velmora
