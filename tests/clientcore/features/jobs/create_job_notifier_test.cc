// The create-job wizard's notifier on a real journal file against the fake service: a launch that becomes a
// job (its row in the jobs list, the list refreshed, the id the wizard navigates to), a fresh request id per
// blank draft, a failed launch thrown with nothing left running, the template save with its flag and its
// single flight, the estimate's target, and what the recovery panel shows of a journaled request.

#include "clientcore/features/jobs/state/create_job_notifier.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/features/jobs/state/jobs_list_notifier.h"
#include "clientcore/features/jobs/state/pending_job_overview.h"
#include "engine/async/alive_token.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/fake_service/held_reply.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora::jobs {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

// The journal the notifier reads and writes: a real file of its own.
struct JournalFile {
  // The directory is declared before the store because members are initialised in declaration
  // order and the store's initialiser reads it. Swapped, the storage would be given a string that
  // does not exist yet.
  std::string dir = testing::makeTempDir("create-job");
  std::shared_ptr<JobSubmissionStore> store =
      std::make_shared<JobSubmissionStore>(std::make_shared<EnvironmentJobSubmissionStorage>(
          std::make_shared<SQLiteRecordStorage>("job_submissions_v1.db",
                                                SQLiteRecordStorage::Options{.directory = dir}),
          "env"));
};

// One target and an objective, shared by the launches and the estimate. The phone is already in
// international form, so nothing here depends on number parsing.
CreateJobDraft tableForFour() {
  CreateJobDraft draft;
  draft.objective = "Book a table for 4";
  draft.targets.push_back(CreateJobTarget{.phone = "+14155550100", .name = "Trattoria"});
  return draft;
}

// Answers the calling-window question without a dialog. The coroutine reads `yes` through the
// closure and not from its own frame, so the Confirm has to stay alive until the task it returned
// has finished.
CreateJobNotifier::Confirm answer(bool yes) {
  return [yes](const CallingWindowPrompt&) -> engine::Task<bool> { co_return yes; };
}

// JournalFile comes first among the bases, so its store is built before the ApiClientTest
// constructor receives the override made from it, and is destroyed after that base.
class CreateJobNotifierTest : public JournalFile, public testing::ApiClientTest {
 protected:
  CreateJobNotifierTest()
      : ApiClientTest({engine::overrideWithValue(jobSubmissionStoreProvider, JournalFile::store)}) {
    signIn();
    // The write is awaited here, so the user id is in the keyring before a test body starts.
    runUntilDone(wired.keyring->write(std::string(AuthTokens::kUserIdKey), "user_1"));
    service.onPost("/api/v1/me/jobs", [this](const RecordedRequest& request, FakeReply& reply) {
      // Recorded before the refusal is decided, so a launch answered with 500 still counts in
      // `posted`.
      posted.push_back(json::parse(request.body));
      if (refuse) {
        reply.json({{"error", "down"}}, 500);
        return;
      }
      reply.json(created(posted.back()["request_id"]));
    });
    service.onGet("/api/v1/me/jobs", [this](const RecordedRequest&, FakeReply& reply) {
      // The count tells the list's first load (1) from the reload that follows a launch (2).
      ++listed;
      reply.json(
          {{"jobs", posted.empty() ? json::array() : json::array({created(posted.back()["request_id"])})}});
    });
    service.onPost("/api/v1/me/job-templates", [this](const RecordedRequest& request, FakeReply& reply) {
      json body = json::parse(request.body);
      templatesSent.push_back("POST");
      body["template_id"] = "tpl_new";
      reply.json(body, 201);
      // The reply is filled in before it is held, so `held` delays the answer without changing it:
      // the test later receives the same 201 body with "tpl_new".
      if (slow) held.hold(reply);
    });
    service.onPut("/api/v1/me/job-templates/:id", [this](const RecordedRequest& request, FakeReply& reply) {
      json body = json::parse(request.body);
      // The id comes from the path, so an entry such as "PUT tpl_new" proves both the method and
      // the template that was addressed.
      templatesSent.push_back("PUT " + request.params.at("id"));
      body["template_id"] = request.params.at("id");
      reply.json(body);
    });
  }

  // The service's answer names the request it made the job of.
  static json created(const json& requestId) {
    return {{"job_id", "job_new"},
            {"request_id", requestId},
            {"objective", "Book a table for 4"},
            {"status", "pending"},
            {"total_targets", 1}};
  }
  // The notifier and the state are read from the container on each call, and the state is returned
  // by value, so an expectation sees the state at that moment and not one kept from before a
  // launch.
  CreateJobNotifier& wizard() { return wired.container.read(createJobProvider.notifier()); }
  CreateJobState state() { return wired.container.read(createJobProvider); }

  // Watched as the screen watches it: the notifier stays while the test runs.
  engine::Subscription watching = wired.container.listen(
      createJobProvider, [](const std::optional<CreateJobState>&, const CreateJobState&) {});
  std::vector<json> posted;
  std::vector<std::string> templatesSent;
  int listed = 0;
  bool refuse = false;
  bool slow = false;  // the template's creation waits in `held` for the test
  testing::HeldReply held;
};

TEST_F(CreateJobNotifierTest, ALaunchedDraftBecomesAJobInTheList) {
  JobsListNotifier& jobs = wired.container.read(jobsListProvider.notifier());
  jobs.attach(JobFilter{});
  // The first load is awaited before the launch, so the second count at the end belongs to what
  // the launch set off.
  ASSERT_TRUE(runMainLoopUntil([&] { return listed == 1; }));
  // The journal has to be read before a launch: until then the submission is still loading what
  // may be pending.
  runUntilDone(wizard().loadPending());
  EXPECT_FALSE(state().submission.blocked());

  const std::optional<CreatedJob> made = runUntilDone(wizard().launch(tableForFour(), "Sam", answer(true)));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->jobId, "job_new");
  ASSERT_EQ(posted.size(), 1u);
  // The id sent is still the notifier's own after success, so a launch does not move on to a new
  // draft by itself.
  EXPECT_EQ(posted[0]["request_id"], wizard().requestId());
  EXPECT_EQ(posted[0]["mission"]["objective"], "Book a table for 4");
  EXPECT_FALSE(state().submission.submitting);
  // The row is in the list at once, and the list loads again.
  const JobsListEntry all = wired.container.read(jobsListProvider)[JobFilter{}];
  ASSERT_TRUE(all.jobs);
  ASSERT_EQ(all.jobs->size(), 1u);
  EXPECT_EQ(all.jobs->front().jobId, "job_new");
  EXPECT_TRUE(runMainLoopUntil([&] { return listed == 2; }));
}

TEST_F(CreateJobNotifierTest, EveryBlankDraftHasARequestIdOfItsOwn) {
  runUntilDone(wizard().loadPending());
  // Kept as a copy, since begin() replaces the id it is compared with.
  const std::string first = wizard().requestId();
  const std::uint64_t revision = state().submissionRevision;
  wizard().begin();
  EXPECT_NE(wizard().requestId(), first);
  EXPECT_TRUE(state().submission.loadingPending) << "the new draft's journal is not read yet";
  EXPECT_GT(state().submissionRevision, revision);
}

TEST_F(CreateJobNotifierTest, AFailedLaunchIsThrownAndLeavesNothingRunning) {
  refuse = true;
  runUntilDone(wizard().loadPending());
  // The draft goes out without a caller's name here. The kind of exception is left open; what
  // counts is that the failure reaches the caller.
  EXPECT_ANY_THROW(runUntilDone(wizard().launch(tableForFour(), std::nullopt, answer(true))));
  EXPECT_FALSE(state().submission.submitting);
  // One post means the 500 was not retried behind the caller's back.
  EXPECT_EQ(posted.size(), 1u);
}

TEST_F(CreateJobNotifierTest, TheTemplateSaveCreatesOrUpdatesOneAtATime) {
  JobTemplate made;
  made.name = "Table for four";
  // Holding the creation's answer keeps the first save running for as long as the test needs to
  // try a second one.
  slow = true;
  std::optional<JobTemplate> first;
  engine::AliveToken screen;
  // The lambda captures nothing and takes all it uses as parameters: the closure is a temporary
  // that is gone after this statement, while parameters live in the coroutine's frame. `made` is
  // passed by value, so the test can use it again; `first` is a reference and is declared before
  // `screen`, so it outlives the token.
  engine::spawn(
      [](CreateJobNotifier& on, JobTemplate made, std::optional<JobTemplate>& kept) -> engine::Task<void> {
        engine::Task<std::optional<JobTemplate>> saving = on.saveTemplate(std::move(made), false);
        kept = co_await std::move(saving);
      }(wizard(), made, first),
      screen, "first save");
  ASSERT_TRUE(runMainLoopUntil([&] { return state().savingTemplate; }));
  // A second save while one runs sends nothing.
  EXPECT_FALSE(runUntilDone(wizard().saveTemplate(made, true)));
  // The request must have reached the service before held.answer() has a reply to release.
  ASSERT_TRUE(runMainLoopUntil([&] { return held.arrived(); }));
  EXPECT_TRUE(state().savingTemplate);
  held.answer();
  ASSERT_TRUE(runMainLoopUntil([&] { return first.has_value(); }));
  EXPECT_EQ(first->templateId, "tpl_new");
  EXPECT_FALSE(state().savingTemplate);

  // With an id and the update flag the same call becomes a PUT. The exact list below also shows
  // that the rejected second save sent nothing, as it would have added a third entry.
  made.templateId = "tpl_new";
  const std::optional<JobTemplate> updated = runUntilDone(wizard().saveTemplate(made, true));
  ASSERT_TRUE(updated);
  EXPECT_EQ(templatesSent, (std::vector<std::string>{"POST", "PUT tpl_new"}));
}

TEST_F(CreateJobNotifierTest, TheEstimateQuotesTheDraftsRequest) {
  const std::optional<CallQuoteTarget> target = wizard().quoteTarget(tableForFour(), "Sam");
  ASSERT_TRUE(target);
  EXPECT_TRUE(wizard().quoteLoader());
}

TEST(PendingJobOverview, OnlyTheTextsARequestHolds) {
  using Recipient = PendingJobOverview::Recipient;
  struct Row {
    const char* name;
    json body;
    PendingJobOverview shown;
  };
  // In the second row the first target has a number for a name and an empty phone, so it vanishes
  // entirely; "+1415" is no object and is skipped; Ana stays without a phone. In the third row the
  // braces make `targets` an object with the key "phone", not an array, so it yields no recipient.
  const Row rows[] = {
      {"objective and recipients",
       {{"mission", {{"objective", "Book a table"}}},
        {"targets", {{{"name", "Trattoria"}, {"phone", "+14155550100"}}, {{"phone", "+14155550101"}}}}},
       {.objective = "Book a table",
        .recipients = {Recipient{"Trattoria", "+14155550100"}, Recipient{std::nullopt, "+14155550101"}}}},
      {"empty texts and other types are left out",
       {{"mission", {{"objective", ""}}},
        {"targets", {{{"name", 7}, {"phone", ""}}, "+1415", {{"name", "Ana"}}}}},
       {.recipients = {Recipient{"Ana", std::nullopt}}}},
      {"no mission, targets of another type", {{"mission", "Book"}, {"targets", {{"phone", "+1"}}}}, {}},
  };
  for (const Row& row : rows) {
    // The rows are const, so each body is copied before the request id is added; the same id is
    // then passed to create().
    json body = row.body;
    body["request_id"] = "0190a0b2-7c3d-7e4f-9a5b-6c7d8e9f0a1c";
    const PendingJobSubmission pending =
        PendingJobSubmission::create(body, body["request_id"].get<std::string>(), "user_1", 1);
    EXPECT_EQ(pendingJobOverview(pending), row.shown) << row.name;
    // empty() has to agree with the two fields: it is true for the third row and false for the
    // second, where one recipient alone is enough to show.
    EXPECT_EQ(pendingJobOverview(pending).empty(), !row.shown.objective && row.shown.recipients.empty())
        << row.name;
  }
}

}  // namespace
}  // namespace velmora::jobs
