// The aggregated results of a call task: outcomes, failure reasons and collected values counted over the
// recipients, the service's own totals standing for the whole task where it keeps them, and the cache that
// computes them again only when the task changed.

#include "clientcore/features/jobs/state/job_results.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/features/jobs/state/job_wording.h"

namespace velmora::jobs {
namespace {

using nlohmann::json;
using Count = JobResultsOverview::Count;

// Every test words its expectations through these English texts. The static pointer owns them, so
// the returned reference stays valid for the whole run and the lookup happens once, on the first
// call.
const AppLocalizations& t() {
  static const std::unique_ptr<AppLocalizations> en =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return *en;
}

// One recipient as JSON. A null `collected` means none was given, so a test can pass an outcome
// alone, collected data alone, both or neither.
json target(const std::string& id, const std::string& status, const std::string& outcome = "",
            json collected = json()) {
  json one{{"target_id", id}, {"phone", "+14155550100"}, {"status", status}};
  // The "result" key appears only when there is something to put in it: target("d", "failed") has
  // no such key at all, not an empty object.
  if (!outcome.empty() || !collected.is_null()) {
    one["result"] = json::object();
    if (!outcome.empty()) one["result"]["outcome"] = outcome;
    if (!collected.is_null()) one["result"]["collected_data"] = collected;
  }
  return one;
}

// Builds a task from the recipients plus whatever top-level fields a test needs to add or change.
JobResponse jobOf(json targets, json extra = json::object()) {
  json body{{"job_id", "J-1"},
            {"status", "in_progress"},
            {"targets", std::move(targets)},
            {"created_at", 1700000000},
            {"updated_at", 1700000000}};
  // Merged last, so `extra` wins over the defaults: {"status", "failed"} replaces "in_progress".
  // Without a nested merge, a key given here replaces the whole earlier value.
  body.update(extra);
  return JobResponse::fromJson(engine::JsonReader(body));
}

TEST(JobResults, CountsOverTheRecipients) {
  // Four of the five recipients are completed or failed, so finished is 4. The pending one counts
  // only towards the total.
  const JobResponse job = jobOf(json::array({target("a", "completed", "booked", {{"confirmed", true}}),
                                             target("b", "completed", "booked", {{"confirmed", true}}),
                                             target("c", "completed", "voicemail", {{"confirmed", false}}),
                                             target("d", "failed"), target("e", "pending")}));
  const JobResultsOverview overview = aggregateJobResults(t(), job, "en");
  EXPECT_EQ(overview.total, 5);
  EXPECT_EQ(overview.finished, 4);
  EXPECT_TRUE(overview.started());
  const std::vector<Count> outcomes{{humanizeJobOutcome(t(), "booked"), 2},
                                    {humanizeJobOutcome(t(), "voicemail"), 1}};
  EXPECT_EQ(overview.outcomes, outcomes) << "most frequent first";
  EXPECT_TRUE(overview.failures.empty()) << "a failure without attempts says nothing of why calls failed";
  ASSERT_EQ(overview.collected.size(), 1u);
  EXPECT_EQ(overview.collected[0].label, humanizeJobToken("confirmed"));
  // "confirmed" was collected as true twice and false once, which makes two distinct values under
  // one label, with the count of 2 in front.
  EXPECT_EQ(overview.collected[0].values.size(), 2u);
  EXPECT_EQ(overview.collected[0].values[0].count, 2);
}

TEST(JobResults, TheServicesTotalsStandForTheWholeTask) {
  // The single listed recipient would give 1 of 1 if counted, so the expected numbers can come
  // only from the totals: finished is 120 completed plus 30 failed, 150.
  const JobResponse job = jobOf(json::array({target("a", "completed", "booked")}),
                                {{"aggregate_results",
                                  {{"total_targets", 400},
                                   {"completed", 120},
                                   {"failed", 30},
                                   {"outcomes", {{"booked", 90}, {"voicemail", 30}}}}}});
  const JobResultsOverview overview = aggregateJobResults(t(), job, "en");
  EXPECT_EQ(overview.total, 400);
  EXPECT_EQ(overview.finished, 150);
  ASSERT_EQ(overview.outcomes.size(), 2u);
  EXPECT_EQ(overview.outcomes[0].count, 90);
  EXPECT_EQ(overview.outcomes[1].count, 30);
}

// A failed recipient with one attempt per disposition, numbered from 1 in the order given. That
// order matters to tests that ask for the latest attempt or break ties.
json failedWith(const std::string& id, const std::vector<std::string>& dispositions) {
  json one = target(id, "failed");
  // Set before the loop so that an empty list still leaves an empty array under "attempts", the
  // case of a recipient who was never called.
  one["attempts"] = json::array();
  for (std::size_t i = 0; i < dispositions.size(); ++i)
    one["attempts"].push_back(
        {{"attempt_number", i + 1}, {"started_at", 1700000000}, {"disposition", dispositions[i]}});
  return one;
}

// Why calls failed counts every attempt of the failed recipients by its disposition, not one reason per
// recipient, and keeps the three most frequent with their share of all counted attempts.
TEST(JobResults, WhyCallsFailedCountsTheFailedRecipientsAttempts) {
  // "busy" counts twice though both attempts belong to one recipient. Recipient c adds nothing, so
  // the attempts come to 2 + 1 = 3.
  const JobResponse twoThirds =
      jobOf(json::array({failedWith("a", {"busy", "busy"}), failedWith("b", {"no_answer"}),
                         failedWith("c", {}), target("d", "completed")}));
  const JobResultsOverview overview = aggregateJobResults(t(), twoThirds, "en");
  const std::vector<Count> failures{{humanizeJobDisposition(t(), "busy"), 2},
                                    {humanizeJobDisposition(t(), "no_answer"), 1}};
  EXPECT_EQ(overview.failures, failures);
  EXPECT_EQ(overview.failedAttempts, 3);
  // 2 of 3 is 66.7 and rounds to 67, while 1 of 3 is 33.3 and rounds to 33. A whole of 0 yields 0
  // in place of a division by zero.
  EXPECT_EQ(percentOf(2, 3), 67);
  EXPECT_EQ(percentOf(1, 3), 33);
  EXPECT_EQ(percentOf(1, 8), 13) << "halves round up";
  EXPECT_EQ(percentOf(1, 0), 0);

  // voicemail and no_answer occur twice each, and busy, failed and rejected once each. Voicemail
  // leads because it was met before no_answer, and busy takes the last place because it was met
  // before the other two singles.
  const JobResultsOverview five =
      aggregateJobResults(t(),
                          jobOf(json::array({failedWith("a", {"busy", "voicemail", "no_answer", "voicemail"}),
                                             failedWith("b", {"failed", "rejected", "no_answer"})})),
                          "en");
  ASSERT_EQ(five.failures.size(), 3u) << "the three most frequent of five";
  EXPECT_EQ(five.failures[0].label, humanizeJobDisposition(t(), "voicemail"));
  EXPECT_EQ(five.failures[1].label, humanizeJobDisposition(t(), "no_answer"));
  EXPECT_EQ(five.failures[2].label, humanizeJobDisposition(t(), "busy")) << "ties keep the order first met";
  // The whole includes attempts whose disposition was cut from the list: the three shown make up
  // only 5 of the 7.
  EXPECT_EQ(five.failedAttempts, 7);
}

// Why a failed single call failed: a failure code's message first, then the latest disposition, then the
// result's outcome, from the first failed recipient that says anything.
TEST(JobResults, WhyASingleCallFailed) {
  // Carries both a failure code and the disposition "busy", so the first case passes only if the
  // code takes precedence.
  json coded = failedWith("a", {"busy"});
  coded["attempts"][0]["failure_code"] = "insufficient_credits";
  // Its one attempt has no disposition, which leaves the outcome as the only thing to report.
  json voicemail = target("a", "failed", "voicemail");
  voicemail["attempts"] = json::array({{{"attempt_number", 1}, {"started_at", 1700000000}}});
  json silent = failedWith("a", {});
  // In the last case the silent recipient is passed over and the completed one is ignored although
  // it has an outcome, so the reason comes from the third.
  const struct Case {
    const char* name;
    json targets;
    std::optional<std::string> reason;
  } cases[] = {
      {"a known failure code", json::array({coded}), t().jobRefusalInsufficientCredits()},
      {"the latest disposition", json::array({failedWith("a", {"no_answer", "busy"})}),
       humanizeJobDisposition(t(), "busy")},
      {"the result's outcome", json::array({voicemail}), "Went to voicemail"},
      {"nothing at all", json::array({silent}), std::nullopt},
      {"the first failed recipient that says",
       json::array({silent, target("b", "completed", "booked"), target("c", "failed", "callback_requested")}),
       "Callback requested"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(jobSingleFailureReason(t(), jobOf(c.targets, {{"status", "failed"}})), c.reason) << c.name;
}

// The finished count alone can't tell a cached answer from a fresh one, so each step also checks
// computations(), which goes up by one per real aggregation.
TEST(JobResults, TheCacheComputesAgainOnlyWhenTheTaskChanged) {
  JobResultsCache cache;
  const JobResponse first = jobOf(json::array({target("a", "completed", "booked"), target("b", "pending")}));
  EXPECT_EQ(cache.get(t(), first, "en").finished, 1);
  EXPECT_EQ(cache.get(t(), first, "en").finished, 1);
  EXPECT_EQ(cache.computations(), 1) << "a rebuild of the same task reuses it";
  struct Row {
    const char* what;
    JobResponse job;
    const char* locale;
    std::int64_t finished;
  };
  // The order matters, as each row is compared with the request just before it. The first row
  // keeps the task's status and updated_at, so a changed recipient must be enough to compute
  // again. The later rows all expect 2 finished, so there the counter shows the difference.
  const Row rows[] = {
      {"a recipient finished",
       jobOf(json::array({target("a", "completed", "booked"), target("b", "failed")})), "en", 2},
      {"the language changed",
       jobOf(json::array({target("a", "completed", "booked"), target("b", "failed")})), "de", 2},
      {"the status changed",
       jobOf(json::array({target("a", "completed", "booked"), target("b", "failed")}),
             {{"status", "completed"}}),
       "de", 2},
      {"updated later",
       jobOf(json::array({target("a", "completed"), target("b", "failed")}),
             {{"status", "completed"}, {"updated_at", 1700000100}}),
       "de", 2},
  };
  // One computation has happened so far. Each of the four rows must add exactly one, which ends at
  // 5.
  std::int64_t expected = 1;
  for (const Row& row : rows) {
    EXPECT_EQ(cache.get(t(), row.job, row.locale).finished, row.finished) << row.what;
    EXPECT_EQ(cache.computations(), ++expected) << row.what;
  }
  // In the last row recipient a no longer has an outcome, so a "booked" left here would come from
  // the previous row's result. This repeated request must also leave the counter where it was.
  EXPECT_TRUE(cache.get(t(), rows[3].job, "de").outcomes.empty()) << "computed from the new task";
  EXPECT_EQ(cache.computations(), expected);
}

}  // namespace
}  // namespace velmora::jobs
