/*
 * Turns each jobs operation into one HTTP request through ApiClient and reads the answer as far as
 * the caller needs it. Helpers build the paths, and the options carry the query, headers or
 * response type. Depending on the request, the answer goes through a page reader that can skip
 * rows, must be an object, is taken as text or is dropped. Parameters are taken by value because a
 * coroutine keeps those in its own frame, so the caller's strings and client pointer may go while
 * a request is under way.
 */
#include "clientcore/features/jobs/api/jobs_requests.h"

#include <utility>

#include "clientcore/core/api/answer_shapes.h"
#include "clientcore/core/models/json/page_reader.h"
#include "clientcore/features/jobs/api/job_request_options.h"
#include "engine/json/json_reader.h"

namespace velmora::jobs {

namespace {

// The page size of both list requests. Neither asks for a further page, so one call returns the
// entries of a single page.
constexpr int kPageSize = 50;

std::string jobPath(const std::string& jobId) { return "/me/jobs/" + ApiClient::segment(jobId); }

// The "request_id" of a job body as serverJobIdOptions checks it: a missing or non-text member is refused
// like any other value that is not a stable id.
std::string requestIdOf(const nlohmann::json& job) {
  // The empty string fails the id check, so a body that is no object is refused as well.
  if (!job.is_object()) return {};
  const auto found = job.find("request_id");
  if (found == job.end()) return {};
  // dump() gives the JSON text of a value of another type, so the error can name it: the number 42
  // is reported as "42".
  return found->is_string() ? found->get<std::string>() : found->dump();
}

std::vector<JobTemplate> jobTemplatesOf(const nlohmann::json& answer) {
  const engine::JsonReader in(answer);
  // A wrong shape of the answer or of the list fails the whole read, while a bad element costs
  // only itself: of three templates whose second does not read, two are returned.
  if (!in.isObject()) in.fail("expected an object");
  const std::optional<engine::JsonReader> list = in.optional<engine::JsonReader>("templates");
  if (!list) return {};
  if (!list->isArray()) list->fail("expected a list");
  return readPageElements(*list, "job-templates", UnreadableItems::skip,
                          [](const engine::JsonReader& element) { return JobTemplate::fromJson(element); });
}

// The position is written in decimal: job "a1", position 2 and "retry" give
// "/me/jobs/a1/targets/2/retry". The action is not encoded, so it must be a plain path word.
std::string targetPath(const std::string& jobId, std::size_t position, const char* action) {
  return jobPath(jobId) + "/targets/" + std::to_string(position) + "/" + action;
}

}  // namespace

// Every request is started into a local before it is awaited: GCC 12 mishandles temporaries (string
// literals taken as std::string, braced bodies) inside a co_await expression.

std::vector<JobSummary> jobSummariesOf(const nlohmann::json& page) {
  // The page reader logs the rows it skipped, once for the page.
  return readJobSummaryPage(page, nullptr);
}

engine::Task<std::vector<JobSummary>> listJobSummaries(std::shared_ptr<ApiClient> api,
                                                       std::optional<std::string> status) {
  engine::http::HttpOptions options;
  options.query.emplace_back("limit", std::to_string(kPageSize));
  if (status) options.query.emplace_back("status", std::move(*status));
  options.query.emplace_back("view", "summary");
  engine::Task<engine::http::HttpResponse> sending = api->send("GET", "/me/jobs", {}, std::move(options));
  engine::http::HttpResponse response = co_await std::move(sending);
  engine::Task<std::vector<JobSummary>> reading =
      readPageAnswer(std::move(response), PageShape::object, jobSummariesOf);
  co_return co_await std::move(reading);
}

engine::Task<JobCreationReply> createJob(std::shared_ptr<ApiClient> api, nlohmann::json job) {
  // Must come before the send: it reads request_id from job, which the next statement moves away.
  // The id travels twice, in the body and as the idempotency header.
  engine::http::HttpOptions options = serverJobIdOptions(requestIdOf(job));
  engine::Task<engine::http::HttpResponse> sending =
      api->send("POST", "/me/jobs", std::move(job), std::move(options));
  co_return JobCreationReply::fromJson(ApiClient::object(co_await std::move(sending)));
}

engine::Task<JobCreationReply> getJobRequest(std::shared_ptr<ApiClient> api, std::string requestId) {
  // Checks the id before it becomes part of the path; the look-up also sends it as the idempotency
  // header, as createJob does.
  engine::http::HttpOptions options = serverJobIdOptions(requestId);
  engine::Task<engine::http::HttpResponse> sending =
      api->send("GET", "/me/jobs/requests/" + ApiClient::segment(requestId), {}, std::move(options));
  co_return JobCreationReply::fromJson(ApiClient::object(co_await std::move(sending)));
}

engine::Task<void> updateJob(std::shared_ptr<ApiClient> api, std::string jobId, UpdateJobRequest request) {
  // The content of the answer is dropped, but ApiClient::object still looks at it, so a reply that
  // is no object fails the update.
  engine::Task<engine::http::HttpResponse> sending = api->put(jobPath(jobId), request.toJson());
  (void)ApiClient::object(co_await std::move(sending));
}

engine::Task<void> updateJobStatus(std::shared_ptr<ApiClient> api, std::string jobId, std::string status) {
  nlohmann::json body = nlohmann::json::object();
  body["status"] = std::move(status);
  engine::Task<engine::http::HttpResponse> sending =
      api->send("PATCH", jobPath(jobId) + "/status", std::move(body));
  co_await std::move(sending);
}

engine::Task<void> deleteJob(std::shared_ptr<ApiClient> api, std::string jobId) {
  engine::Task<engine::http::HttpResponse> sending = api->send("DELETE", jobPath(jobId));
  co_await std::move(sending);
}

engine::Task<void> retryJobTarget(std::shared_ptr<ApiClient> api, std::string jobId, std::size_t position) {
  engine::Task<engine::http::HttpResponse> sending = api->send("POST", targetPath(jobId, position, "retry"));
  co_await std::move(sending);
}

engine::Task<void> rescheduleJobTarget(std::shared_ptr<ApiClient> api, std::string jobId,
                                       std::size_t position, RescheduleTargetRequest request) {
  // objectUnlessEmpty lets an empty answer pass, where updateJob requires an object.
  engine::Task<engine::http::HttpResponse> sending =
      api->send("PATCH", targetPath(jobId, position, "schedule"), request.toJson());
  (void)objectUnlessEmpty(co_await std::move(sending));
}

engine::Task<std::string> exportJobResults(std::shared_ptr<ApiClient> api, std::string jobId) {
  engine::http::HttpOptions options;
  options.query.emplace_back("format", "csv");
  // Set before the send, so that the answer is handled as text and not as JSON.
  options.responseType = engine::http::ResponseType::text;
  engine::Task<engine::http::HttpResponse> sending =
      api->send("GET", jobPath(jobId) + "/export", {}, std::move(options));
  const engine::http::HttpResponse response = co_await std::move(sending);
  co_return response.text();
}

engine::Task<std::vector<JobTemplate>> listJobTemplates(std::shared_ptr<ApiClient> api) {
  engine::http::HttpOptions options;
  options.query.emplace_back("limit", std::to_string(kPageSize));
  engine::Task<engine::http::HttpResponse> sending =
      api->send("GET", "/me/job-templates", {}, std::move(options));
  engine::http::HttpResponse response = co_await std::move(sending);
  engine::Task<std::vector<JobTemplate>> reading =
      readPageAnswer(std::move(response), PageShape::object, jobTemplatesOf);
  co_return co_await std::move(reading);
}

engine::Task<void> deleteJobTemplate(std::shared_ptr<ApiClient> api, std::string templateId) {
  engine::Task<engine::http::HttpResponse> sending =
      api->send("DELETE", "/me/job-templates/" + ApiClient::segment(templateId));
  co_await std::move(sending);
}

engine::Task<std::vector<DNCEntry>> getBlockedNumbers(std::shared_ptr<ApiClient> api) {
  engine::Task<engine::http::HttpResponse> sending = api->get("/me/dnc");
  co_return dncEntriesOf(ApiClient::object(co_await std::move(sending)));
}

engine::Task<void> blockNumber(std::shared_ptr<ApiClient> api, std::string phone, std::string note) {
  nlohmann::json body = nlohmann::json::object();
  body["phone"] = std::move(phone);
  // An empty note is left out instead of being sent as "", so the body then holds only "phone".
  if (!note.empty()) body["note"] = std::move(note);
  engine::Task<engine::http::HttpResponse> sending = api->post("/me/dnc", std::move(body));
  (void)objectUnlessEmpty(co_await std::move(sending));
}

engine::Task<void> unblockNumber(std::shared_ptr<ApiClient> api, std::string phone) {
  // The number itself names the entry in the path, so unblocking needs no separate id from
  // getBlockedNumbers.
  engine::Task<engine::http::HttpResponse> sending = api->del("/me/dnc/" + ApiClient::segment(phone));
  co_await std::move(sending);
}

}  // namespace velmora::jobs
