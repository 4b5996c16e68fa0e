// The wizard's side of sending a job, on a real journal file against the fake service: reading the journal
// at start (none, a record, one that cannot be read, no user), a launch that creates the job once, a launch
// that meets a different journaled request, the panel's check and retry, and discarding only what cannot be
// read or ran out of attempts.

#include "clientcore/features/jobs/state/job_submission_flow.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/storage/record_storage_exception.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/core/utils/sha256.h"
#include "clientcore/features/jobs/api/jobs_requests.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora::jobs {
namespace {

using nlohmann::json;
using testing::ApiClientTest;
using testing::FakeReply;
using testing::makeTempDir;
using testing::RecordedRequest;
using testing::runUntilDone;

constexpr const char* kUser = "user_1";
// Lower case with version digit 7. The record refuses upper-case and version 4 ids, so a
// replacement has to keep this shape.
constexpr const char* kOtherRequestId = "0190a0b2-7c3d-7e4f-9a5b-6c7d8e9f0a1c";

// The id goes inside the body because a record can only be created from a body that carries the
// record's own request id.
json jobBody(const std::string& requestId, const std::string& objective = "Book a table") {
  return {{"request_id", requestId},
          {"mission", {{"objective", objective}}},
          {"targets", {{{"name", "Trattoria"}, {"phone", "+14155550100"}}}}};
}

class JobSubmissionFlowTest : public ApiClientTest {
 protected:
  // The handlers read the reply members when a request arrives, so a test can change postStatus,
  // postReply or lookupReply between two calls on the same flow.
  JobSubmissionFlowTest() {
    signIn();
    service.onPost("/api/v1/me/jobs", [this](const RecordedRequest& request, FakeReply& reply) {
      const json body = json::parse(request.body);
      // Recorded before the status is looked at, so a refused request counts in posted too.
      posted.push_back(body);
      if (postStatus != 200) {
        reply.json(postReply, postStatus);
        return;
      }
      // The request id has to be echoed: a reply with a job id of its own and no matching request
      // id is not accepted as the answer.
      reply.json({{"job_id", "job_new"}, {"request_id", body["request_id"]}, {"total_targets", 1}});
    });
    service.onGet("/api/v1/me/jobs/requests/:id", [this](const RecordedRequest& request, FakeReply& reply) {
      lookedUp.push_back(request.params.at("id"));
      reply.json(lookupReply.first, lookupReply.second);
    });
  }

  // Flows made in one test share the journal, the service and the change counter. Making a second
  // one therefore plays a reopened wizard, while passing nullopt plays a client with nobody signed
  // in.
  std::shared_ptr<JobSubmissionFlow> flow(std::optional<std::string> user = std::string(kUser)) {
    auto made = JobSubmissionFlow::make(
        store, [user]() -> engine::Task<std::optional<std::string>> { co_return user; },
        [client = api](std::string id) { return getJobRequest(client, std::move(id)); },
        [client = api](json body) { return createJob(client, std::move(body)); });
    made->setOnChange([this] { ++changes; });
    return made;
  }
  // The answer is fixed when the callback is made. The asked counter belongs to the caller, must
  // outlive the callback and is never reset here, so it adds up over several launches.
  static JobSubmissionFlow::Confirm confirm(bool answer, int* asked = nullptr) {
    return [answer, asked](const CallingWindowPrompt&) -> engine::Task<bool> {
      if (asked) ++*asked;
      co_return answer;
    };
  }
  // Reads the file through the store, past any flow, so it shows what is really journaled and not
  // what a flow remembers. It throws while the stored text does not decode.
  std::optional<PendingJobSubmission> journaled() { return runUntilDone(store->read(kUser)); }
  // Stores through prepare, which refuses while a different request is journaled. A test must have
  // emptied the journal before it calls this with a new request.
  void journal(const PendingJobSubmission& record) { runUntilDone(store->prepare(record)); }
  // Puts text under the user's key without building a record, which is the way to store something
  // that does not decode. The "env:" prefix has to match the environment name given to the store
  // below, or the flow would look under another key.
  void writeRaw(std::string text) {
    engine::Task<void> writing =
        file->transaction("env:" + utils::sha256Hex(kUser),
                          [text](const std::optional<std::string>&, RecordWrite& write) { write(text); });
    runUntilDone(std::move(writing));
  }

  // The next two members are initialized from this one and from each other, so the order dir,
  // file, store must stay.
  std::string dir = makeTempDir("job-flow");
  std::shared_ptr<SQLiteRecordStorage> file = std::make_shared<SQLiteRecordStorage>(
      "job_submissions_v1.db", SQLiteRecordStorage::Options{.directory = dir});
  std::shared_ptr<JobSubmissionStore> store =
      std::make_shared<JobSubmissionStore>(std::make_shared<EnvironmentJobSubmissionStorage>(file, "env"));
  int postStatus = 200;
  json postReply = json::object();
  // The code member matters as much as the 404: together they mean that the service never received
  // the request.
  std::pair<json, int> lookupReply{{{"code", "job_request_not_found"}}, 404};
  std::vector<json> posted;
  std::vector<std::string> lookedUp;
  int changes = 0;
};

TEST_F(JobSubmissionFlowTest, OpeningReadsTheJournal) {
  // No user: nothing is read, no panel.
  auto signedOut = flow(std::nullopt);
  // A flow starts out as loading and blocked, so nothing can be launched before the journal has
  // been read.
  EXPECT_TRUE(signedOut->state().loadingPending);
  EXPECT_TRUE(signedOut->state().blocked());
  runUntilDone(signedOut->loadPending());
  EXPECT_FALSE(signedOut->state().blocked());

  auto fresh = flow();
  runUntilDone(fresh->loadPending());
  EXPECT_FALSE(fresh->state().recoveryRequired());
  EXPECT_GT(changes, 0);

  // One attempt is used and more are left, so the record is pending but may not be discarded.
  const PendingJobSubmission record =
      PendingJobSubmission::create(jobBody(kOtherRequestId), kOtherRequestId, kUser, 1);
  journal(record);
  auto reopened = flow();
  runUntilDone(reopened->loadPending());
  ASSERT_TRUE(reopened->state().pending);
  EXPECT_EQ(reopened->state().pending->requestId(), kOtherRequestId);
  // The flow gives up its own fresh id for the journaled one, so a retry goes out under the key of
  // the first attempt.
  EXPECT_EQ(reopened->requestId(), kOtherRequestId);
  EXPECT_TRUE(reopened->state().blocked());
  EXPECT_FALSE(reopened->state().discardable());
}

TEST_F(JobSubmissionFlowTest, ALaunchCreatesTheJobOnceAndLeavesNoEntry) {
  auto one = flow();
  runUntilDone(one->loadPending());
  // Taken after loadPending, because loading can replace the flow's id with a journaled one.
  const std::string id = one->requestId();
  const std::optional<JobCreationReply> reply = runUntilDone(one->launch(jobBody(id), confirm(true)));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->jobId, "job_new");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0]["request_id"], id);
  EXPECT_FALSE(one->state().submitting);
  EXPECT_FALSE(journaled());
}

TEST_F(JobSubmissionFlowTest, ACallingWindowRefusalAsksAndSendsOnceMore) {
  postStatus = 409;
  postReply = {{"code", "calling_window_confirmation"}, {"local_time", "3:10 AM"}};
  auto one = flow();
  runUntilDone(one->loadPending());
  int asked = 0;
  // Declining is a normal outcome: launch returns nothing and does not throw.
  EXPECT_FALSE(runUntilDone(one->launch(jobBody(one->requestId()), confirm(false, &asked))));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(posted.size(), 1u);
  EXPECT_FALSE(one->state().submitting);
  // The refusal answered a first attempt, so its entry was dropped and there is nothing to
  // recover.
  EXPECT_FALSE(one->state().recoveryRequired());

  posted.clear();
  postStatus = 200;
  // The second launch is answered at once; a second question would mean a second refusal.
  EXPECT_TRUE(runUntilDone(one->launch(jobBody(one->requestId()), confirm(true, &asked))));
  ASSERT_EQ(posted.size(), 1u);
  // The declined launch leaves no trace in the next body: a scheduling member would carry the flag
  // to ignore the calling window.
  EXPECT_FALSE(posted[0].contains("scheduling"));
}

TEST_F(JobSubmissionFlowTest, ADifferentJournaledRequestIsAdoptedInsteadOfSending) {
  auto one = flow();
  runUntilDone(one->loadPending());
  // Written after the flow has read an empty journal, as a second wizard would do it. The flow
  // only finds out when its launch tries to journal its own request.
  journal(PendingJobSubmission::create(jobBody(kOtherRequestId, "Older"), kOtherRequestId, kUser, 1));
  EXPECT_FALSE(runUntilDone(one->launch(jobBody(one->requestId()), confirm(true))));
  EXPECT_TRUE(posted.empty());
  ASSERT_TRUE(one->state().pending);
  EXPECT_EQ(one->state().pending->requestId(), kOtherRequestId);
  EXPECT_EQ(one->requestId(), kOtherRequestId);
  EXPECT_FALSE(one->state().submitting);

  // Check status: the service never received it.
  runUntilDone(one->recover(false, confirm(true)));
  EXPECT_EQ(lookedUp, std::vector<std::string>{kOtherRequestId});
  EXPECT_TRUE(one->state().notReceived);
  EXPECT_TRUE(one->state().pending);
  EXPECT_FALSE(one->state().recovering);

  // Retry: declined consent sends nothing; accepted sends the original body under its own id.
  runUntilDone(one->recover(true, confirm(true), []() -> engine::Task<bool> { co_return false; }));
  EXPECT_TRUE(posted.empty());
  const std::optional<JobCreationReply> reply = runUntilDone(one->recover(true, confirm(true)));
  ASSERT_TRUE(reply);
  ASSERT_FALSE(posted.empty());
  // "Older" occurs only in the journaled body, so the text shows that the stored request went out
  // and not the draft passed to launch.
  EXPECT_EQ(posted.back()["mission"]["objective"], "Older");
  EXPECT_EQ(posted.back()["request_id"], kOtherRequestId);
  EXPECT_FALSE(one->state().recoveryRequired());
  EXPECT_FALSE(journaled());
}

TEST_F(JobSubmissionFlowTest, AStatusCheckFindsAReceivedRequest) {
  journal(PendingJobSubmission::create(jobBody(kOtherRequestId), kOtherRequestId, kUser, 1));
  // The answer echoes the journaled id, so the look-up alone resolves the request and no POST
  // follows.
  lookupReply = {{{"job_id", "job_found"}, {"request_id", kOtherRequestId}}, 200};
  auto one = flow();
  runUntilDone(one->loadPending());
  const std::optional<JobCreationReply> reply = runUntilDone(one->recover(false, confirm(true)));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->jobId, "job_found");
  EXPECT_FALSE(one->state().recoveryRequired());
  EXPECT_TRUE(posted.empty());
}

TEST_F(JobSubmissionFlowTest, OnlyWhatCannotBeReadOrRanOutOfAttemptsMayBeDiscarded) {
  // A record that does not decode: the panel with the storage message, and nothing is sent on top of it.
  writeRaw("{not json");
  auto one = flow();
  runUntilDone(one->loadPending());
  EXPECT_TRUE(one->state().recoveryRequired());
  EXPECT_FALSE(one->state().pending);
  EXPECT_TRUE(one->state().storageFailed());
  EXPECT_TRUE(one->state().discardable());
  // The text is still in the file, so a second read fails the same way. Only the discard below
  // removes it.
  runUntilDone(one->loadPending());
  EXPECT_TRUE(one->state().storageFailed()) << "reading again does not drop it";
  runUntilDone(one->discard());
  EXPECT_FALSE(one->state().blocked());
  EXPECT_FALSE(journaled());
  // Besides showing that the flow works again, an answered launch leaves the journal empty, which
  // the next journal() call needs.
  EXPECT_TRUE(runUntilDone(one->launch(jobBody(one->requestId()), confirm(true))));

  // A record at its last attempt: a retry fails into the panel, which then offers to discard it.
  journal(PendingJobSubmission::create(jobBody(kOtherRequestId), kOtherRequestId, kUser,
                                       kMaxJobSubmissionAttempts));
  auto spent = flow();
  runUntilDone(spent->loadPending());
  EXPECT_TRUE(spent->state().discardable());
  posted.clear();
  // A send must first be counted as a further attempt. The journal refuses to go past the limit,
  // so the retry ends before any POST.
  EXPECT_FALSE(runUntilDone(spent->recover(true, confirm(true))));
  EXPECT_TRUE(posted.empty());
  EXPECT_TRUE(spent->state().storageFailed());
  // Unlike the unreadable record above, this one can still be shown, so the storage failure and
  // the pending request stand side by side.
  EXPECT_TRUE(spent->state().pending);
  runUntilDone(spent->discard());
  EXPECT_FALSE(journaled());
  // A new id is taken after the discard, so the next job does not go out under the discarded
  // request's key.
  EXPECT_NE(spent->requestId(), kOtherRequestId);

  // A readable record with attempts left is never discarded.
  journal(PendingJobSubmission::create(jobBody(kOtherRequestId), kOtherRequestId, kUser, 1));
  auto kept = flow();
  runUntilDone(kept->loadPending());
  // The call returns normally but changes nothing, in the file or in the flow's state.
  runUntilDone(kept->discard());
  EXPECT_TRUE(journaled());
  EXPECT_TRUE(kept->state().pending);
}

TEST_F(JobSubmissionFlowTest, AFailureOtherThanTheJournalsIsThrownAndKeepsThePages) {
  postStatus = 500;
  postReply = {{"code", "internal"}};
  auto one = flow();
  runUntilDone(one->loadPending());
  // A 500 does not tell whether the job was made. The error goes to the caller and the entry stays
  // for a later look-up.
  EXPECT_ANY_THROW(runUntilDone(one->launch(jobBody(one->requestId()), confirm(true))));
  EXPECT_FALSE(one->state().recoveryRequired());
  EXPECT_FALSE(one->state().submitting);
  EXPECT_TRUE(journaled()) << "an unanswered request stays journaled";
}

}  // namespace
}  // namespace velmora::jobs
