#pragma once

// The requests only the jobs feature sends, on ApiClient's generic operations: the jobs lists, a job's
// creation and the look-up of its creation request, the changes of one job (its update, status, deletion, a
// recipient's retry and new call time) and its results export, the templates list and a template's
// deletion, and the account's blocked numbers (the do-not-call list). Each identifier in a path is one
// percent-encoded segment; each answer is read into its record.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/models/jobs/job_template.h"
#include "clientcore/features/jobs/blocked_numbers/records/dnc_entry.h"
#include "clientcore/features/jobs/records/job_creation_reply.h"
#include "clientcore/features/jobs/records/job_requests.h"
#include "clientcore/features/jobs/records/job_summary.h"
#include "engine/async/task.h"

namespace velmora::jobs {

// GET "/me/jobs?limit=50[&status=...]&view=summary": the rows of the page (readJobSummaryPage; "status" is
// sent whenever given, also empty). A row that does not read is logged and left out.
engine::Task<std::vector<JobSummary>> listJobSummaries(std::shared_ptr<ApiClient> api,
                                                       std::optional<std::string> status = std::nullopt);
// The rows of a summary page as listJobSummaries reads them.
std::vector<JobSummary> jobSummariesOf(const nlohmann::json& page);
// POST "/me/jobs" with the caller's body as it is, under serverJobIdOptions of its "request_id":
// ArgumentError ("A stable UUIDv7 is required") before anything is sent when that member is missing or not
// such an id. The answer, the created job or the status of the creation request, must be an object.
engine::Task<JobCreationReply> createJob(std::shared_ptr<ApiClient> api, nlohmann::json job);
// GET "/me/jobs/requests/{requestId}": the status of an earlier creation request, under the same options
// (the same ArgumentError).
engine::Task<JobCreationReply> getJobRequest(std::shared_ptr<ApiClient> api, std::string requestId);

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

// GET "/me/job-templates?limit=50": the templates of the "templates" list (absent: none). An answer or a
// list of another type fails; an element that is no template, or does not read, is left out.
engine::Task<std::vector<JobTemplate>> listJobTemplates(std::shared_ptr<ApiClient> api);
// DELETE "/me/job-templates/{templateId}"; the answer is not read.
engine::Task<void> deleteJobTemplate(std::shared_ptr<ApiClient> api, std::string templateId);

// GET "/me/dnc": the entries in the service's order (dncEntriesOf); a malformed entry is left out.
engine::Task<std::vector<DNCEntry>> getBlockedNumbers(std::shared_ptr<ApiClient> api);
// POST "/me/dnc" with {"phone"}, and "note" when it is not empty. The answer is an object or empty;
// another type fails with a JsonTypeError.
engine::Task<void> blockNumber(std::shared_ptr<ApiClient> api, std::string phone, std::string note);
// DELETE "/me/dnc/{phone}"; the answer is not read.
engine::Task<void> unblockNumber(std::shared_ptr<ApiClient> api, std::string phone);

}  // namespace velmora::jobs
