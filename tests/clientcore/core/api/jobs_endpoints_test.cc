// The job and job template operations of ApiClient against the fake service (a job's changes, its export and
// the blocked numbers are the jobs feature's own requests:
// tests/clientcore/features/jobs/jobs_requests_test.cc).

#include <gtest/gtest.h>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using engine::Task;
using nlohmann::json;

constexpr const char* kRequestId = "01890a5d-ac96-7ed8-a2b3-1234567890ab";

class JobsEndpointsTest : public EndpointTest {
 protected:
  JobsEndpointsTest() { signIn(); }
};

TEST_F(JobsEndpointsTest, EachOperationSendsItsRequestAndUnwrapsTheAnswer) {
  const json job{{"id", "J-1"}, {"status", "queued"}};
  const std::vector<EndpointCase> rows{
      {.name = "getJob",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getJob("J-1"); },
       .method = "GET",
       .route = "/me/jobs/J-1",
       .url = "/me/jobs/J-1",
       .reply = job,
       .result = job},
      {.name = "getJob keeps a hostile id inside its one segment",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getJob("a/b?c+d"); },
       .method = "GET",
       .route = "/me/jobs/a/b?c+d",
       .url = "/me/jobs/a%2Fb%3Fc%2Bd",
       .reply = job,
       .result = job},
      {.name = "listJobSummaries without a status",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.listJobSummaries(); },
       .method = "GET",
       .route = "/me/jobs",
       .url = "/me/jobs?limit=50&view=summary",
       .reply = {{"jobs", json::array()}},
       .result = {{"jobs", json::array()}}},
      {.name = "listJobSummaries sends an empty status too",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.listJobSummaries(""); },
       .method = "GET",
       .route = "/me/jobs",
       .url = "/me/jobs?limit=50&status=&view=summary",
       .reply = {{"Jobs", json::array()}},
       .result = {{"Jobs", json::array()}}},
      {.name = "listJobSummaries with a status",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.listJobSummaries("in progress"); },
       .method = "GET",
       .route = "/me/jobs",
       .url = "/me/jobs?limit=50&status=in%20progress&view=summary",
       .reply = {{"jobs", json::array({job})}},
       .result = {{"jobs", json::array({job})}}},
      {.name = "createJob",
       .call = [](ApiClient& api) -> Task<json> {
         json payload{{"request_id", kRequestId}, {"title", "Call the list"}};
         co_return co_await api.createJob(std::move(payload));
       },
       .method = "POST",
       .route = "/me/jobs",
       .url = "/me/jobs",
       .answer = replyJson({{"request_id", kRequestId}, {"status", "accepted"}}, 202),
       .body = json{{"request_id", kRequestId}, {"title", "Call the list"}},
       .headers = {{"Idempotency-Key", kRequestId}, {"X-Velmora-Job-Id-Mode", "server"}},
       .result = {{"request_id", kRequestId}, {"status", "accepted"}}},
      {.name = "getJobRequest carries the job-id headers on a GET",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getJobRequest(kRequestId); },
       .method = "GET",
       .route = std::string("/me/jobs/requests/") + kRequestId,
       .url = std::string("/me/jobs/requests/") + kRequestId,
       .reply = {{"status", "created"}, {"job_id", "J-9"}},
       .headers = {{"Idempotency-Key", kRequestId}, {"X-Velmora-Job-Id-Mode", "server"}},
       .result = {{"status", "created"}, {"job_id", "J-9"}}},
      {.name = "listJobTemplates",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.listJobTemplates(); },
       .method = "GET",
       .route = "/me/job-templates",
       .url = "/me/job-templates?limit=50",
       .reply = {{"templates", json::array()}},
       .result = {{"templates", json::array()}}},
      {.name = "getJobTemplate",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getJobTemplate("T 1"); },
       .method = "GET",
       .route = "/me/job-templates/T 1",
       .url = "/me/job-templates/T%201",
       .reply = {{"id", "T 1"}},
       .result = {{"id", "T 1"}}},
      {.name = "createJobTemplate",
       .call = [](ApiClient& api) -> Task<json> {
         json payload{{"name", "Survey"}};
         co_return co_await api.createJobTemplate(std::move(payload));
       },
       .method = "POST",
       .route = "/me/job-templates",
       .url = "/me/job-templates",
       .answer = replyJson({{"id", "T-2"}}, 201),
       .body = json{{"name", "Survey"}},
       .result = {{"id", "T-2"}}},
      {.name = "updateJobTemplate",
       .call = [](ApiClient& api) -> Task<json> {
         json payload{{"name", "Poll"}};
         co_return co_await api.updateJobTemplate("T-2", std::move(payload));
       },
       .method = "PUT",
       .route = "/me/job-templates/T-2",
       .url = "/me/job-templates/T-2",
       .reply = {{"id", "T-2"}, {"name", "Poll"}},
       .body = json{{"name", "Poll"}},
       .result = {{"id", "T-2"}, {"name", "Poll"}}},
      {.name = "deleteJobTemplate",
       .call = [](ApiClient& api) -> Task<json> {
         co_await api.deleteJobTemplate("T-2");
         co_return nullptr;
       },
       .method = "DELETE",
       .route = "/me/job-templates/T-2",
       .url = "/me/job-templates/T-2",
       .reply = {{"deleted", true}}},
  };
  for (const EndpointCase& row : rows) expectCase(row);
}

// The fake service's server refuses a path that climbs with ".." itself, so only what left the client is
// checked here.
TEST_F(JobsEndpointsTest, ADotDotIdStaysInsideItsSegment) {
  const SentUrlCase cases[] = {
      {"..", [](ApiClient& api) { return api.getJob(".."); }, "/me/jobs/%2E%2E"},
      {"../admin", [](ApiClient& api) { return api.getJob("../admin"); }, "/me/jobs/..%2Fadmin"},
      {"J-1/../../me", [](ApiClient& api) { return api.getJob("J-1/../../me"); },
       "/me/jobs/J-1%2F..%2F..%2Fme"},
  };
  for (const SentUrlCase& one : cases) expectSentAsData(one);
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
  // The tolerant answers tolerate emptiness only, not another type.
  const WrongAnswerCase cases[] = {
      {"a job answered with an array", [](ApiClient& api) { return api.getJob("J-1"); }, "GET",
       "/me/jobs/J-1", replyJson(json::array()), kNotAnObject},
  };
  for (const WrongAnswerCase& one : cases) expectFailure<JsonTypeError>(one);
}

}  // namespace
}  // namespace velmora::testing
