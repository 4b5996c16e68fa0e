// The job records as the service sends them: the reading rules (spellings, defaults, the lenient members,
// failures that name their path), the status predicates as a table, the request bodies' exact JSON, and the
// summaries' lenient reading and live-event merges.

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "clientcore/core/models/jobs/job_response.h"
#include "clientcore/features/jobs/blocked_numbers/records/dnc_entry.h"
#include "clientcore/features/jobs/records/job_requests.h"
#include "clientcore/features/jobs/records/job_summary.h"
#include "clientcore/features/jobs/state/job_detail_notifier.h"

namespace velmora::jobs {
namespace {

using nlohmann::json;
using std::chrono::seconds;

// Feeds literal JSON to the job records and compares the fields read, or builds requests and
// compares the JSON they write; no client or service takes part. A full job is read strictly in
// most places and throws with the path of the bad member, while a summary row falls back member by
// member and insists on its job id. Request tests pin which unset or empty members are left out,
// and that the calling-window flag is added to a copy. The last tests call static helpers of the
// detail notifier, with the current time passed in where it matters.
JobResponse jobOf(const json& body) { return JobResponse::fromJson(engine::JsonReader(body)); }
JobSummary summaryOf(const json& body) { return JobSummary::fromJson(engine::JsonReader(body)); }
// Takes whole seconds since the Unix epoch, the form in which the request bodies write times;
// 1704067200 is midnight UTC on 1 January 2024.
utils::UtcInstant at(std::int64_t unix) { return utils::UtcInstant(seconds(unix)); }

// Returns a marker instead of failing when the body reads, so a table row that should have failed
// shows "(read)" against its expected path. Exceptions of another type pass through and fail the
// test.
std::string failurePath(const json& body) {
  try {
    (void)jobOf(body);
  } catch (const engine::JsonDecodeError& e) {
    return e.path();
  }
  return "(read)";
}

TEST(JobResponseRead, AnObjectWithOnlyAnIdTakesEveryDefault) {
  // The missing times default to the moment of reading, so only a lower bound can be checked. The
  // second of slack keeps the check true if that moment is stored more coarsely than the system
  // clock.
  const auto before = std::chrono::system_clock::now() - seconds(1);
  const JobResponse job = jobOf({{"job_id", "j1"}});
  EXPECT_EQ(job.jobId, "j1");
  EXPECT_EQ(job.jobType, "single");
  EXPECT_EQ(job.status, "draft");
  EXPECT_TRUE(job.targets.empty());
  EXPECT_FALSE(job.mission);
  EXPECT_GE(job.createdAt, before);
  EXPECT_GE(job.updatedAt, before);
  EXPECT_EQ(job.finishedTargets(), 0);
}

TEST(JobResponseRead, SpellingsAndLenientMembers) {
  const JobResponse pascal = jobOf({{"JobId", "j2"}, {"Status", "queued"}});
  EXPECT_EQ(pascal.jobId, "j2");
  EXPECT_EQ(pascal.status, "queued");

  // One body gathers the lenient cases. When job_variables and JobVariables are both present, the
  // first is taken whole and the second is not merged in. Variable values become text, so 5 reads
  // as "5" and null as "null". The selections list drops its entry that is not an object, and
  // EndBy is accepted as another spelling of the end time.
  const JobResponse job = jobOf({
      {"job_id", "j3"},
      {"reconciliation_required", "yes"},
      {"job_variables", {{"count", 5}, {"none", nullptr}, {"name", "Ada"}}},
      {"JobVariables", {{"ignored", "x"}}},
      {"mcp_server_selections", {{{"server_id", "crm"}}, "not an object"}},
      {"scheduling", {{"EndBy", 1704067200}, {"ignore_calling_window", true}}},
      {"targets",
       {{{"target_id", "t1"},
         {"status", "completed"},
         {"attempts",
          {{{"attempt_number", 1}, {"ConversationID", "c9"}, {"cost_pending", "later"}},
           {{"attempt_number", 2}, {"cost_pending", false}}}},
         {"result",
          {{"transcript", {{{"role", "ai"}, {"text", "Hi"}}, {{"text", "Hello"}}, {{"role", "user"}}}},
           {"transcript_omitted_after", 3}}}},
        {{"target_id", "t2"}, {"status", "skipped"}, {"result", {{"transcript_omitted_after", 4}}}},
        {{"target_id", "t3"}, {"status", "pending"}},
        {{"target_id", "t4"}, {"status", "in_progress"}}}},
  });
  EXPECT_FALSE(job.reconciliationRequired) << "only JSON true counts";
  ASSERT_TRUE(job.jobVariables);
  EXPECT_EQ(job.jobVariables->at("count"), "5");
  EXPECT_EQ(job.jobVariables->at("none"), "null");
  EXPECT_EQ(job.jobVariables->count("ignored"), 0u);
  ASSERT_EQ(job.mcpServerSelections.size(), 1u);
  ASSERT_TRUE(job.scheduling && job.scheduling->endAt);
  EXPECT_EQ(*job.scheduling->endAt, at(1704067200));
  EXPECT_TRUE(job.scheduling->ignoreCallingWindow);
  const JobAttempt& first = job.targets[0].attempts->at(0);
  EXPECT_EQ(first.conversationId, "c9");
  // This flag reads the other way round from reconciliation_required: the text "later" counts as
  // pending and an explicit false does not. An unclear value thus leaves the cost open instead of
  // presenting it as final.
  EXPECT_TRUE(first.costPending);
  EXPECT_FALSE(job.targets[0].attempts->at(1).costPending);
  // The cut may equal the number of turns: the transcript lists three and 3 is accepted. The
  // second target has no transcript at all, so its 4 fits nothing and reads as none.
  EXPECT_EQ(job.targets[0].result->transcriptOmittedAfter, 3);
  // The second turn has no role and is taken as spoken by the ai.
  EXPECT_EQ(job.targets[0].result->transcript->at(1).role, "ai");
  EXPECT_FALSE(job.targets[1].result->transcriptOmittedAfter) << "more than the turns";
  // Completed and skipped targets count as finished; pending and in_progress ones do not, which
  // makes 2 of 4.
  EXPECT_EQ(job.finishedTargets(), 2);
}

// A bad cut is dropped without failing the job, because the transcript itself is still readable.
TEST(JobResponseRead, TranscriptCutThatDoesNotFitReadsAsNone) {
  // With a transcript of one turn, 4 is out of range and -1 is below it. The text "3" is not
  // converted and 1.5 is not rounded down, unlike the counts of a summary row.
  for (const json& bad : {json(-1), json("3"), json(1.5), json(4)}) {
    // The lists are built with json::array because nlohmann's nested braces can turn a short list
    // into an object or collapse it.
    json result{{"transcript", json::array({json{{"text", "a"}}})}, {"transcript_omitted_after", bad}};
    json target{{"result", result}};
    const JobResponse job = jobOf({{"job_id", "j"}, {"targets", json::array({target})}});
    EXPECT_FALSE(job.targets[0].result->transcriptOmittedAfter) << bad.dump();
  }
}

TEST(JobResponseRead, AnUnreadableMemberFailsTheWholeReadAtItsPath) {
  struct Case {
    json body;
    std::string path;
  };
  // Paths start at $ and count list entries from zero, so the tags "a" and 1 fail at $.tags[1]. A
  // missing job_id is reported at the same path as one of the wrong type. Fractions are refused
  // for max_concurrent and for outcome counts. The selections must be a list: a bare text fails
  // the read, although a text inside the list is merely skipped.
  const Case cases[] = {
      {{{"job_id", 7}}, "$.job_id"},
      {{{"status", "queued"}}, "$.job_id"},
      {{{"job_id", "j"}, {"template_id", 3}}, "$.template_id"},
      {{{"job_id", "j"}, {"tags", {"a", 1}}}, "$.tags[1]"},
      {{{"job_id", "j"}, {"targets", {"t1"}}}, "$.targets[0]"},
      {{{"job_id", "j"}, {"targets", {{{"attempts", {{{"call_sid", false}}}}}}}},
       "$.targets[0].attempts[0].call_sid"},
      {{{"job_id", "j"}, {"execution_config", {{"max_concurrent", 1.5}}}},
       "$.execution_config.max_concurrent"},
      {{{"job_id", "j"}, {"created_at", "not a date"}}, "$.created_at"},
      {{{"job_id", "j"}, {"aggregate_results", {{"outcomes", {{"yes", 2.5}}}}}},
       "$.aggregate_results.outcomes.yes"},
      {{{"job_id", "j"}, {"aggregate_results", {{"aggregated_data", {{"k", 1}}}}}},
       "$.aggregate_results.aggregated_data.k"},
      {{{"job_id", "j"}, {"aggregate_results", {{"report_status", 1}}}}, "$.aggregate_results.report_status"},
      {{{"job_id", "j"}, {"mcp_server_selections", "crm"}}, "$.mcp_server_selections"},
  };
  for (const Case& c : cases) EXPECT_EQ(failurePath(c.body), c.path) << c.body.dump();
}

TEST(JobResponseRead, AggregateResults) {
  // An empty object still yields a results record, with a zero total and no outcomes, so callers
  // can tell it from a job without results.
  const JobResponse empty = jobOf({{"job_id", "j"}, {"aggregate_results", json::object()}});
  ASSERT_TRUE(empty.aggregateResults);
  EXPECT_EQ(empty.aggregateResults->totalTargets, 0);
  EXPECT_FALSE(empty.aggregateResults->outcomes);
  EXPECT_FALSE(empty.aggregateResults->costPending);

  const JobResponse job =
      jobOf({{"job_id", "j"},
             {"aggregate_results",
              {{"total_targets", 3},
               {"outcomes", {{"booked", 2}}},
               {"cost_pending", 1},
               {"aggregated_data",
                {{"slot", {{"type", "frequency"}, {"frequency", {{"am", 2.9}}}, {"total_count", 2}}},
                 {"price", {{"type", "numeric"}, {"min", 1}, {"max", 2.5}}}}}}}});
  const JobAggregateResults& results = *job.aggregateResults;
  EXPECT_TRUE(results.costPending);
  // Outcomes are held as a sequence of name and count pairs, not as a map, hence the access by
  // position.
  EXPECT_EQ(results.outcomes->at(0), std::make_pair(std::string("booked"), std::int64_t{2}));
  ASSERT_EQ(results.aggregatedData->size(), 2u);
  // The slot is at index 1 although it is written first: nlohmann's default object sorts its keys,
  // so "price" comes before "slot".
  const AggregatedField& slot = results.aggregatedData->at(1).second;
  EXPECT_TRUE(slot.isFrequency());
  // Frequencies are read leniently, 2.9 becoming 2, whereas a fraction among the outcomes fails
  // the whole job.
  EXPECT_EQ(slot.frequency->at(0).second, 2) << "a fraction is cut";
  EXPECT_DOUBLE_EQ(*results.aggregatedData->at(0).second.max, 2.5);
}

TEST(JobResponsePredicates, ByStatus) {
  struct Row {
    const char* status;
    bool active, terminal, editable, scheduleEditable;
  };
  // In each row editable is the opposite of terminal, and the schedule is editable under the same
  // condition except while in_progress. Paused is neither active nor terminal. The unknown status
  // stands for a value added by the service later: it must not count as finished and stays
  // editable.
  const Row rows[] = {
      {"draft", false, false, true, true},
      {"scheduled", false, false, true, true},
      {"queued", true, false, true, true},
      {"in_progress", true, false, true, false},
      {"paused", false, false, true, true},
      {"completed", false, true, false, false},
      {"partially_completed", false, true, false, false},
      {"failed", false, true, false, false},
      {"cancelled", false, true, false, false},
      {"mystery", false, false, true, true},
  };
  for (const Row& row : rows) {
    const JobResponse job = jobOf({{"job_id", "j"}, {"status", row.status}});
    EXPECT_EQ(job.isActive(), row.active) << row.status;
    EXPECT_EQ(job.isTerminal(), row.terminal) << row.status;
    EXPECT_EQ(job.isEditable(), row.editable) << row.status;
    EXPECT_EQ(job.isScheduleEditable(), row.scheduleEditable) << row.status;
  }
}

TEST(JobRequests, CreateBody) {
  CreateJobRequest request;
  request.requestId = "r1";
  request.targets = {{.phone = "+14155550100", .name = "Ada"}};
  request.mission = {.objective = "Book", .tone = "friendly"};
  // An empty map that is set is still written, as {}; leaving the member unset would drop it from
  // the body.
  request.jobVariables = TextMap{};
  // The comparison covers the entire object, so it also shows that no scheduling member appears
  // while no start time or flag is set.
  EXPECT_EQ(request.toJson(), json({{"request_id", "r1"},
                                    {"job_type", "single"},
                                    {"targets", {{{"phone", "+14155550100"}, {"name", "Ada"}}}},
                                    {"mission", {{"objective", "Book"}, {"tone", "friendly"}}},
                                    {"job_variables", json::object()}}));
  EXPECT_EQ(request.withIgnoreCallingWindow().toJson().at("scheduling"),
            json({{"ignore_calling_window", true}}));
  // Times go out as whole seconds and the fraction is cut, not rounded: 1704067200.9 is sent as
  // 1704067200.
  request.startAt = at(1704067200) + std::chrono::milliseconds(900);
  // The flag set two statements earlier is absent here, which shows that withIgnoreCallingWindow
  // returns a copy and leaves the request as it was.
  EXPECT_EQ(request.toJson().at("scheduling"), json({{"start_at", 1704067200}}));
  // The copy keeps the request id, so sending again with the flag still refers to the same
  // creation.
  EXPECT_EQ(request.withIgnoreCallingWindow().requestId, "r1");
}

TEST(JobRequests, UpdateBodyScheduling) {
  UpdateJobRequest rename;
  rename.mission = {.objective = "Book", .tone = "warm"};
  rename.targets = std::vector<UpdateJobTarget>{{"t1", "Ada"}};
  EXPECT_EQ(rename.toJson(), json({{"mission", {{"objective", "Book"}, {"tone", "warm"}}},
                                   {"targets", {{{"target_id", "t1"}, {"name", "Ada"}}}}}));
  // On an update the flag travels only with a scheduling change. For a rename it is dropped,
  // unlike on creation, where the flag alone produces a scheduling object.
  EXPECT_FALSE(rename.withIgnoreCallingWindow().toJson().contains("scheduling")) << "the flag alone";

  UpdateJobRequest cleared;
  // Clearing the start time is expressed by an empty scheduling object. That has to differ from no
  // scheduling member, which is what an update that leaves the schedule alone sends.
  cleared.clearStartAt = true;
  EXPECT_EQ(cleared.toJson().at("scheduling"), json::object());
  EXPECT_EQ(cleared.withIgnoreCallingWindow().toJson().at("scheduling"),
            json({{"ignore_calling_window", true}}));

  const RescheduleTargetRequest reschedule{.scheduledAt = at(1704067200)};
  EXPECT_EQ(reschedule.toJson(), json({{"scheduled_at", 1704067200}}));
  // A reschedule has no nested scheduling object, so the flag sits beside scheduled_at at the top
  // level.
  EXPECT_EQ(reschedule.withIgnoreCallingWindow().toJson(),
            json({{"scheduled_at", 1704067200}, {"ignore_calling_window", true}}));
}

TEST(JobRequests, PartWritersLeaveOutWhatIsNotSet) {
  EXPECT_EQ(JobDataField{.key = "k"}.toJson(), json({{"key", "k"}}));
  // An empty list and a zero duration count as no constraint and are left out, so the object comes
  // out empty.
  const JobConstraints constraints{.doNotShare = std::vector<std::string>{}, .maxDurationSeconds = 0};
  EXPECT_EQ(constraints.toJson(), json::object());
  // An optional text that is set to "" is written, because here being set decides and not being
  // non-empty.
  const JobQuestion question{.question = "q", .purpose = ""};
  EXPECT_EQ(question.toJson(), json({{"question", "q"}, {"purpose", ""}}));
  JobTestCallRequest test;
  test.mission = {.objective = "o", .tone = "t"};
  test.jobVariables = TextMap{};
  EXPECT_FALSE(test.toJson().contains("job_variables")) << "unlike creation, an empty map is left out";
  EXPECT_FALSE(test.toJson().contains("ai_model"));
  // Sets a nested optional part as well, so the comparison after writing and reading covers the
  // hints together with the plain members.
  const JobDataField field{
      .key = "k", .required = true, .extractionHints = ExtractionHints{.normalizeTo = "E164"}};
  EXPECT_EQ(JobDataField::fromJson(engine::JsonReader(field.toJson())), field) << "reads back";
}

TEST(JobSummaryRead, LenientCountsAndTimes) {
  // Counts arrive in several forms: the text "7" is parsed and 2.9 is cut to 2. Either way the row
  // counts as having reported its numbers.
  const JobSummary row = summaryOf({{"job_id", "j1"}, {"total_targets", "7"}, {"finished_targets", 2.9}});
  EXPECT_EQ(row.totalTargets, 7);
  EXPECT_EQ(row.finishedTargets, 2);
  EXPECT_TRUE(row.countsReported);

  // A negative total is unusable, so the numbers come from the targets: two entries, one of them
  // completed. countsReported stays false because they were derived and not sent as counts.
  const JobSummary asJob = summaryOf({{"job_id", "j2"},
                                      {"total_targets", -1},
                                      {"targets", {{{"status", "completed"}}, {{"status", "pending"}}}}});
  EXPECT_EQ(asJob.totalTargets, 2);
  EXPECT_EQ(asJob.finishedTargets, 1);
  EXPECT_FALSE(asJob.countsReported);

  // With neither a usable total nor targets the counts fall to zero, and -0.5 also ends at 0. An
  // empty status reads as draft, and a missing update time takes the creation time.
  const JobSummary bare = summaryOf({{"job_id", "j3"},
                                     {"total_targets", -1},
                                     {"status", ""},
                                     {"finished_targets", -0.5},
                                     {"created_at", 1704067200}});
  EXPECT_EQ(bare.totalTargets, 0);
  EXPECT_FALSE(bare.countsReported);
  EXPECT_EQ(bare.status, "draft");
  EXPECT_EQ(bare.finishedTargets, 0);
  EXPECT_EQ(bare.updatedAt, bare.createdAt);

  // The reported total of 1 wins over the empty targets list, which would have given 0. The
  // objective is taken from the mission when the row has none of its own.
  const JobSummary summary = summaryOf({{"job_id", "j4"},
                                        {"total_targets", 1},
                                        {"targets", json::array()},
                                        {"mission", {{"objective", "Call"}}}});
  EXPECT_TRUE(summary.countsReported) << "a total makes it a summary row";
  EXPECT_EQ(summary.objective, "Call");
  // An objective of the wrong type reads as empty and still hides the one in the mission; the
  // fallback is for an absent member.
  EXPECT_EQ(summaryOf({{"job_id", "j5"}, {"objective", 3}, {"mission", {{"objective", "x"}}}}).objective, "");

  try {
    (void)summaryOf({{"status", "queued"}});
    ADD_FAILURE() << "read";
  } catch (const engine::JsonDecodeError& e) {
    EXPECT_NE(std::string(e.what()).find("Job summary without a job_id"), std::string::npos);
  }
}

TEST(JobSummaryEvents, FromAndWithEvents) {
  const utils::UtcInstant now = at(1800000000);
  // An event can start a new row only if it has counts under the snake_case name. TotalTargets
  // does not qualify, although the job id may be spelled JobId, as the next event shows.
  EXPECT_FALSE(JobSummary::fromEvent({{"job_id", "j"}, {"status", "queued"}, {"TotalTargets", 3}}, now));
  EXPECT_FALSE(JobSummary::eventHasCounts({{"TotalTargets", 3}}));
  const auto fresh = JobSummary::fromEvent({{"JobId", "j"}, {"status", "queued"}, {"total_targets", 3}}, now);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->createdAt, now);
  EXPECT_TRUE(fresh->countsReported);

  // Unusable members leave the old values standing: the empty status keeps "queued" and "many"
  // keeps the total of 3, while the finished count of 1 is taken. The update time is the moment
  // passed in, since the event has none.
  const JobSummary next = fresh->withEvent(
      {{"status", ""}, {"total_targets", "many"}, {"finished_targets", 1}}, now + seconds(5));
  EXPECT_EQ(next.status, "queued");
  EXPECT_EQ(next.totalTargets, 3);
  EXPECT_EQ(next.finishedTargets, 1);
  EXPECT_EQ(next.updatedAt, now + seconds(5));

  // Two rows that differ just in where their counts came from are equal. The hash must leave the
  // flag out too, because equal values with different hashes would break unordered containers.
  JobSummary counted = *fresh;
  counted.countsReported = false;
  EXPECT_EQ(counted, *fresh) << "countsReported takes no part";
  EXPECT_EQ(std::hash<JobSummary>{}(counted), std::hash<JobSummary>{}(*fresh));
  EXPECT_EQ(fresh->describe(), "JobSummary(j, queued, 0/3)");
}

TEST(DoNotCallEntries, ReadStrictlyAndSkipNonObjects) {
  // The number between the two entries is skipped, and an entry with a phone alone is kept with an
  // empty reason.
  const std::vector<DNCEntry> entries = dncEntriesOf({{"entries",
                                                       {{{"phone", "+14155550199"},
                                                         {"reason", "complaint"},
                                                         {"note", "n"},
                                                         {"created_at", "2026-01-02T03:04:05Z"},
                                                         {"source", "callee"}},
                                                        7,
                                                        {{"phone", "+14155550198"}}}}});
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].reason, "complaint");
  EXPECT_EQ(entries[1].reason, "");
  EXPECT_TRUE(dncEntriesOf(json::object()).empty());
  // An entry with a member of another type is left out; the others stay listed.
  const std::vector<DNCEntry> kept =
      dncEntriesOf({{"entries", {{{"phone", 5}}, {{"phone", "+2"}}, {{"phone", "+1"}, {"source", false}}}}});
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].phone, "+2");
  // Leniency ends at the list itself: a text in its place throws, whereas a missing entries member
  // above gave an empty list.
  EXPECT_THROW(dncEntriesOf({{"entries", "+1"}}), engine::JsonDecodeError);
}

TEST(JobExport, TheSuggestedNameKeepsOnlyLettersDigitsDashAndUnderscore) {
  // Characters outside the set are removed, not replaced, so slashes and dots vanish and
  // "../../etc/passwd" becomes "etcpasswd", which cannot lead out of a folder. When nothing is
  // left, as for "..", the word "job" stands in. Accented letters do not count as letters here:
  // both are dropped along with the space, leaving "tjob".
  const std::pair<const char*, const char*> rows[] = {
      {"job_42-A", "call-task-job_42-A-results.csv"},
      {"../../etc/passwd", "call-task-etcpasswd-results.csv"},
      {"a/b", "call-task-ab-results.csv"},
      {"..", "call-task-job-results.csv"},
      {"\u00e9t\u00e9 job", "call-task-tjob-results.csv"},
  };
  for (const auto& [id, name] : rows) EXPECT_EQ(JobDetailNotifier::exportFileName(id), name) << id;
}

TEST(JobReschedule, ThePickerOpensAtTheCallsTimeElseTheTasksStartWhileEitherIsAhead) {
  // The present is a fixed value handed to the function, so the cases do not depend on the clock
  // of the machine running them.
  const utils::UtcInstant now{std::chrono::seconds(1'800'000'000)};
  const utils::UtcInstant later = now + std::chrono::hours(3);
  const utils::UtcInstant start = now + std::chrono::hours(5);
  const utils::UtcInstant past = now - std::chrono::hours(1);
  struct Case {
    const char* name;
    std::optional<utils::UtcInstant> callTime;
    std::optional<utils::UtcInstant> taskStart;
    std::size_t position;
    std::optional<utils::UtcInstant> opens;
  };
  // The call's own time decides whenever it is set: if it has passed, the result is empty even
  // though the task's start is still ahead. The start is considered only for a call without a
  // time. Each job has one target, so position 1 is out of range and must give an empty result,
  // not an access past the end.
  const Case cases[] = {
      {"the call's own time", later, start, 0, later},
      {"the task's start without one", std::nullopt, start, 0, start},
      {"neither", std::nullopt, std::nullopt, 0, std::nullopt},
      {"a call time that has passed", past, start, 0, std::nullopt},
      {"a task start that has passed", std::nullopt, past, 0, std::nullopt},
      {"no such recipient", later, start, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    JobResponse job;
    JobTarget target;
    target.scheduledAt = c.callTime;
    job.targets = {target};
    // The scheduling part is created only for cases with a start, so "neither" also covers a job
    // that has no scheduling object at all.
    if (c.taskStart) job.scheduling = JobScheduling{.startAt = c.taskStart};
    EXPECT_EQ(JobDetailNotifier::rescheduleStart(job, c.position, now), c.opens) << c.name;
  }
}

}  // namespace
}  // namespace velmora::jobs
