#pragma once

// JobBudgetApi: reads the budget of a job's call to one target. Made per call over the HTTP client of
// ApiClient (shared, not owned: the client must outlive the call), so that the request passes the client's
// hooks; the wrapper may be a temporary (see typed_request_options.h). ApiClient::getJobBudget is the usual
// way in.
//
//   JobBudgetStatus status = co_await JobBudgetApi(api.httpClient()).status(target, cancel);

#include <optional>

#include "clientcore/core/models/jobs/job_budget.h"
#include "engine/async/cancel_token.h"
#include "engine/async/task.h"
#include "engine/http/http_client.h"

namespace velmora {

class JobBudgetApi {
 public:
  static constexpr const char* kMissing = "Missing job budget evidence";

  explicit JobBudgetApi(engine::http::HttpClient& client) : client_(client) {}

  // GET of the target's path with "Cache-Control: no-cache", send and receive time-outs of 5 s and the
  // caller's cancel token. A 200 answer with a body is read by JobBudgetStatus::fromJson; any other success
  // fails with FormatError(kMissing). HttpError (a refused status, a time-out, a cancellation) passes on.
  engine::Task<JobBudgetStatus> status(JobBudgetTarget target,
                                       std::optional<engine::CancelToken> cancel = std::nullopt);

 private:
  static engine::Task<JobBudgetStatus> request(engine::http::HttpClient& client, JobBudgetTarget target,
                                               std::optional<engine::CancelToken> cancel);

  engine::http::HttpClient& client_;
};

}  // namespace velmora
