// The jobs lists against the fake service: a page with a live status event (and events about jobs no list
// holds), freshness on a fake clock, the journal that keeps a local change through a load under way, the
// latest of two reloads, failures over loaded rows, unreadable rows, and jobs moving between filters.

#include "clientcore/features/jobs/state/jobs_list_notifier.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/events/job_events.h"
#include "clientcore/core/providers/change_marker_live_events.h"
#include "clientcore/features/jobs/state/job_detail_notifier.h"
#include "engine/async/fake_clock.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/fake_service/held_reply.h"
#include "tests/support/fake_time.h"
#include "tests/support/run_until_done.h"

namespace velmora::jobs {
namespace {

using nlohmann::json;
using std::chrono::seconds;
using testing::ApiClientTest;
using testing::drainMainLoop;
using testing::FakeReply;
using testing::FakeStream;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

// Builds a row as the service sends it. A larger `created` means a newer job. The counts are
// always included, which matters because rows without them are treated as incomplete and loaded
// again on attach.
json row(const std::string& id, const std::string& status, std::int64_t created, int total = 3,
         int done = 0) {
  return {{"job_id", id},          {"status", status},       {"objective", "Call " + id},
          {"created_at", created}, {"total_targets", total}, {"finished_targets", done}};
}

// Signs in and answers the list request from `rows`. The handler reads the fields at the time of
// each request, so a test changes what the service does next by setting a field between two loads.
class JobsListTest : public ApiClientTest {
 protected:
  JobsListTest() {
    signIn();
    // Newest first, as the service pages them.
    rows = {row("j3", "in_progress", 3000), row("j2", "queued", 2000), row("j1", "completed", 1000)};
    // Counts the request before deciding on its answer, so `requests` includes failed loads as
    // well.
    service.onGet("/api/v1/me/jobs", [this](const RecordedRequest& request, FakeReply& reply) {
      ++requests;
      std::string status;
      // Without a status in the query the string stays empty and every row matches, as for the
      // unfiltered list.
      for (const auto& [name, value] : request.query) {
        if (name == "status") status = value;
      }
      // Clears itself, so exactly one request fails: the next to arrive, whichever filter it is
      // for.
      if (failNext) {
        failNext = false;
        reply.json({{"error", "down"}}, 500);
        return;
      }
      // The page is put together when the request arrives. A reply that is delayed or held
      // therefore still carries the rows of that moment, even if the test changes `rows` before it
      // is delivered.
      json page = json::array();
      for (const json& one : rows) {
        if (status.empty() || one.value("status", "") == status) page.push_back(one);
      }
      reply.json({{"jobs", page}});
      if (delay) reply.delay(*delay);
      if (holding) held.hold(reply);
    });
  }

  JobsListNotifier& jobs() { return wired.container.read(jobsListProvider.notifier()); }
  // Returns a copy of the entry as it is now. Call it again after a change, since an earlier copy
  // doesn't follow the state. std::nullopt selects the list without a filter.
  JobsListEntry entry(const JobFilter& filter = std::nullopt) {
    return wired.container.read(jobsListProvider)[filter];
  }
  // Gives an empty vector both for a list that never loaded and for one that loaded no rows. Tests
  // that need the difference look at entry().jobs.
  std::vector<std::string> ids(const JobFilter& filter = std::nullopt) {
    std::vector<std::string> out;
    // The reference is bound to a member of the returned copy, which keeps that whole copy alive
    // until the loop is done.
    if (const auto& list = entry(filter).jobs) {
      for (const JobSummary& one : *list) out.push_back(one.jobId);
    }
    return out;
  }
  // Needs rows and no load under way, so it can't succeed after a failed first load; use idle()
  // there. A failed ASSERT leaves only this helper, and the calling test carries on.
  void loaded(const JobFilter& filter = std::nullopt) {
    ASSERT_TRUE(runMainLoopUntil([&] { return entry(filter).jobs && !entry(filter).isLoading; }));
  }
  void idle(const JobFilter& filter = std::nullopt) {
    ASSERT_TRUE(runMainLoopUntil([&] { return !entry(filter).isLoading; }));
  }
  // Takes the route of a live event, through the parsed event and the event bus. Tests that call
  // applyJobStatusEvent directly skip both.
  void event(const json& payload) {
    live::jobEvents.publish(wired.container, live::JobStatusChanged::fromJson(payload));
  }

  // Moves the thirty-second freshness limit and the two-second refresh wait only when a test
  // advances it.
  velmora::testing::FakeTime clock;
  std::vector<json> rows;
  int requests = 0;
  bool failNext = false;
  std::optional<std::chrono::milliseconds> delay;
  bool holding = false;  // lists wait in `held` for the test
  testing::HeldReply held;
};

TEST_F(JobsListTest, APageThenLiveStatusEventsMoveRowsBetweenLists) {
  // Connects published events to the lists, and is held in a variable for the length of the test.
  engine::Subscription dispatch = applyJobStatusEventsToJobsList(wired.container);
  jobs().attach(std::nullopt);
  jobs().attach("in_progress");
  loaded();
  loaded("in_progress");
  EXPECT_EQ(ids(), (std::vector<std::string>{"j3", "j2", "j1"}));
  EXPECT_EQ(ids("in_progress"), (std::vector<std::string>{"j3"}));
  // One request for each attached filter.
  ASSERT_EQ(sentUrls().size(), 2u);
  EXPECT_NE(sentUrls()[0].find("limit=50"), std::string::npos);

  // This event has no creation time, and the in_progress list doesn't hold j2 yet. The row known
  // from the unfiltered list supplies 2000, which places j2 after j3 with its 3000.
  event({{"job_id", "j2"}, {"status", "in_progress"}, {"total_targets", 3}, {"finished_targets", 1}});
  EXPECT_EQ(ids("in_progress"), (std::vector<std::string>{"j3", "j2"})) << "by creation time";
  EXPECT_EQ(entry().jobs->at(1).status, "in_progress");
  EXPECT_EQ(entry().jobs->at(1).finishedTargets, 1);

  // The new status no longer matches the filter, so the row leaves this list.
  event({{"job_id", "j3"}, {"status", "completed"}, {"total_targets", 3}, {"finished_targets", 3}});
  EXPECT_EQ(ids("in_progress"), (std::vector<std::string>{"j2"}));

  // A job no list holds, with the fields of a row: it enters the lists it matches.
  event({{"job_id", "j4"}, {"status", "in_progress"}, {"total_targets", 2}, {"created_at", 4000}});
  EXPECT_EQ(ids().front(), "j4");
  EXPECT_EQ(ids("in_progress").front(), "j4");

  // Without them: one refresh of the attached lists 2 s after the last such event.
  const int before = requests;
  event({{"job_id", "j5"}, {"status", "queued"}});
  clock.advance(seconds(1));
  event({{"job_id", "j6"}, {"status", "queued"}});
  clock.advance(seconds(1));
  drainMainLoop();
  EXPECT_EQ(requests, before);
  clock.advance(seconds(1));
  ASSERT_TRUE(runMainLoopUntil([&] { return requests == before + 2; }));

  // Malformed ids are skipped (a number never gets past the stream's reader; the notifier ignores it too).
  idle();
  // Taken once the refresh has settled, so that its result can't be mistaken for an effect of the
  // malformed events.
  const std::vector<std::string> shown = ids();
  jobs().applyJobStatusEvent({{"job_id", 17}, {"status", "failed"}, {"total_targets", 1}});
  event({{"status", "failed"}, {"total_targets", 1}});
  event({{"job_id", ""}, {"status", "failed"}, {"total_targets", 1}});
  EXPECT_EQ(ids(), shown);
}

// With no list loaded there is nothing to update, and the event isn't kept for later either: j9
// doesn't turn up in the page that loads afterwards.
TEST_F(JobsListTest, EventsBeforeAnyListLoadedAreIgnored) {
  event({{"job_id", "j9"}, {"status", "queued"}, {"total_targets", 1}});
  jobs().applyJobStatusEvent({{"job_id", "j9"}, {"status", "queued"}, {"total_targets", 1}});
  jobs().attach(std::nullopt);
  loaded();
  EXPECT_EQ(ids(), (std::vector<std::string>{"j3", "j2", "j1"}));
}

TEST_F(JobsListTest, AFreshListIsNotLoadedAgainWithinThirtySeconds) {
  jobs().attach(std::nullopt);
  loaded();
  jobs().detach(std::nullopt);
  clock.advance(seconds(10));
  jobs().attach(std::nullopt);
  drainMainLoop();
  EXPECT_EQ(requests, 1);
  jobs().detach(std::nullopt);
  // Freshness counts from the load, not from the last attach: 10 s and 21 s make 31 s, just past
  // the limit, although the list was attached 21 s ago.
  clock.advance(seconds(21));
  jobs().attach(std::nullopt);
  loaded();
  EXPECT_EQ(requests, 2);

  // An event without counts: the next attach loads even a fresh list.
  jobs().applyJobStatusEvent({{"job_id", "j1"}, {"status", "completed"}});
  // Freshness is checked on attach, so the view has to leave and come back for the mark to take
  // effect. The clock stands still here, so age can't be the cause of the third load.
  jobs().detach(std::nullopt);
  jobs().attach(std::nullopt);
  loaded();
  EXPECT_EQ(requests, 3);
}

TEST_F(JobsListTest, RowsBuiltFromFullJobsAreReloadedOnEveryAttach) {
  // The row has a list of targets but no total_targets, so its counts are worked out from the
  // targets and countsReported is false. Such a row makes the list load again at once, without the
  // clock moving.
  rows = {{{"job_id", "j1"}, {"targets", {{{"status", "completed"}}}}}};
  jobs().attach(std::nullopt);
  loaded();
  EXPECT_FALSE(entry().jobs->at(0).countsReported);
  jobs().detach(std::nullopt);
  jobs().attach(std::nullopt);
  loaded();
  EXPECT_EQ(requests, 2);
}

TEST_F(JobsListTest, ALocalChangeDuringALoadSurvivesItsResult) {
  jobs().attach(std::nullopt);
  loaded();
  // Keeps the reload under way long enough for the two local changes below to fall inside it.
  delay = std::chrono::milliseconds(50);
  jobs().reload(std::nullopt);
  // The reload marks the entry as loading before it returns. Without that, idle() further down
  // could return before the result arrived.
  ASSERT_TRUE(entry().isLoading);
  jobs().remove("j1");
  // Copied from j3, the newest row, and dated 100 s later, so j7 belongs at the front. The
  // service's answer still has j1 and knows nothing of j7, so both changes must be applied again
  // on top of it.
  JobSummary created = entry().jobs->at(0);
  created.jobId = "j7";
  created.createdAt = created.createdAt + seconds(100);
  jobs().upsert(created);
  idle();
  EXPECT_EQ(ids(), (std::vector<std::string>{"j7", "j3", "j2"}));
}

TEST_F(JobsListTest, OnlyTheLatestOfTwoReloadsLands) {
  jobs().attach(std::nullopt);
  loaded();
  holding = true;
  jobs().reload(std::nullopt);
  // The first request must have reached the service before `rows` and `holding` change. Otherwise
  // it would be answered with the new rows too, and the two answers couldn't be told apart.
  ASSERT_TRUE(runMainLoopUntil([&] { return held.arrived(); }));
  rows = {row("j8", "queued", 8000)};
  holding = false;
  jobs().reload(std::nullopt);
  idle();
  EXPECT_EQ(ids(), (std::vector<std::string>{"j8"}));
  held.answer();  // the first reload's answer comes last
  // Gives the late answer time to arrive. Checking straight away would pass even if it went on to
  // overwrite the list.
  testing::runUntilQuiet();
  drainMainLoop();
  EXPECT_EQ(ids(), (std::vector<std::string>{"j8"}));
}

// A background refresh that fails keeps quiet, while a reload that was asked for reports its
// error. Neither takes away the rows already shown.
TEST_F(JobsListTest, FailuresOverLoadedRows) {
  jobs().attach(std::nullopt);
  loaded();
  failNext = true;
  runUntilDone(jobs().refresh());
  EXPECT_FALSE(entry().error) << "a background failure shows nothing new";
  EXPECT_EQ(ids().size(), 3u);

  failNext = true;
  jobs().reload(std::nullopt);
  idle();
  ASSERT_TRUE(entry().error);
  const auto value = entry().asAsyncValue();
  EXPECT_TRUE(value.hasError());
  ASSERT_NE(value.valueOrNull(), nullptr);
  EXPECT_EQ(value.valueOrNull()->size(), 3u) << "the rows stay as previous data";
}

// With no earlier rows, `jobs` stays unset instead of becoming an empty list, so a failure can't
// look like having no jobs. It waits with idle(), because loaded() would never be satisfied.
TEST_F(JobsListTest, AFailedFirstLoadShowsItsError) {
  failNext = true;
  jobs().attach("failed");
  idle("failed");
  EXPECT_TRUE(entry("failed").error);
  EXPECT_FALSE(entry("failed").jobs);
}

TEST_F(JobsListTest, UnreadableRowsAreDroppedAndLogged) {
  // The second row has no id and the third has a target that is text instead of an object. One bad
  // row must not cost the rest of the page.
  rows = {row("j1", "queued", 1000), json{{"status", "queued"}, {"total_targets", 1}},
          json{{"job_id", "j2"}, {"targets", {"not a target"}}}, row("j3", "queued", 900)};
  jobs().attach(std::nullopt);
  loaded();
  EXPECT_EQ(ids(), (std::vector<std::string>{"j1", "j3"}));
  EXPECT_TRUE(logged("Unreadable items skipped"));
}

TEST_F(JobsListTest, UpsertMovesAJobBetweenFiltersAndKeepsAFullPage) {
  jobs().attach(std::nullopt);
  jobs().attach("in_progress");
  jobs().attach("completed");
  loaded();
  loaded("in_progress");
  loaded("completed");
  // An upsert goes through every loaded list: j3 leaves in_progress, enters completed ahead of j1
  // by creation time (3000 against 1000) and is updated in place in the unfiltered list.
  JobSummary j3 = entry("in_progress").jobs->at(0);
  j3.status = "completed";
  jobs().upsert(j3);
  EXPECT_TRUE(ids("in_progress").empty());
  EXPECT_EQ(ids("completed"), (std::vector<std::string>{"j3", "j1"}));
  EXPECT_EQ(entry().jobs->at(0).status, "completed");

  rows.clear();
  // Fills a page to the limit of 50, with creation times from 10000 down to 9951.
  for (int i = 0; i < 50; ++i) rows.push_back(row("p" + std::to_string(i), "queued", 10000 - i));
  jobs().reload("queued");
  jobs().attach("queued");
  loaded("queued");
  // One second older than the last row, so it belongs beyond the full page and isn't added. A
  // newer job does enter, at the front, and the list grows to 51 rows without dropping its last
  // one.
  JobSummary older = entry("queued").jobs->back();
  older.jobId = "old";
  older.createdAt = older.createdAt - seconds(1);
  jobs().upsert(older);
  EXPECT_EQ(entry("queued").jobs->size(), 50u) << "older than every row of a full page";
  JobSummary newer = older;
  newer.jobId = "new";
  newer.createdAt = entry("queued").jobs->front().createdAt + seconds(1);
  jobs().upsert(newer);
  EXPECT_EQ(entry("queued").jobs->size(), 51u);
  EXPECT_EQ(ids("queued").front(), "new");
}

// Attachments are counted for each filter: after two attaches and one detach the filter is still
// attached, and a refresh loads it with a single request.
TEST_F(JobsListTest, TwoViewsOfOneFilterLoadItOnceOnRefresh) {
  jobs().attach(std::nullopt);
  jobs().attach(std::nullopt);
  loaded();
  jobs().detach(std::nullopt);
  EXPECT_EQ(jobs().attachedCount(std::nullopt), 1u);
  const int before = requests;
  runUntilDone(jobs().refresh());
  EXPECT_EQ(requests, before + 1);
}

TEST_F(JobsListTest, AFloodOfNewJobsKeepsTheNewestRows) {
  engine::Subscription dispatch = applyJobStatusEventsToJobsList(wired.container);
  jobs().attach(std::nullopt);
  loaded();
  // Each job is newer than the one before, so every event puts a row at the front and the oldest
  // fall off the end once the list is full.
  for (int i = 0; i < 1000; ++i) {
    event({{"job_id", "n" + std::to_string(i)},
           {"status", "in_progress"},
           {"total_targets", 1},
           {"created_at", 5000 + i}});
  }
  // This local hides the fixture's member of the same name, which isn't used here.
  const std::vector<std::string> held = ids();
  ASSERT_EQ(held.size(), JobsListNotifier::kMaxRows);
  EXPECT_EQ(held.front(), "n999");
  // The rows kept run from n999 back through kMaxRows jobs. With a limit of 200, for example, the
  // last would be n800.
  EXPECT_EQ(held.back(), "n" + std::to_string(1000 - JobsListNotifier::kMaxRows));
}

TEST_F(JobsListTest, ABurstOfStatusEventsForTheOpenJobCostsItsDetailTwoReloads) {
  // While `holding`, the job's answers wait (their bodies kept open) until the test lets them go.
  bool holding = false;
  int loads = 0;
  std::vector<std::shared_ptr<FakeStream>> held;
  const json job = {{"job_id", "J-1"}, {"status", "completed"}};
  service.onGet("/api/v1/me/jobs/:id", [&](const RecordedRequest&, FakeReply& reply) {
    ++loads;
    if (!holding) {
      reply.json(job);
      return;
    }
    // Leaves the body open, so the detail stays in the middle of this load while more events
    // arrive.
    held.push_back(reply.stream("application/json"));
  });
  const std::vector<engine::Subscription> markers = markChangesOfLiveEvents(wired.container);
  // Watched as the page watches it.
  const engine::Subscription page =
      wired.container.listen(jobDetailProvider("J-1"), [](const auto&, const auto&) {});
  const auto detail = [&]() -> JobDetailNotifier& {
    return wired.container.read(jobDetailProvider("J-1").notifier());
  };
  detail().start();
  // The opening load has to finish before the burst, so that it counts as the first of the three.
  ASSERT_TRUE(runMainLoopUntil([&] { return loads == 1 && detail().state().job; }));
  holding = true;
  // 200 events, each in a turn of its own as a stream brings them.
  for (int i = 0; i < 200; ++i) {
    event({{"job_id", "J-1"}, {"status", "in_progress"}});
    drainMainLoop();
  }
  ASSERT_TRUE(runMainLoopUntil([&] { return !held.empty(); }));
  // Must come before the answers are released, or the load that follows them would be held as well
  // and the detail would never settle.
  holding = false;
  for (const std::shared_ptr<FakeStream>& answer : held) {
    answer->push(job.dump());
    answer->end();
  }
  ASSERT_TRUE(runMainLoopUntil([&] { return loads >= 3 && !detail().state().isRefreshing; }));
  // The condition is never true, so this simply runs the loop for 200 ms to let a surplus reload
  // show itself. Its result is ignored on purpose.
  runMainLoopUntil([] { return false; }, std::chrono::milliseconds(200));
  // The opening load makes one, the reload held during the burst two, and a single one for
  // everything that came meanwhile three. Reloading for each event would give 201.
  EXPECT_EQ(loads, 3) << "one reload while the burst came and one after it";
}

}  // namespace
}  // namespace velmora::jobs
