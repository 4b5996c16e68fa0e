// A paid request that a crash interrupts is carried out exactly once. A child process journals the request,
// counts the attempt and crashes either before anything left it or after the service took the request but
// before the answer came back; this process then plays the restarted client: it reads the request back from
// the same journal file and resumes it through its protocol against the same fake service. The service keeps
// what it was sent, so the test can count how often the paid work was asked for.

#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/features/numbers/api/number_order_api.h"
#include "clientcore/features/numbers/api/regulatory_submission_api.h"
#include "clientcore/features/numbers/records/regulatory_input_digest.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/clientcore/core/models/request_journal_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/test_environment.h"

// A child process under the sanitizers on a busy machine is slow to start; each wait ends as soon as what it
// waits for happens.
constexpr std::chrono::seconds kChildWait{120};

namespace velmora::testing {
namespace {

using nlohmann::json;

constexpr const char* kRequestId = "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b";
constexpr const char* kUser = "user_1";
constexpr const char* kJournalFile = "paid_requests.db";
// How long the service holds its answer while the child waits; the test kills the child long before.
constexpr std::chrono::minutes kHeldAnswer{10};

const std::vector<json> kValues{{{"requirement_id", "rq_1"}, {"field_value", "Ada Lovelace"}}};

using velmora::testing::ChildProcess;

enum class Crash { beforeSend, afterSend };

// Each row: where the child crashes, and every request the service takes from the child and the restarted
// client together, in order.
struct CrashCase {
  const char* name;
  Crash crash;
  std::vector<std::string> requests;
};

void PrintTo(const CrashCase& c, std::ostream* out) { *out << c.name; }

const CrashCase kCrashCases[] = {
    {"beforeSend", Crash::beforeSend, {"GET", "POST"}},
    {"afterSend", Crash::afterSend, {"GET", "POST", "GET"}},
};

class PaidRequestRestartTest : public ApiClientTest, public ::testing::WithParamInterface<CrashCase> {
 protected:
  PaidRequestRestartTest() { signIn(); }

  // An answer of the protocol `header`: the request's key echoed, the body, and held while the child waits.
  void answer(FakeReply& reply, const RecordedRequest& request, const char* header, const char* version,
              const json& body, int status, bool hold = false) {
    reply.json(body, status);
    reply.header(header, version);
    reply.header("Idempotency-Key", request.headers.get("Idempotency-Key").value_or(""));
    if (hold && holding) reply.delay(kHeldAnswer);
  }

  // Runs the child until it has crashed at its row's point: before sending it kills itself; after sending,
  // it is killed once the service has taken the request, and the held answer never reaches it.
  void crashChild(std::vector<std::string> args) {
    ChildProcess child(PAID_REQUEST_CHILD, std::move(args));
    if (GetParam().crash == Crash::afterSend) {
      ASSERT_TRUE(runMainLoopUntil([&] { return posts() == 1 || child.ended(); }, kChildWait));
      ASSERT_EQ(posts(), 1u) << "the child ended first: " << child.exitText();
      child.kill();
      EXPECT_TRUE(runMainLoopUntil([&] { return service.abortedCount() == 1; }, kChildWait))
          << "the answer was read";
    } else {
      ASSERT_TRUE(runMainLoopUntil([&] { return child.ended(); }, kChildWait));
      EXPECT_EQ(service.requests().size(), 0u);
    }
    EXPECT_TRUE(child.crashed()) << child.exitText();
    holding = false;
  }

  std::vector<std::string> childArgs(const char* kind, const json& request) const {
    const char* point = GetParam().crash == Crash::afterSend ? "after-send" : "before-send";
    return {kind, dir, kJournalFile, kUser, apiUrl(""), request.dump(), point};
  }

  std::size_t posts() const {
    return std::count_if(service.requests().begin(), service.requests().end(),
                         [](const RecordedRequest& r) { return r.method == "POST"; });
  }
  std::vector<std::string> methods() const {
    std::vector<std::string> out;
    for (const RecordedRequest& r : service.requests()) out.push_back(r.method);
    return out;
  }

  // Every request of both processes went out under the journaled request's id and the protocol.
  void expectJournaledIdentity(const char* header, const char* version) const {
    for (const RecordedRequest& r : service.requests()) {
      EXPECT_EQ(r.headers.get("Idempotency-Key"), kRequestId) << r.method << " " << r.path;
      EXPECT_EQ(r.headers.get(header), version) << r.method << " " << r.path;
    }
  }

  std::string dir = makeTempDir("journal");
  // The ids of the requests the service took; it answers their status from then on.
  std::set<std::string> known;
  bool holding = true;
};

std::string caseName(const ::testing::TestParamInfo<CrashCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(CrashPoints, PaidRequestRestartTest, ::testing::ValuesIn(kCrashCases), caseName);

constexpr const char* kOrderProtocol = "X-Number-Order-Protocol";
constexpr const char* kOrderVersion = "prepaid-v1";

json acquired() {
  return {{"request_id", kRequestId},
          {"phone_number", "+4930123456"},
          {"purchase_id", "0190a0b2-7c3d-7e4f-9a5b-6c7d8e9f0a1c"},
          {"status", "acquired"},
          {"code", ""},
          {"start_before", "2025-03-01T10:00:00Z"},
          {"replayed", false}};
}

TEST_P(PaidRequestRestartTest, numberOrderIsPlacedOnceAcrossACrash) {
  service.onGet("/api/v1/me/numbers/orders/:id", [this](const RecordedRequest& request, FakeReply& reply) {
    if (known.count(request.params.at("id"))) {
      answer(reply, request, kOrderProtocol, kOrderVersion, acquired(), 200);
    } else {
      answer(reply, request, kOrderProtocol, kOrderVersion, {{"code", "number_order_not_found"}}, 404);
    }
  });
  service.onPost("/api/v1/me/numbers/order", [this](const RecordedRequest& request, FakeReply& reply) {
    known.insert(request.headers.get("Idempotency-Key").value_or(""));
    answer(reply, request, kOrderProtocol, kOrderVersion, acquired(), 200, /*hold=*/true);
  });
  const NumberOrderRequest order =
      NumberOrderRequest::create(apiUrl(""), kUser, kRequestId, "+4930123456", 1700000000000);
  crashChild(childArgs("order", order.toJson()));
  if (HasFatalFailure()) return;

  SQLiteRecordStorage journal(kJournalFile, {.directory = dir});
  const std::optional<NumberOrderRequest> journaled = journaledRequest<NumberOrderRequest>(journal, kUser);
  ASSERT_TRUE(journaled.has_value());
  EXPECT_TRUE(journaled->same(order));
  EXPECT_EQ(journaled->attempts(), 1) << "the attempt is on record before the send";

  const NumberOrderRequest resumed = startJournaledRequest<NumberOrderRequest>(journal, kUser);
  numbers::NumberOrderApi orders(api->httpClient());
  const NumberOrderResult result = runUntilDone(orders.submit(resumed));

  EXPECT_EQ(posts(), 1u) << "the order was placed twice or never";
  EXPECT_EQ(methods(), GetParam().requests);
  EXPECT_TRUE(result.isAcquired());
  EXPECT_EQ(result.request(), resumed);
  EXPECT_EQ(journaledRequest<NumberOrderRequest>(journal, kUser)->attempts(), 2);
  expectJournaledIdentity(kOrderProtocol, kOrderVersion);
}

constexpr const char* kGroupsRoute = "/api/v1/me/numbers/requirement-groups";
constexpr const char* kRegulatoryProtocol = "X-Regulatory-Submission-Protocol";
constexpr const char* kRegulatoryVersion = "journal-v1";

json creating() {
  return {{"request_id", kRequestId},
          {"country", "DE"},
          {"phone_number_type", "local"},
          {"operation", "creating"},
          {"status", "unknown"}};
}

std::string queried(const RecordedRequest& request, const std::string& name) {
  for (const auto& [key, value] : request.query) {
    if (key == name) return value;
  }
  return "";
}

TEST_P(PaidRequestRestartTest, regulatorySubmissionIsCreatedOnceAcrossACrash) {
  service.onGet(kGroupsRoute, [this](const RecordedRequest& request, FakeReply& reply) {
    if (known.count(queried(request, "request_id"))) {
      answer(reply, request, kRegulatoryProtocol, kRegulatoryVersion, creating(), 202);
    } else {
      answer(reply, request, kRegulatoryProtocol, kRegulatoryVersion,
             {{"code", "regulatory_submission_not_found"}}, 404);
    }
  });
  service.onPost(kGroupsRoute, [this](const RecordedRequest& request, FakeReply& reply) {
    known.insert(request.headers.get("Idempotency-Key").value_or(""));
    answer(reply, request, kRegulatoryProtocol, kRegulatoryVersion, creating(), 202, /*hold=*/true);
  });
  const RegulatoryRequest submission = RegulatoryRequest::create(
      apiUrl(""), kUser, kRequestId, "DE", numbers::regulatoryInputDigest("DE", kValues), 1700000000000);
  std::vector<std::string> args = childArgs("regulatory", submission.toJson());
  args.push_back(json(kValues).dump());
  crashChild(std::move(args));
  if (HasFatalFailure()) return;

  SQLiteRecordStorage journal(kJournalFile, {.directory = dir});
  const std::optional<RegulatoryRequest> journaled = journaledRequest<RegulatoryRequest>(journal, kUser);
  ASSERT_TRUE(journaled.has_value());
  EXPECT_TRUE(journaled->same(submission));
  EXPECT_EQ(journaled->attempts(), 1) << "the attempt is on record before the send";

  const RegulatoryRequest resumed = startJournaledRequest<RegulatoryRequest>(journal, kUser);
  numbers::RegulatorySubmissionApi submissions(api->httpClient());
  const RegulatoryResult result = runUntilDone(submissions.submit(resumed, kValues));

  EXPECT_EQ(posts(), 1u) << "the group was created twice or never";
  EXPECT_EQ(methods(), GetParam().requests);
  EXPECT_EQ(result.operation(), "creating");
  EXPECT_EQ(result.request(), resumed);
  EXPECT_EQ(journaledRequest<RegulatoryRequest>(journal, kUser)->attempts(), 2);
  expectJournaledIdentity(kRegulatoryProtocol, kRegulatoryVersion);
}

}  // namespace
}  // namespace velmora::testing
