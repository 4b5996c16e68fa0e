// The requests only the jobs feature sends, against the fake service through the real ApiClient: the
// method, the URL as it left the client, the body of each, and the record it reads from the answer; and the
// blocked numbers page's notifier, whose changes reload the list and tell the page while they run.

#include "clientcore/features/jobs/api/jobs_requests.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/features/jobs/state/blocked_numbers_notifier.h"
#include "clientcore/features/jobs/state/dnc_list_provider.h"
#include "tests/clientcore/core/api/endpoint_case.h"
#include "tests/support/run_until_done.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

engine::Task<json> entriesJson(engine::Task<std::vector<jobs::DNCEntry>> reading) {
  const std::vector<jobs::DNCEntry> entries = co_await std::move(reading);
  json phones = json::array();
  for (const jobs::DNCEntry& entry : entries) phones.push_back(entry.phone);
  co_return phones;
}

class JobsRequestsTest : public EndpointTest {};

TEST_F(JobsRequestsTest, EachRequestSendsItsRouteAndReadsItsRecord) {
  signIn();
  const EndpointCase cases[] = {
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
  for (const EndpointCase& row : cases) expectCase(row);
}

TEST_F(JobsRequestsTest, AnAnswerOfAnotherTypeFailsWithATypeError) {
  signIn();
  const WrongAnswerCase cases[] = {
      {"a blocked number answered with an array",
       [](ApiClient& api) { return noResult(jobs::blockNumber(unowned(api), "+1", "")); }, "POST", "/me/dnc",
       replyJson(json::array({1})), kNotAnObject},
      {"the blocked numbers answered with an array",
       [](ApiClient& api) { return entriesJson(jobs::getBlockedNumbers(unowned(api))); }, "GET", "/me/dnc",
       replyJson(json::array()), kNotAnObject},
  };
  for (const WrongAnswerCase& one : cases) expectFailure<JsonTypeError>(one);
}

// The page's change goes through its notifier: busy while it runs, the list loaded again after it, and a
// refusal thrown with the list as it was.
TEST_F(JobsRequestsTest, ABlockOrAnUnblockReloadsTheListAndIsBusyWhileItRuns) {
  signIn();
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
  const engine::Subscription page = wired.container.listen(
      jobs::dncListProvider, [](const auto&, const auto&) {}, true);
  std::vector<bool> busy;
  const engine::Subscription flags =
      wired.container.listen(jobs::blockedNumbersProvider,
                             [&](const std::optional<jobs::BlockedNumbersState>&,
                                 const jobs::BlockedNumbersState& next) { busy.push_back(next.busy); });
  ASSERT_TRUE(runMainLoopUntil([&] { return listed == 1; }));
  jobs::BlockedNumbersNotifier& numbers = wired.container.read(jobs::blockedNumbersProvider.notifier());

  runUntilDone(numbers.block("+4930123", "asked twice"));
  EXPECT_TRUE(runMainLoopUntil([&] { return listed == 2; })) << "the list loads again";
  runUntilDone(wired.container.read(jobs::blockedNumbersProvider.notifier()).unblock("+4930123"));
  EXPECT_TRUE(runMainLoopUntil([&] { return listed == 3; }));
  EXPECT_EQ(busy, (std::vector<bool>{true, false, true, false}));

  status = 500;
  EXPECT_ANY_THROW(
      runUntilDone(wired.container.read(jobs::blockedNumbersProvider.notifier()).block("+1", "")));
  EXPECT_FALSE(wired.container.read(jobs::blockedNumbersProvider).busy);
  drainMainLoop();
  EXPECT_EQ(listed, 3) << "a refused change keeps the list";
}

}  // namespace
}  // namespace velmora::testing
