// A receptionist test call whose client is closed mid-call is recovered after the restart, and never sent
// twice. A child process journals the preview and dies either before the call left it or after the service
// took the call; this process then plays the restarted client: it reads the journal from the same file, and
// either forgets the unsent preview, or checks the saved result (pending first, final once the service has
// it) and forgets the preview only then.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "clientcore/core/calls/receptionist_preview_recovery_store.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/test_environment.h"

// A child process under the sanitizers on a busy machine is slow to start; each wait ends as soon as what it
// waits for happens.
constexpr std::chrono::seconds kChildWait{120};

namespace velmora::testing {
namespace {

using nlohmann::json;

constexpr const char* kRequestId = "6f1c2d3e-4b5a-4c7d-8e9f-0a1b2c3d4e5f";
constexpr const char* kUser = "user_1";
constexpr const char* kAgent = "agent-1";
constexpr const char* kJournalFile = "receptionist-preview-recovery-v1.db";
constexpr std::chrono::minutes kHeldAnswer{10};

enum class Crash { beforeSend, afterSend };
struct CrashCase {
  const char* name;
  Crash crash;
};
void PrintTo(const CrashCase& c, std::ostream* out) { *out << c.name; }

class PreviewRestartTest : public ApiClientTest, public ::testing::WithParamInterface<CrashCase> {
 protected:
  PreviewRestartTest() {
    signIn();
    service.onPost("/api/v1/me/webrtc/calls", [this](const RecordedRequest& request, FakeReply& reply) {
      keys.push_back(request.headers.get("Idempotency-Key").value_or(""));
      reply.json({{"call_id", "call_1"}}, 200);
      reply.delay(kHeldAnswer);
    });
    service.onGet("/api/v1/me/receptionist/previews/:id/result", [this](const RecordedRequest& request,
                                                                        FakeReply& reply) {
      const std::string id = request.params.at("id");
      if (std::find(keys.begin(), keys.end(), id) == keys.end()) {
        reply.json({{"code", "receptionist_preview_not_found"}}, 404);
      } else if (!finished) {
        reply.json({{"call_id", "call_1"}, {"preview_request_id", id}, {"revision", 1}, {"state", "pending"}},
                   202);
      } else {
        reply.json(completed(id), 200);
      }
    });
  }

  static json completed(const std::string& id) {
    return {{"call_id", "call_1"},
            {"preview_request_id", id},
            {"revision", 2},
            {"state", "incomplete"},
            {"result",
             {{"agent_id", kAgent},
              {"service", "receptionist_preview"},
              {"original_authorization",
               {{"reservation_id", "res-1"},
                {"authorized_credits", 12},
                {"initial_max_duration_seconds", 600},
                {"original_deadline", "2025-03-01T10:10:00Z"}}},
              {"answered", true},
              {"human_answered", false},
              {"termination_confirmed", true},
              {"reconciliation_required", false},
              {"billing_pending_as_recorded", false},
              {"capture_incomplete", false},
              {"outcome_incomplete", true},
              {"failure", "caller_hung_up_early"}}}};
  }

  void crashChild() {
    const char* point = GetParam().crash == Crash::afterSend ? "after-send" : "before-send";
    ChildProcess child(PREVIEW_CALL_CHILD, {dir, kJournalFile, apiUrl(""), kUser, kAgent, kRequestId, point});
    if (GetParam().crash == Crash::afterSend) {
      ASSERT_TRUE(runMainLoopUntil([&] { return keys.size() == 1 || child.ended(); }, kChildWait));
      ASSERT_EQ(keys.size(), 1u) << "the child ended first: " << child.exitText();
      child.kill();
      EXPECT_TRUE(runMainLoopUntil([&] { return service.abortedCount() == 1; }, kChildWait));
    } else {
      ASSERT_TRUE(runMainLoopUntil([&] { return child.ended(); }, kChildWait));
    }
    EXPECT_TRUE(child.crashed()) << child.exitText();
  }

  std::string dir = makeTempDir("preview");
  std::vector<std::string> keys;
  bool finished = false;
};

const CrashCase kCrashCases[] = {{"beforeSend", Crash::beforeSend}, {"afterSend", Crash::afterSend}};

std::string caseName(const ::testing::TestParamInfo<CrashCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(CrashPoints, PreviewRestartTest, ::testing::ValuesIn(kCrashCases), caseName);

TEST_P(PreviewRestartTest, TheRestartedClientRecoversThePreviewAndNeverSendsItAgain) {
  crashChild();
  if (HasFatalFailure()) return;

  // The restarted client: the same journal file, the same service address.
  ReceptionistPreviewRecoveryStore store(
      std::make_shared<SQLiteRecordStorage>(kJournalFile, SQLiteRecordStorage::Options{.directory = dir}),
      apiUrl(""));
  const std::vector<ReceptionistPreviewReference> journaled = runUntilDone(store.read(kUser));
  ASSERT_EQ(journaled.size(), 1u);
  const ReceptionistPreviewReference& preview = journaled[0];
  EXPECT_EQ(preview.requestId(), kRequestId);
  EXPECT_EQ(preview.agentId(), kAgent);

  if (GetParam().crash == Crash::beforeSend) {
    EXPECT_FALSE(preview.attempted()) << "nothing left the client";
    EXPECT_TRUE(keys.empty());
    runUntilDone(store.forgetUnsubmitted(preview));
  } else {
    EXPECT_TRUE(preview.attempted()) << "marked before the post";
    EXPECT_EQ(keys, std::vector<std::string>{kRequestId}) << "the call went out under the journal's id";
    EXPECT_THROW(runUntilDone(store.forgetUnsubmitted(preview)), RecordStorageException);

    const ReceptionistCallResult early = runUntilDone(api->getReceptionistCallResult(preview.target()));
    EXPECT_TRUE(early.pending());
    EXPECT_THROW(runUntilDone(store.forgetCompleted(preview, early)), RecordStorageException);
    EXPECT_EQ(runUntilDone(store.read(kUser)).size(), 1u) << "kept while the result is pending";

    finished = true;  // the service has saved the result meanwhile
    const ReceptionistCallResult final = runUntilDone(api->getReceptionistCallResult(preview.target()));
    EXPECT_FALSE(final.pending());
    runUntilDone(store.forgetCompleted(preview, final));
  }
  EXPECT_TRUE(runUntilDone(store.read(kUser)).empty());
  EXPECT_LE(keys.size(), 1u) << "the preview was sent twice";
}

}  // namespace
}  // namespace velmora::testing
