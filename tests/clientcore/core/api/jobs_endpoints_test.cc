// The job, job template and do-not-call operations of ApiClient against the fake service.

#include <gtest/gtest.h>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using engine::Task;
using nlohmann::json;

constexpr const char* kRequestId = "01890a5d-ac96-7ed8-a2b3-1234567890ab";

class JobsEndpointsTest : public EndpointsTest {};

TEST_F(JobsEndpointsTest, EachOperationSendsItsRequestAndUnwrapsTheAnswer) {
  const json job{{"id", "J-1"}, {"status", "queued"}};
  const std::vector<EndpointCase> rows{
      {.name = "getJob",
       .method = "GET",
       .route = "/me/jobs/J-1",
       .reply = replyJson(job),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getJob("J-1"); },
       .url = "/me/jobs/J-1",
       .result = job},
      {.name = "getJob keeps a hostile id inside its one segment",
       .method = "GET",
       .route = "/me/jobs/a/b?c+d",
       .reply = replyJson(job),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getJob("a/b?c+d"); },
       .url = "/me/jobs/a%2Fb%3Fc%2Bd",
       .result = job},
      {.name = "listJobSummaries without a status",
       .method = "GET",
       .route = "/me/jobs",
       .reply = replyJson({{"jobs", json::array()}}),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.listJobSummaries(); },
       .url = "/me/jobs?limit=50&view=summary",
       .result = {{"jobs", json::array()}}},
      {.name = "listJobSummaries sends an empty status too",
       .method = "GET",
       .route = "/me/jobs",
       .reply = replyJson({{"Jobs", json::array()}}),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.listJobSummaries(""); },
       .url = "/me/jobs?limit=50&status=&view=summary",
       .result = {{"Jobs", json::array()}}},
      {.name = "listJobSummaries with a status",
       .method = "GET",
       .route = "/me/jobs",
       .reply = replyJson({{"jobs", json::array({job})}}),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.listJobSummaries("in progress"); },
       .url = "/me/jobs?limit=50&status=in%20progress&view=summary",
       .result = {{"jobs", json::array({job})}}},
      {.name = "createJob",
       .method = "POST",
       .route = "/me/jobs",
       .reply = replyJson({{"request_id", kRequestId}, {"status", "accepted"}}, 202),
       .call = [](ApiClient& api) -> Task<json> {
         json payload{{"request_id", kRequestId}, {"title", "Call the list"}};
         co_return co_await api.createJob(std::move(payload));
       },
       .url = "/me/jobs",
       .body = json{{"request_id", kRequestId}, {"title", "Call the list"}},
       .headers = {{"Idempotency-Key", kRequestId}, {"X-Velmora-Job-Id-Mode", "server"}},
       .result = {{"request_id", kRequestId}, {"status", "accepted"}}},
      {.name = "getJobRequest carries the job-id headers on a GET",
       .method = "GET",
       .route = std::string("/me/jobs/requests/") + kRequestId,
       .reply = replyJson({{"status", "created"}, {"job_id", "J-9"}}),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getJobRequest(kRequestId); },
       .url = std::string("/me/jobs/requests/") + kRequestId,
       .headers = {{"Idempotency-Key", kRequestId}, {"X-Velmora-Job-Id-Mode", "server"}},
       .result = {{"status", "created"}, {"job_id", "J-9"}}},
      {.name = "updateJob",
       .method = "PUT",
       .route = "/me/jobs/J-1",
       .reply = replyJson(job),
       .call = [](ApiClient& api) -> Task<json> {
         json payload{{"title", "New"}};
         co_return co_await api.updateJob("J-1", std::move(payload));
       },
       .url = "/me/jobs/J-1",
       .body = json{{"title", "New"}},
       .result = job},
      {.name = "updateJobStatus",
       .method = "PATCH",
       .route = "/me/jobs/J-1/status",
       .reply = replyJson({{"ignored", true}}),
       .call = [](ApiClient& api) -> Task<json> {
         co_await api.updateJobStatus("J-1", "paused");
         co_return nullptr;
       },
       .url = "/me/jobs/J-1/status",
       .body = json{{"status", "paused"}}},
      {.name = "deleteJob",
       .method = "DELETE",
       .route = "/me/jobs/J-1",
       .reply = replyEmpty(),
       .call = [](ApiClient& api) -> Task<json> {
         co_await api.deleteJob("J-1");
         co_return nullptr;
       },
       .url = "/me/jobs/J-1"},
      {.name = "retryJobTarget sends no body",
       .method = "POST",
       .route = "/me/jobs/J-1/targets/3/retry",
       .reply = replyEmpty(),
       .call = [](ApiClient& api) -> Task<json> {
         co_await api.retryJobTarget("J-1", 3);
         co_return nullptr;
       },
       .url = "/me/jobs/J-1/targets/3/retry"},
      {.name = "rescheduleJobTarget",
       .method = "PATCH",
       .route = "/me/jobs/J-1/targets/0/schedule",
       .reply = replyJson({{"scheduled_at", "2025-01-01T10:00:00Z"}}),
       .call = [](ApiClient& api) -> Task<json> {
         json payload{{"scheduled_at", "2025-01-01T10:00:00Z"}};
         co_return co_await api.rescheduleJobTarget("J-1", 0, std::move(payload));
       },
       .url = "/me/jobs/J-1/targets/0/schedule",
       .body = json{{"scheduled_at", "2025-01-01T10:00:00Z"}},
       .result = {{"scheduled_at", "2025-01-01T10:00:00Z"}}},
      {.name = "rescheduleJobTarget with an empty answer",
       .method = "PATCH",
       .route = "/me/jobs/J-1/targets/1/schedule",
       .reply = replyEmpty(),
       .call = [](ApiClient& api) -> Task<json> {
         json payload{{"at", "later"}};
         co_return co_await api.rescheduleJobTarget("J-1", 1, std::move(payload));
       },
       .url = "/me/jobs/J-1/targets/1/schedule",
       .body = json{{"at", "later"}},
       .result = json::object()},
      {.name = "exportJobResults keeps the CSV as it is",
       .method = "GET",
       .route = "/me/jobs/J-1/export",
       .reply = replyRaw("name,phone\n\"Ada\",+4930123\n", "application/json"),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.exportJobResults("J-1"); },
       .url = "/me/jobs/J-1/export?format=csv",
       .result = "name,phone\n\"Ada\",+4930123\n"},
      {.name = "exportJobResults does not decode JSON",
       .method = "GET",
       .route = "/me/jobs/J-2/export",
       .reply = replyRaw("{\"a\": 1}"),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.exportJobResults("J-2"); },
       .url = "/me/jobs/J-2/export?format=csv",
       .result = "{\"a\": 1}"},
      {.name = "exportJobResults with an empty answer",
       .method = "GET",
       .route = "/me/jobs/J-3/export",
       .reply = replyEmpty(),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.exportJobResults("J-3"); },
       .url = "/me/jobs/J-3/export?format=csv",
       .result = ""},
      {.name = "listJobTemplates",
       .method = "GET",
       .route = "/me/job-templates",
       .reply = replyJson({{"templates", json::array()}}),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.listJobTemplates(); },
       .url = "/me/job-templates?limit=50",
       .result = {{"templates", json::array()}}},
      {.name = "getJobTemplate",
       .method = "GET",
       .route = "/me/job-templates/T 1",
       .reply = replyJson({{"id", "T 1"}}),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getJobTemplate("T 1"); },
       .url = "/me/job-templates/T%201",
       .result = {{"id", "T 1"}}},
      {.name = "createJobTemplate",
       .method = "POST",
       .route = "/me/job-templates",
       .reply = replyJson({{"id", "T-2"}}, 201),
       .call = [](ApiClient& api) -> Task<json> {
         json payload{{"name", "Survey"}};
         co_return co_await api.createJobTemplate(std::move(payload));
       },
       .url = "/me/job-templates",
       .body = json{{"name", "Survey"}},
       .result = {{"id", "T-2"}}},
      {.name = "updateJobTemplate",
       .method = "PUT",
       .route = "/me/job-templates/T-2",
       .reply = replyJson({{"id", "T-2"}, {"name", "Poll"}}),
       .call = [](ApiClient& api) -> Task<json> {
         json payload{{"name", "Poll"}};
         co_return co_await api.updateJobTemplate("T-2", std::move(payload));
       },
       .url = "/me/job-templates/T-2",
       .body = json{{"name", "Poll"}},
       .result = {{"id", "T-2"}, {"name", "Poll"}}},
      {.name = "deleteJobTemplate",
       .method = "DELETE",
       .route = "/me/job-templates/T-2",
       .reply = replyJson({{"deleted", true}}),
       .call = [](ApiClient& api) -> Task<json> {
         co_await api.deleteJobTemplate("T-2");
         co_return nullptr;
       },
       .url = "/me/job-templates/T-2"},
      {.name = "getDNCList",
       .method = "GET",
       .route = "/me/dnc",
       .reply = replyJson({{"entries", json::array()}}),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getDNCList(); },
       .url = "/me/dnc",
       .result = {{"entries", json::array()}}},
      {.name = "addDNC with a note",
       .method = "POST",
       .route = "/me/dnc",
       .reply = replyJson({{"phone", "+4930123"}}),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.addDNC("+4930123", "asked twice"); },
       .url = "/me/dnc",
       .body = json{{"phone", "+4930123"}, {"note", "asked twice"}},
       .result = {{"phone", "+4930123"}}},
      {.name = "addDNC with an empty note sends the phone only, and an empty answer is an empty object",
       .method = "POST",
       .route = "/me/dnc",
       .reply = replyRaw("null"),
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.addDNC("+4930123"); },
       .url = "/me/dnc",
       .body = json{{"phone", "+4930123"}},
       .result = json::object()},
      {.name = "removeDNC sends the plus sign as %2B",
       .method = "DELETE",
       .route = "/me/dnc/+4915112345678",
       .reply = replyEmpty(),
       .call = [](ApiClient& api) -> Task<json> {
         co_await api.removeDNC("+4915112345678");
         co_return nullptr;
       },
       .url = "/me/dnc/%2B4915112345678"},
  };
  for (const EndpointCase& row : rows) expectCase(row);
}

// The fake service's server refuses a path that climbs with ".." itself, so only what left the client is
// checked here.
TEST_F(JobsEndpointsTest, ADotDotIdStaysInsideItsSegment) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"..", "/me/jobs/%2E%2E"},
      {"../admin", "/me/jobs/..%2Fadmin"},
      {"J-1/../../me", "/me/jobs/J-1%2F..%2F..%2Fme"}};
  for (const auto& [id, url] : cases) {
    SCOPED_TRACE(id);
    sent.clear();
    EXPECT_THROW(runUntilDone(api->deleteJob(id)), engine::http::HttpError);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.back().url(), apiUrl(url));
  }
}

TEST_F(JobsEndpointsTest, AJobRequestIdThatIsNotAStableVersion7IdIsRefusedBeforeSending) {
  struct Case {
    std::string name;
    json job;
  };
  const std::vector<Case> cases{
      {"upper-case version 7", {{"request_id", "01890A5D-AC96-7ED8-A2B3-1234567890AB"}}},
      {"version 4", {{"request_id", "3f2b8c1e-9d4a-4b6f-8e2a-1c5d7f9b0a3e"}}},
      {"absent", {{"title", "no id"}}},
      {"not a text", {{"request_id", 7}}},
  };
  service.onPost("/api/v1/me/jobs",
                 [](const RecordedRequest&, FakeReply& reply) { reply.json(json::object()); });
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    try {
      runUntilDone(api->createJob(row.job));
      ADD_FAILURE() << "createJob did not fail";
    } catch (const ArgumentError& error) {
      EXPECT_STREQ(error.what(), "A stable UUIDv7 is required");
      EXPECT_EQ(error.name(), "request_id");
    }
  }
  try {
    runUntilDone(api->getJobRequest("3f2b8c1e-9d4a-4b6f-8e2a-1c5d7f9b0a3e"));
    ADD_FAILURE() << "getJobRequest did not fail";
  } catch (const ArgumentError& error) {
    EXPECT_STREQ(error.what(), "A stable UUIDv7 is required");
  }
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(JobsEndpointsTest, AnAnswerOfAnotherTypeFailsWithATypeError) {
  EXPECT_EQ(messageIf<JsonTypeError>(
                failureOf("GET", "/me/jobs/J-1", replyJson(json::array()), api->getJob("J-1"))),
            "The answer is not a JSON object");
  // The tolerant answers tolerate emptiness only, not another type.
  EXPECT_EQ(
      messageIf<JsonTypeError>(failureOf("POST", "/me/dnc", replyJson(json::array({1})), api->addDNC("+1"))),
      "The answer is not a JSON object");
  EXPECT_EQ(
      messageIf<JsonTypeError>(failureOf("PATCH", "/me/jobs/J-1/targets/2/schedule", replyRaw("\"later\""),
                                         api->rescheduleJobTarget("J-1", 2, json::object()))),
      "The answer is not a JSON object");
}

TEST_F(JobsEndpointsTest, AServiceRefusalReachesTheCallerWithItsText) {
  const std::exception_ptr error = failureOf(
      "PATCH", "/me/jobs/J-1/status", replyJson({{"code", "bad_status"}, {"error", "Not allowed"}}, 409),
      api->updateJobStatus("J-1", "queued"));
  try {
    std::rethrow_exception(error);
  } catch (const engine::http::HttpError& failure) {
    EXPECT_EQ(failure.statusCode(), 409);
    EXPECT_EQ(failure.message(), "Not allowed");
  }
}

}  // namespace
}  // namespace velmora::testing
