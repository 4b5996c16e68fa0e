#pragma once

// The requests only the jobs feature sends, on ApiClient's generic operations: the changes of one job (its
// update, status, deletion, a recipient's retry and new call time) and its results export, and the
// account's blocked numbers (the do-not-call list). Each identifier in a path is one percent-encoded segment.

#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/features/jobs/records/dnc_entry.h"
#include "clientcore/features/jobs/records/job_requests.h"
#include "engine/async/task.h"

namespace velmora::jobs {

// PUT "/me/jobs/{jobId}" with the request's body; the answer is the job, an object.
engine::Task<void> updateJob(std::shared_ptr<ApiClient> api, std::string jobId, UpdateJobRequest request);
// PATCH "/me/jobs/{jobId}/status" with {"status"}; the answer is not read.
engine::Task<void> updateJobStatus(std::shared_ptr<ApiClient> api, std::string jobId, std::string status);
// DELETE "/me/jobs/{jobId}"; the answer is not read.
engine::Task<void> deleteJob(std::shared_ptr<ApiClient> api, std::string jobId);
// POST "/me/jobs/{jobId}/targets/{position}/retry" without a body; the answer is not read.
engine::Task<void> retryJobTarget(std::shared_ptr<ApiClient> api, std::string jobId, std::size_t position);
// PATCH "/me/jobs/{jobId}/targets/{position}/schedule" with the request's body; the answer is an object or
// empty, another type fails with a JsonTypeError.
engine::Task<void> rescheduleJobTarget(std::shared_ptr<ApiClient> api, std::string jobId,
                                       std::size_t position, RescheduleTargetRequest request);
// GET "/me/jobs/{jobId}/export?format=csv": the CSV text as it came (never decoded, "" for an empty answer).
engine::Task<std::string> exportJobResults(std::shared_ptr<ApiClient> api, std::string jobId);

// GET "/me/dnc": the entries in the service's order (dncEntriesOf); a malformed entry fails.
engine::Task<std::vector<DNCEntry>> getBlockedNumbers(std::shared_ptr<ApiClient> api);
// POST "/me/dnc" with {"phone"}, and "note" when it is not empty. The answer is an object or empty;
// another type fails with a JsonTypeError.
engine::Task<void> blockNumber(std::shared_ptr<ApiClient> api, std::string phone, std::string note);
// DELETE "/me/dnc/{phone}"; the answer is not read.
engine::Task<void> unblockNumber(std::shared_ptr<ApiClient> api, std::string phone);

}  // namespace velmora::jobs
