// The requests only the jobs feature sends (a job's changes and export, the blocked numbers), against the
// fake service through the real ApiClient: the method, the URL as it left the client, the body of each, and
// the record it reads from the answer; and the blocked numbers page's notifier, whose changes reload the list
// and tell the page while they run.

#include "clientcore/features/jobs/api/jobs_requests.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/features/jobs/blocked_numbers/state/blocked_numbers_notifier.h"
#include "clientcore/features/jobs/blocked_numbers/state/dnc_list_provider.h"
#include "tests/clientcore/core/api/endpoint_case.h"
#include "tests/support/run_until_done.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Awaits the list and keeps each entry's phone in order, so a row can state its expected result as
// a plain JSON array. `phones` starts as an array, so an empty list gives [] and not null. The
// task is taken by value and so lives in the coroutine's frame until it is awaited.
engine::Task<json> entriesJson(engine::Task<std::vector<jobs::DNCEntry>> reading) {
  const std::vector<jobs::DNCEntry> entries = co_await std::move(reading);
  json phones = json::array();
  for (const jobs::DNCEntry& entry : entries) phones.push_back(entry.phone);
  co_return phones;
}

// Wraps the text as one JSON string without parsing it: the answer {"a": 1} stays a text of eight
// characters, which is what the export rows compare with.
engine::Task<json> textOf(engine::Task<std::string> reading) { co_return json(co_await std::move(reading)); }

class JobsRequestsTest : public EndpointTest {
 protected:
  // Signing in here means that each test body below starts with it already done.
  JobsRequestsTest() { signIn(); }
};

TEST_F(JobsRequestsTest, EachRequestSendsItsRouteAndReadsItsRecord) {
  const json job = {{"job_id", "J-1"}, {"status", "paused"}};
  jobs::UpdateJobRequest update;
  // Only the objective is set, and the expected body is toJson of the same object. The row thus
  // checks that updateJob sends what toJson gives, not how that JSON is spelt.
  update.mission.objective = "New";
  const json updated = update.toJson();
  // A fixed instant, so the expected body is the same on each run. Its JSON is the body expected
  // in both reschedule rows and also the answer in the first.
  const jobs::RescheduleTargetRequest later{.scheduledAt =
                                                utils::UtcInstant(std::chrono::seconds(1735725600))};
  const json rescheduled = later.toJson();
  // `route` is the plain path and `url` the text as sent. They differ only in the export rows,
  // which add ?format=csv, and in the unblock row, where the plus sign becomes %2B. The lambdas
  // copy `update` and `later`, so each row owns what it sends.
  const EndpointCase cases[] = {
      {.name = "a job's update",
       .call = [update](ApiClient& api) { return noResult(jobs::updateJob(unowned(api), "J-1", update)); },
       .method = "PUT",
       .route = "/me/jobs/J-1",
       .url = "/me/jobs/J-1",
       .reply = job,
       .body = updated},
      {.name = "a job's status",
       .call = [](ApiClient& api) { return noResult(jobs::updateJobStatus(unowned(api), "J-1", "paused")); },
       .method = "PATCH",
       .route = "/me/jobs/J-1/status",
       .url = "/me/jobs/J-1/status",
       .reply = {{"ignored", true}},
       .body = json{{"status", "paused"}}},
      {.name = "a job's deletion",
       .call = [](ApiClient& api) { return noResult(jobs::deleteJob(unowned(api), "J-1")); },
       .method = "DELETE",
       .route = "/me/jobs/J-1",
       .url = "/me/jobs/J-1",
       .answer = replyEmpty()},
      {.name = "a recipient's retry sends no body",
       .call = [](ApiClient& api) { return noResult(jobs::retryJobTarget(unowned(api), "J-1", 3)); },
       .method = "POST",
       .route = "/me/jobs/J-1/targets/3/retry",
       .url = "/me/jobs/J-1/targets/3/retry",
       .answer = replyEmpty()},
      {.name = "a recipient's new call time",
       .call =
           [later](ApiClient& api) {
             // The number is the recipient's position, counted from 0, and goes into the path as
             // it is: 0 gives /targets/0/schedule.
             return noResult(jobs::rescheduleJobTarget(unowned(api), "J-1", 0, later));
           },
       .method = "PATCH",
       .route = "/me/jobs/J-1/targets/0/schedule",
       .url = "/me/jobs/J-1/targets/0/schedule",
       .reply = rescheduled,
       .body = rescheduled},
      {.name = "a recipient's new call time with an empty answer",
       .call =
           [later](ApiClient& api) {
             // The same change answered with no body at all has to end normally too; an answer
             // that is JSON but no object fails, as the next test shows.
             return noResult(jobs::rescheduleJobTarget(unowned(api), "J-1", 1, later));
           },
       .method = "PATCH",
       .route = "/me/jobs/J-1/targets/1/schedule",
       .url = "/me/jobs/J-1/targets/1/schedule",
       .answer = replyEmpty(),
       .body = rescheduled},
      {.name = "the export keeps the CSV as it is",
       .call = [](ApiClient& api) { return textOf(jobs::exportJobResults(unowned(api), "J-1")); },
       .method = "GET",
       .route = "/me/jobs/J-1/export",
       .url = "/me/jobs/J-1/export?format=csv",
       .answer = replyRaw("name,phone\n\"Ada\",+4930123\n", "application/json"),
       .result = "name,phone\n\"Ada\",+4930123\n"},
      {.name = "the export does not decode JSON",
       .call = [](ApiClient& api) { return textOf(jobs::exportJobResults(unowned(api), "J-2")); },
       .method = "GET",
       .route = "/me/jobs/J-2/export",
       .url = "/me/jobs/J-2/export?format=csv",
       .answer = replyRaw("{\"a\": 1}"),
       .result = "{\"a\": 1}"},
      {.name = "the export of an empty answer",
       .call = [](ApiClient& api) { return textOf(jobs::exportJobResults(unowned(api), "J-3")); },
       .method = "GET",
       .route = "/me/jobs/J-3/export",
       .url = "/me/jobs/J-3/export?format=csv",
       .answer = replyEmpty(),
       .result = ""},
      {.name = "the blocked numbers",
       .call = [](ApiClient& api) { return entriesJson(jobs::getBlockedNumbers(unowned(api))); },
       .method = "GET",
       .route = "/me/dnc",
       .url = "/me/dnc",
       .reply = {{"entries", {{{"phone", "+4930123"}}, {{"phone", "+4930124"}, {"note", "asked twice"}}}}},
       .result = {"+4930123", "+4930124"}},
      {.name = "no blocked numbers",
       .call = [](ApiClient& api) { return entriesJson(jobs::getBlockedNumbers(unowned(api))); },
       .method = "GET",
       .route = "/me/dnc",
       .url = "/me/dnc",
       .reply = {{"entries", json::array()}},
       .result = json::array()},
      {.name = "blocking with a note",
       .call =
           [](ApiClient& api) {
             // A note that is not empty travels beside the phone. The answer here has no note, and
             // the call still has to succeed.
             return noResult(jobs::blockNumber(unowned(api), "+4930123", "asked twice"));
           },
       .method = "POST",
       .route = "/me/dnc",
       .url = "/me/dnc",
       .reply = {{"phone", "+4930123"}},
       .body = json{{"phone", "+4930123"}, {"note", "asked twice"}}},
      {.name = "blocking with an empty note sends the phone only, and an empty answer is taken",
       .call = [](ApiClient& api) { return noResult(jobs::blockNumber(unowned(api), "+4930123", "")); },
       .method = "POST",
       .route = "/me/dnc",
       .url = "/me/dnc",
       .answer = replyRaw("null"),
       .body = json{{"phone", "+4930123"}}},
      {.name = "unblocking sends the plus sign as %2B",
       .call = [](ApiClient& api) { return noResult(jobs::unblockNumber(unowned(api), "+4915112345678")); },
       .method = "DELETE",
       .route = "/me/dnc/+4915112345678",
       .url = "/me/dnc/%2B4915112345678",
       .answer = replyEmpty()},
  };
  // The rows run in turn on one fixture, and some share a method and route with another answer:
  // GET /me/dnc gives two entries first and none after. Each row therefore needs its own answer in
  // force, not the one before it.
  for (const EndpointCase& row : cases) expectCase(row);
}

// These answers are valid JSON of the wrong kind: a text, an empty array and an array of one
// number. Each must fail as "not an object". An empty array is not treated like an empty answer,
// which the reschedule accepts.
TEST_F(JobsRequestsTest, AnAnswerOfAnotherTypeFailsWithATypeError) {
  const jobs::RescheduleTargetRequest later{.scheduledAt =
                                                utils::UtcInstant(std::chrono::seconds(1735725600))};
  const WrongAnswerCase cases[] = {
      {"a new call time answered with a text",
       [later](ApiClient& api) { return noResult(jobs::rescheduleJobTarget(unowned(api), "J-1", 2, later)); },
       "PATCH", "/me/jobs/J-1/targets/2/schedule", replyRaw("\"later\""), kNotAnObject},
      {"a job's update answered with an array",
       [](ApiClient& api) {
         // The request is left at its defaults, because only the reading of the answer matters
         // here.
         return noResult(jobs::updateJob(unowned(api), "J-1", jobs::UpdateJobRequest{}));
       },
       "PUT", "/me/jobs/J-1", replyJson(json::array()), kNotAnObject},
      {"a blocked number answered with an array",
       [](ApiClient& api) { return noResult(jobs::blockNumber(unowned(api), "+1", "")); }, "POST", "/me/dnc",
       replyJson(json::array({1})), kNotAnObject},
      {"the blocked numbers answered with an array",
       [](ApiClient& api) { return entriesJson(jobs::getBlockedNumbers(unowned(api))); }, "GET", "/me/dnc",
       replyJson(json::array()), kNotAnObject},
  };
  for (const WrongAnswerCase& one : cases) expectFailure<JsonTypeError>(one);
}

// The fake service's server refuses a path that climbs with ".." itself, so only what left the client is
// checked here.
TEST_F(JobsRequestsTest, ADotDotIdStaysInsideItsSegment) {
  // An id that is ".." as a whole needs its dots escaped, since URL rules drop a plain dot-dot
  // segment together with the one before it. In the longer id it is enough to escape the slashes:
  // the dots are then part of one segment, J-1%2F..%2F..%2Fme, and climb nowhere.
  const SentUrlCase cases[] = {
      {"..", [](ApiClient& api) { return noResult(jobs::deleteJob(unowned(api), "..")); }, "/me/jobs/%2E%2E"},
      {"J-1/../../me",
       [](ApiClient& api) { return noResult(jobs::retryJobTarget(unowned(api), "J-1/../../me", 0)); },
       "/me/jobs/J-1%2F..%2F..%2Fme/targets/0/retry"},
  };
  for (const SentUrlCase& one : cases) expectSentAsData(one);
}

TEST_F(JobsRequestsTest, AServiceRefusalReachesTheCallerWithItsText) {
  // The answer carries both a code and a text. The caller's message must be the `error` text,
  // beside the status 409.
  const std::optional<engine::http::HttpError> error = httpErrorOf(
      "PATCH", "/me/jobs/J-1/status", replyJson({{"code", "bad_status"}, {"error", "Not allowed"}}, 409),
      jobs::updateJobStatus(api, "J-1", "queued"));
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->statusCode(), 409);
  EXPECT_EQ(error->message(), "Not allowed");
}

// The page's change goes through its notifier: busy while it runs, the list loaded again after it, and a
// refusal thrown with the list as it was.
TEST_F(JobsRequestsTest, ABlockOrAnUnblockReloadsTheListAndIsBusyWhileItRuns) {
  // Both variables are captured by reference: `listed` counts the loads of the list, and a later
  // change of `status` turns the same POST and DELETE handlers into refusals.
  int listed = 0;
  int status = 200;
  service.onGet("/api/v1/me/dnc", [&](const RecordedRequest&, FakeReply& reply) {
    ++listed;
    reply.json({{"entries", json::array()}});
  });
  service.onPost("/api/v1/me/dnc", [&](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"phone", "+4930123"}}, status);
  });
  service.onDelete("/api/v1/me/dnc/:phone",
                   [&](const RecordedRequest&, FakeReply& reply) { reply.status(status); });
  // Stands in for the open page: the list has a listener for as long as this subscription is held,
  // to the end of the test.
  const engine::Subscription page = wired.container.listen(
      jobs::dncListProvider, [](const auto&, const auto&) {}, true);
  // Collects the busy flag of each new state. The exact comparison below means two notifications
  // per change, true and then false; an extra state in between would add an element and fail.
  std::vector<bool> busy;
  const engine::Subscription flags =
      wired.container.listen(jobs::blockedNumbersProvider,
                             [&](const std::optional<jobs::BlockedNumbersState>&,
                                 const jobs::BlockedNumbersState& next) { busy.push_back(next.busy); });
  // The first load has to be counted before anything changes, so that a count of 2 can only come
  // from the block.
  ASSERT_TRUE(runMainLoopUntil([&] { return listed == 1; }));
  jobs::BlockedNumbersNotifier& numbers = wired.container.read(jobs::blockedNumbersProvider.notifier());

  runUntilDone(numbers.block("+4930123", "asked twice"));
  // The change may be done before its reload has reached the service, so the count is waited for
  // instead of read at once.
  EXPECT_TRUE(runMainLoopUntil([&] { return listed == 2; })) << "the list loads again";
  runUntilDone(wired.container.read(jobs::blockedNumbersProvider.notifier()).unblock("+4930123"));
  EXPECT_TRUE(runMainLoopUntil([&] { return listed == 3; }));
  EXPECT_EQ(busy, (std::vector<bool>{true, false, true, false}));

  // The POST handler still sends its usual body, so the refusal comes from the status alone.
  status = 500;
  EXPECT_ANY_THROW(
      runUntilDone(wired.container.read(jobs::blockedNumbersProvider.notifier()).block("+1", "")));
  // The flag has to fall after a failure as well, or the page would stay busy for good.
  EXPECT_FALSE(wired.container.read(jobs::blockedNumbersProvider).busy);
  // Gives a reload that was queued by mistake the chance to run; without this the count could
  // still read 3 simply because it was read too early.
  drainMainLoop();
  EXPECT_EQ(listed, 3) << "a refused change keeps the list";
}

}  // namespace
}  // namespace velmora::testing
