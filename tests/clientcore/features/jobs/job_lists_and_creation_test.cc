// The jobs feature's lists and a job's creation against the fake service through the real ApiClient: the
// summaries and templates lists, a template's deletion, a job's creation and the look-up of its creation
// request (method, URL as it left the client, body, the job-id headers, the record read from the answer);
// the options of a creation request; and the reading of malformed answers.

#include <gtest/gtest.h>

#include <cctype>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/utils/uuid.h"
#include "clientcore/features/jobs/api/job_request_options.h"
#include "clientcore/features/jobs/api/jobs_requests.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using engine::Task;
using jobs::JobCreationReply;
using nlohmann::json;

// Drives the jobs calls through a signed-in client against a fake service and checks both
// directions. Tables of endpoint cases pair a call with the request it has to send, the answer it
// gets and the JSON it has to yield; small coroutines first shrink typed records to ids or
// presence flags, so one JSON comparison serves several record types. Further tests cover ids
// refused before anything is sent, whole answers of the wrong type, and single bad rows. The last
// two call the answer reader and the header builders directly, without the fixture. This id is
// shared by these tests: a lower-case version 7 UUID, which the id check accepts.
constexpr const char* kRequestId = "01890a5d-ac96-7ed8-a2b3-1234567890ab";

// What the tables compare of each record: the ids of the rows, the identity of a creation answer.
Task<json> summaryIds(Task<std::vector<jobs::JobSummary>> reading) {
  // The task is moved in and awaited here, so a failure of the request or of the reading comes out
  // of this co_await and reaches the test through the returned task.
  const std::vector<jobs::JobSummary> rows = co_await std::move(reading);
  json ids = json::array();
  for (const jobs::JobSummary& row : rows) ids.push_back(row.jobId);
  co_return ids;
}
Task<json> templateIds(Task<std::vector<JobTemplate>> reading) {
  const std::vector<JobTemplate> templates = co_await std::move(reading);
  json ids = json::array();
  for (const JobTemplate& one : templates) ids.push_back(one.templateId);
  co_return ids;
}
// Keeps an absent job id apart from a text by writing it as null, and reduces the row to whether
// it was read. An accepted answer without a job id gives job_id null and row false; a look-up
// answer that echoes no request id gives an empty request_id, not null.
Task<json> identityOf(Task<JobCreationReply> reading) {
  const JobCreationReply reply = co_await std::move(reading);
  co_return json{{"job_id", reply.jobId ? json(*reply.jobId) : json(nullptr)},
                 {"request_id", reply.requestId},
                 {"row", reply.row.has_value()}};
}

// Returns the names in the order the header collection yields them, repeats included, so a
// comparison with a fixed list checks the order and also that no further header was added.
std::vector<std::string> headerNames(const engine::http::HttpOptions& options) {
  std::vector<std::string> names;
  for (const auto& [name, value] : options.headers.fields()) names.push_back(name);
  return names;
}

class JobListsAndCreationTest : public EndpointTest {
 protected:
  // GoogleTest builds a new fixture for each test, so the sign-in runs again before each body and
  // no test depends on another's session.
  JobListsAndCreationTest() { signIn(); }
};

TEST_F(JobListsAndCreationTest, EachRequestSendsItsRouteAndReadsItsRecord) {
  // The total_targets member matters: it makes this a row in the service's summary form, and the
  // cases reuse it under both spellings of the list's key.
  const json row{{"job_id", "J-1"}, {"status", "queued"}, {"total_targets", 2}};
  // Here route is the plain path and url is the encoded form with its query. The deletion shows
  // why both are needed: the id "T 2/x" stays readable in the route but leaves as T%202%2Fx, since
  // a bare slash would split it into two segments. For the summaries, a status that is not given
  // leaves the parameter out, while an empty one is sent as "status=". An object without a
  // templates member reads as an empty list.
  const EndpointCase cases[] = {
      {.name = "the summaries without a status",
       .call = [](ApiClient& api) { return summaryIds(jobs::listJobSummaries(unowned(api))); },
       .method = "GET",
       .route = "/me/jobs",
       .url = "/me/jobs?limit=50&view=summary",
       .reply = {{"jobs", json::array()}},
       .result = json::array()},
      {.name = "the summaries send an empty status too, and read the PascalCase list",
       .call = [](ApiClient& api) { return summaryIds(jobs::listJobSummaries(unowned(api), "")); },
       .method = "GET",
       .route = "/me/jobs",
       .url = "/me/jobs?limit=50&status=&view=summary",
       .reply = {{"Jobs", json::array({row})}},
       .result = {"J-1"}},
      {.name = "the summaries with a status",
       .call = [](ApiClient& api) { return summaryIds(jobs::listJobSummaries(unowned(api), "in progress")); },
       .method = "GET",
       .route = "/me/jobs",
       .url = "/me/jobs?limit=50&status=in%20progress&view=summary",
       .reply = {{"jobs", json::array({row})}},
       .result = {"J-1"}},
      {.name = "a job's creation",
       .call =
           [](ApiClient& api) {
             // The payload is built inside the call because createJob takes it over by move. The
             // expected body repeats both members, so an id that went into the header but was
             // dropped from the JSON would show up.
             json payload{{"request_id", kRequestId}, {"title", "Call the list"}};
             // The 202 answer has a status and the echoed id, but neither a job id nor targets or
             // a count. It therefore reads as an accepted request without a row, and not as a
             // failure.
             return identityOf(jobs::createJob(unowned(api), std::move(payload)));
           },
       .method = "POST",
       .route = "/me/jobs",
       .url = "/me/jobs",
       .answer = replyJson({{"request_id", kRequestId}, {"status", "accepted"}}, 202),
       .body = json{{"request_id", kRequestId}, {"title", "Call the list"}},
       .headers = {{"Idempotency-Key", kRequestId}, {"X-Velmora-Job-Id-Mode", "server"}},
       .result = {{"job_id", nullptr}, {"request_id", kRequestId}, {"row", false}}},
      {.name = "a creation request's look-up carries the job-id headers on a GET",
       .call = [](ApiClient& api) { return identityOf(jobs::getJobRequest(unowned(api), kRequestId)); },
       .method = "GET",
       .route = std::string("/me/jobs/requests/") + kRequestId,
       .url = std::string("/me/jobs/requests/") + kRequestId,
       .reply = {{"status", "created"}, {"job_id", "J-9"}, {"total_targets", 1}},
       .headers = {{"Idempotency-Key", kRequestId}, {"X-Velmora-Job-Id-Mode", "server"}},
       .result = {{"job_id", "J-9"}, {"request_id", ""}, {"row", true}}},
      {.name = "the templates",
       .call = [](ApiClient& api) { return templateIds(jobs::listJobTemplates(unowned(api))); },
       .method = "GET",
       .route = "/me/job-templates",
       .url = "/me/job-templates?limit=50",
       .reply = {{"templates", json::array({{{"template_id", "T-1"}}, {{"template_id", "T-2"}}})}},
       .result = {"T-1", "T-2"}},
      {.name = "no templates",
       .call = [](ApiClient& api) { return templateIds(jobs::listJobTemplates(unowned(api))); },
       .method = "GET",
       .route = "/me/job-templates",
       .url = "/me/job-templates?limit=50",
       .reply = json::object(),
       .result = json::array()},
      {.name = "a template's deletion keeps its id in one segment",
       .call = [](ApiClient& api) { return noResult(jobs::deleteJobTemplate(unowned(api), "T 2/x")); },
       .method = "DELETE",
       .route = "/me/job-templates/T 2/x",
       .url = "/me/job-templates/T%202%2Fx",
       .reply = {{"deleted", true}}},
  };
  for (const EndpointCase& row : cases) expectCase(row);
}

// Checks that the id is tested on the client, before a request exists. The id doubles as the
// idempotency key, so a malformed one has to stop the call with an ArgumentError that names
// request_id.
TEST_F(JobListsAndCreationTest, AJobRequestIdThatIsNotAStableVersion7IdIsRefusedBeforeSending) {
  struct Case {
    std::string name;
    json job;
  };
  // The version is the first digit of the third group: 7ED8 has the right one and is refused for
  // its upper-case letters alone, 4b6f is version 4. A missing member and a number take the same
  // path as a malformed text and give the same message.
  const std::vector<Case> cases{
      {"upper-case version 7", {{"request_id", "01890A5D-AC96-7ED8-A2B3-1234567890AB"}}},
      {"version 4", {{"request_id", "3f2b8c1e-9d4a-4b6f-8e2a-1c5d7f9b0a3e"}}},
      {"absent", {{"title", "no id"}}},
      {"not a text", {{"request_id", 7}}},
  };
  // The route is registered although no request should reach it: if a bad id did get through, the
  // call would be answered normally and end at ADD_FAILURE, which names the cause better than an
  // unknown route would.
  service.onPost("/api/v1/me/jobs",
                 [](const RecordedRequest&, FakeReply& reply) { reply.json(json::object()); });
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    try {
      // Creating the task and running it both sit inside the try, so the test holds whether the
      // check throws at the call or when the coroutine runs.
      runUntilDone(jobs::createJob(api, row.job));
      ADD_FAILURE() << "createJob did not fail";
    } catch (const ArgumentError& error) {
      EXPECT_STREQ(error.what(), "A stable UUIDv7 is required");
      EXPECT_EQ(error.name(), "request_id");
    }
  }
  try {
    // The look-up puts the id in its path as well as in the headers and has the same precondition
    // as the creation.
    runUntilDone(jobs::getJobRequest(api, "3f2b8c1e-9d4a-4b6f-8e2a-1c5d7f9b0a3e"));
    ADD_FAILURE() << "getJobRequest did not fail";
  } catch (const ArgumentError& error) {
    EXPECT_STREQ(error.what(), "A stable UUIDv7 is required");
  }
  // Looks at both ends after five refused calls, four creations and one look-up: nothing was noted
  // as sent and nothing arrived at the service.
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(JobListsAndCreationTest, AnAnswerOfAnotherTypeFailsWithATypeError) {
  // The entries are positional: name, call, method, route, answer, expected failure. An empty body
  // counts as a wrong type here, unlike an empty object, which the templates list reads as no
  // templates.
  const WrongAnswerCase cases[] = {
      {"the summaries answered with an array",
       [](ApiClient& api) { return summaryIds(jobs::listJobSummaries(unowned(api))); }, "GET", "/me/jobs",
       replyJson(json::array()), kNotAnObject},
      {"a creation answered with a text",
       [](ApiClient& api) {
         return identityOf(jobs::createJob(unowned(api), {{"request_id", kRequestId}}));
       },
       "POST", "/me/jobs", replyRaw("\"created\""), kNotAnObject},
      {"a look-up answered with an empty body",
       [](ApiClient& api) { return identityOf(jobs::getJobRequest(unowned(api), kRequestId)); }, "GET",
       std::string("/me/jobs/requests/") + kRequestId, replyEmpty(), kNotAnObject},
      {"the templates answered with an array",
       [](ApiClient& api) { return templateIds(jobs::listJobTemplates(unowned(api))); }, "GET",
       "/me/job-templates", replyJson(json::array()), kNotAnObject},
  };
  // An answer that is not an object at all ends in JsonTypeError. A wrong member inside an object
  // is a different failure, JsonDecodeError, which the next test expects.
  for (const WrongAnswerCase& one : cases) expectFailure<JsonTypeError>(one);
}

// A list member of another type fails the whole list; a summary row without its job id is left out (and
// logged), a template of the wrong shape fails the list, so a screen never shows part of it as all of it.
TEST_F(JobListsAndCreationTest, MalformedListsAndRows) {
  answer("GET", "/me/jobs", json{{"jobs", "J-1"}});
  EXPECT_THROW(runUntilDone(jobs::listJobSummaries(api)), engine::JsonDecodeError);
  // This answer has to take over from the one set above for the same route. Of its four entries
  // one has no job_id, one is a number and one has a numeric id, so J-2 alone is left and the call
  // still succeeds.
  answer("GET", "/me/jobs",
         json{{"jobs", json::array({{{"status", "queued"}}, 7, {{"job_id", 3}}, {{"job_id", "J-2"}}})}});
  EXPECT_EQ(runUntilDone(summaryIds(jobs::listJobSummaries(api))), json({"J-2"}));

  answer("GET", "/me/job-templates", {{"templates", "all"}});
  EXPECT_THROW(runUntilDone(jobs::listJobTemplates(api)), engine::JsonDecodeError);
  // A template that does not read costs that template only.
  answer("GET", "/me/job-templates",
         {{"templates", json::array({{{"template_id", "T-1"}}, 7, {{"template_id", "T-2"}, {"name", 7}}})}});
  // Of three entries the number 7 goes, and so does T-2: its id is fine, but a name that is
  // present must be a text. The size is asserted first because the next line indexes the list.
  const std::vector<JobTemplate> kept = runUntilDone(jobs::listJobTemplates(api));
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].templateId, "T-1");
}

// What a creation answer names, read leniently: an identity member that is absent, empty or of another type
// names nothing, so the submission refuses the answer; the row is there only when the answer carries the
// job's targets or their count and reads as one.
TEST(JobCreationReply, ReadsTheIdentityAndTheRowOfAnAnswer) {
  // The expected values are separate on purpose: namesOurs is whether the answer belongs to
  // kRequestId, row is whether a job row could be read from it. An answer can name our request and
  // have no row.
  struct Row {
    const char* name;
    json answer;
    bool namesOurs;
    bool row;
  };
  // An echoed id decides when there is one: another request's id makes the answer foreign even
  // with a valid job id. An empty echo falls back to comparing the job id itself, but an echo of 7
  // does not, although the job id there equals the request id. A null job_id gives way to JobId.
  // The targets member asks for a row by being present, even as the number 5, while a count
  // without a job id yields no row and no exception.
  const Row rows[] = {
      {"job id and echoed request id", {{"job_id", "J-9"}, {"request_id", kRequestId}}, true, false},
      {"PascalCase", {{"JobId", "J-9"}, {"RequestId", kRequestId}}, true, false},
      {"the job id is the request id", {{"job_id", kRequestId}}, true, false},
      {"an empty echoed id counts as none", {{"job_id", kRequestId}, {"request_id", ""}}, true, false},
      {"a missing job id", {{"request_id", kRequestId}}, false, false},
      {"a job id of another type", {{"job_id", 7}, {"request_id", kRequestId}}, false, false},
      {"a null job id falls back to JobId",
       {{"job_id", nullptr}, {"JobId", "J-9"}, {"request_id", kRequestId}},
       true,
       false},
      {"an echoed id of another type", {{"job_id", kRequestId}, {"request_id", 7}}, false, false},
      {"another request",
       {{"job_id", "J-9"}, {"request_id", "0190a0b2-7c3d-7e4f-9a5b-6c7d8e9f0a1c"}},
       false,
       false},
      {"with the row", {{"job_id", "J-9"}, {"request_id", kRequestId}, {"total_targets", 3}}, true, true},
      {"with targets that are no list",
       {{"job_id", "J-9"}, {"request_id", kRequestId}, {"targets", 5}},
       true,
       true},
      {"a row that does not read", {{"request_id", kRequestId}, {"total_targets", 3}}, false, false},
      {"not an object", json::array({kRequestId}), false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // fromJson must not throw for these inputs, not even for the array at the end of the table; an
    // unusable answer is reported through names() and an empty row.
    const JobCreationReply reply = JobCreationReply::fromJson(row.answer);
    EXPECT_EQ(reply.names(kRequestId), row.namesOurs);
    EXPECT_EQ(reply.row.has_value(), row.row);
    if (reply.row) {
      EXPECT_EQ(reply.row->jobId, "J-9");
    }
  }
}

TEST(JobRequestOptions, TakeOnlyALowerCaseVersion7Uuid) {
  // A freshly generated id ties the generator to the check: if uuidV7 ever produced a form that
  // isJobRequestId refuses, jobs could not be created.
  const std::string id = utils::uuidV7();
  EXPECT_TRUE(jobs::isJobRequestId(id)) << id;
  EXPECT_EQ(jobs::jobRequestOptions(id).headers.get("Idempotency-Key"), id);

  std::string upper = id;
  // The cast to unsigned char is required, since std::toupper is undefined for a negative char
  // value.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string badVariant = id;
  // Index 19 is the first digit of the fourth group, after 8+1+4+1+4+1 characters. It holds the
  // variant, which is 8, 9, a or b in a standard UUID, so 'c' spoils that one rule and leaves
  // length, dashes and version intact.
  badVariant[19] = 'c';
  for (const std::string& refused : {upper, utils::uuidV4(), badVariant, std::string("not-a-uuid")}) {
    try {
      jobs::jobRequestOptions(refused);
      ADD_FAILURE() << "accepted " << refused;
    } catch (const ArgumentError& error) {
      EXPECT_STREQ(error.what(), "A stable UUIDv7 is required");
      EXPECT_EQ(error.name(), "request_id");
    }
  }

  // The server-id options are the idempotency key plus the mode header, in that order. Comparing
  // the full list of names makes an extra header fail the test too.
  const engine::http::HttpOptions server = jobs::serverJobIdOptions(id);
  EXPECT_EQ(headerNames(server), (std::vector<std::string>{"Idempotency-Key", "X-Velmora-Job-Id-Mode"}));
  EXPECT_EQ(server.headers.get("X-Velmora-Job-Id-Mode"), "server");
}

}  // namespace
}  // namespace velmora::testing
