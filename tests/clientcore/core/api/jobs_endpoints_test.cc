// The job and job template operations of ApiClient that the shared views use, against the fake service (the
// jobs feature's own requests are tested with it: tests/clientcore/features/jobs/jobs_requests_test.cc and
// job_lists_and_creation_test.cc).

#include <gtest/gtest.h>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using engine::Task;
using nlohmann::json;

class JobsEndpointsTest : public EndpointTest {
 protected:
  // Runs before each test body, as GoogleTest builds a new fixture for every test.
  JobsEndpointsTest() { signIn(); }
};

// In each row `route` is the decoded path that the service matches and `url` is the encoded one
// that the client sends. They differ only where an id needs encoding: `T 1` leaves as `T%201`, and
// `a/b?c+d` as `a%2Fb%3Fc%2Bd`, so its slash and question mark can neither add a segment nor start
// a query.
TEST_F(JobsEndpointsTest, EachOperationSendsItsRequestAndUnwrapsTheAnswer) {
  // Serves as reply and as result in both getJob rows: the object comes back unchanged.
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
      {.name = "getJobTemplate",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.getJobTemplate("T 1"); },
       .method = "GET",
       .route = "/me/job-templates/T 1",
       .url = "/me/job-templates/T%201",
       .reply = {{"id", "T 1"}},
       .result = {{"id", "T 1"}}},
      {.name = "createJobTemplate",
       .call = [](ApiClient& api) -> Task<json> {
         // The payload is a local of the coroutine. The lambda captures nothing, so its task
         // depends only on the `api` reference, which has to outlive it. The answer to this call
         // is a 201, which counts as success like a 200.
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
         // The id goes into the path only; the body sent is the payload as given, without an id.
         json payload{{"name", "Poll"}};
         co_return co_await api.updateJobTemplate("T-2", std::move(payload));
       },
       .method = "PUT",
       .route = "/me/job-templates/T-2",
       .url = "/me/job-templates/T-2",
       .reply = {{"id", "T-2"}, {"name", "Poll"}},
       .body = json{{"name", "Poll"}},
       .result = {{"id", "T-2"}, {"name", "Poll"}}},
  };
  for (const EndpointCase& row : rows) expectCase(row);
}

// The fake service's server refuses a path that climbs with ".." itself, so only what left the client is
// checked here.
TEST_F(JobsEndpointsTest, ADotDotIdStaysInsideItsSegment) {
  // An id that is just `..` has its dots encoded as well, since a bare `..` segment would be
  // resolved away and climb to the parent path. In the other two ids encoding the slashes is
  // enough: `..%2Fadmin` is one segment and no longer equals `..`.
  const SentUrlCase cases[] = {
      {"..", [](ApiClient& api) { return api.getJob(".."); }, "/me/jobs/%2E%2E"},
      {"../admin", [](ApiClient& api) { return api.getJob("../admin"); }, "/me/jobs/..%2Fadmin"},
      {"J-1/../../me", [](ApiClient& api) { return api.getJob("J-1/../../me"); },
       "/me/jobs/J-1%2F..%2F..%2Fme"},
  };
  for (const SentUrlCase& one : cases) expectSentAsData(one);
}

// The answer is an empty array, which is still another type and not an empty answer, so getJob has
// to throw instead of returning an empty object.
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
