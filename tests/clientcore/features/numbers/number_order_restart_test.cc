// An order interrupted after it was sent is recovered after a restart and completes once. A child process
// orders through the production journal and driver and is killed while the fake service holds its answer;
// this process then plays the restarted client on the same journal file: the order is pending again (what
// the recovery panel shows), a status check finds it at the service, and acknowledging the result ends it.
// The service counts the orders it was asked to place.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/features/numbers/api/numbers_requests.h"
#include "clientcore/features/numbers/state/number_order_store.h"
#include "clientcore/features/numbers/state/number_order_submission.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/test_environment.h"

// A child process under the sanitizers on a busy machine is slow to start; each wait ends as soon as what it
// waits for happens.
constexpr std::chrono::seconds kChildWait{120};

namespace velmora::numbers {
namespace {

using nlohmann::json;
using testing::ChildProcess;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

constexpr const char* kUser = "user_1";
constexpr const char* kPhone = "+4930123456";
constexpr const char* kJournalFile = "velmora_number_orders_v1.db";
constexpr const char* kProtocol = "X-Number-Order-Protocol";
constexpr const char* kVersion = "prepaid-v1";

class NumberOrderRestartTest : public testing::ApiClientTest {
 protected:
  NumberOrderRestartTest() {
    signIn();
    service.onGet("/api/v1/me/numbers/orders/:id", [this](const RecordedRequest& request, FakeReply& reply) {
      const std::string id = request.params.at("id");
      if (known.count(id)) {
        answer(reply, request, acquired(id), 200);
      } else {
        answer(reply, request, {{"code", "number_order_not_found"}}, 404);
      }
    });
    service.onPost("/api/v1/me/numbers/order", [this](const RecordedRequest& request, FakeReply& reply) {
      const std::string id = request.headers.get("Idempotency-Key").value_or("");
      known.insert(id);
      answer(reply, request, acquired(id), 200);
      // The child never reads this answer: the test kills it first.
      if (holding) reply.delay(std::chrono::minutes(10));
    });
  }

  static json acquired(const std::string& id) {
    return {{"request_id", id},
            {"phone_number", kPhone},
            {"purchase_id", "0190a0b2-7c3d-7e4f-9a5b-6c7d8e9f0a1c"},
            {"status", "acquired"},
            {"code", ""},
            {"start_before", "2030-03-01T10:00:00Z"},
            {"replayed", false}};
  }
  static void answer(FakeReply& reply, const RecordedRequest& request, const json& body, int status) {
    reply.json(body, status);
    reply.header(kProtocol, kVersion);
    reply.header("Idempotency-Key", request.headers.get("Idempotency-Key").value_or(""));
  }
  std::size_t posts() const {
    return std::count_if(service.requests().begin(), service.requests().end(),
                         [](const RecordedRequest& r) { return r.method == "POST"; });
  }

  std::string dir = testing::makeTempDir("order-restart");
  std::set<std::string> known;
  bool holding = true;
};

TEST_F(NumberOrderRestartTest, anOrderInterruptedAfterSendingIsRecoveredAndCompletesOnce) {
  {
    ChildProcess child(NUMBER_ORDER_CHILD, {dir, kJournalFile, kUser, apiUrl(""), kPhone});
    ASSERT_TRUE(runMainLoopUntil([&] { return posts() == 1 || child.ended(); }, kChildWait));
    ASSERT_EQ(posts(), 1u) << "the child ended first: " << child.exitText();
    child.kill();
    EXPECT_TRUE(child.crashed()) << child.exitText();
  }
  holding = false;

  // The restarted client: the same journal file, the real API client.
  auto storage =
      std::make_shared<SQLiteRecordStorage>(kJournalFile, SQLiteRecordStorage::Options{.directory = dir});
  auto store = std::make_shared<NumberOrderStore>(storage, apiUrl(""));
  EXPECT_EQ(runUntilDone(numberOrdersPending(storage, apiUrl(""), kUser)), true);
  NumberOrderSubmission submission(store,
                                   []() -> engine::Task<std::optional<std::string>> { co_return kUser; });
  runUntilDone(submission.load());
  ASSERT_TRUE(submission.pendingRequest().has_value()) << "the interrupted order is not offered for recovery";
  EXPECT_EQ(submission.pendingRequest()->phoneNumber(), kPhone);
  EXPECT_EQ(submission.pendingRequest()->attempts(), 1);
  EXPECT_FALSE(submission.heldResult().has_value());
  const std::string requestId = submission.pendingRequest()->requestId();

  const std::optional<NumberOrderResult> result = runUntilDone(submission.check(
      [this](NumberOrderRequest request) { return numberOrderStatus(api, std::move(request)); }));
  ASSERT_TRUE(result && result->isAcquired());
  runUntilDone(submission.acknowledge());

  EXPECT_EQ(posts(), 1u) << "the order was placed twice";
  EXPECT_FALSE(submission.pendingRequest().has_value());
  EXPECT_EQ(runUntilDone(numberOrdersPending(storage, apiUrl(""), kUser)), false);
  for (const RecordedRequest& r : service.requests()) {
    EXPECT_EQ(r.headers.get("Idempotency-Key"), requestId) << r.method << " " << r.path;
  }
}

TEST_F(NumberOrderRestartTest, aResendAfterTheRestartAsksFirstAndPlacesNothingNew) {
  {
    ChildProcess child(NUMBER_ORDER_CHILD, {dir, kJournalFile, kUser, apiUrl(""), kPhone});
    ASSERT_TRUE(runMainLoopUntil([&] { return posts() == 1 || child.ended(); }, kChildWait));
    ASSERT_EQ(posts(), 1u) << child.exitText();
    child.kill();
  }
  holding = false;
  auto storage =
      std::make_shared<SQLiteRecordStorage>(kJournalFile, SQLiteRecordStorage::Options{.directory = dir});
  NumberOrderSubmission submission(std::make_shared<NumberOrderStore>(storage, apiUrl("")),
                                   []() -> engine::Task<std::optional<std::string>> { co_return kUser; });
  runUntilDone(submission.load());
  const NumberOrderResult result = runUntilDone(submission.submit(
      [this](NumberOrderRequest request) { return placeNumberOrder(api, std::move(request)); }));
  EXPECT_TRUE(result.isAcquired());
  EXPECT_EQ(submission.pendingRequest()->attempts(), 2);
  EXPECT_EQ(posts(), 1u) << "the resend placed the order again";
}

}  // namespace
}  // namespace velmora::numbers
