/*
 * Tests the budget reading of a job's AI call, from the ids that address it to the hints that
 * update it. A valid base reading is varied by small edits and parsed against a target, and the
 * outcome is compared with an expected status or with the text of a refusal. A parsed status then
 * takes further input in two ways: accept() weighs another full reading, and applyHint() moves it
 * on by a numbered hint. Both return a status and leave the one they are called on unchanged, so
 * tests keep using the earlier one.
 */
#include "clientcore/core/models/jobs/job_budget.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <unordered_set>

#include "tests/clientcore/core/models/contract_test_support.h"
#include "tests/clientcore/core/models/job_budget_readings.h"

namespace velmora {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of JobBudgetStatus and not in the testing namespace below. The hint sequence is printed beside
// the JSON so that a failed comparison shows it too.
void PrintTo(const JobBudgetStatus& status, std::ostream* out) {
  *out << status.toJson().dump() << " hint " << status.hintSequence();
}
}  // namespace velmora

namespace velmora::testing {
namespace {

constexpr const char* kReservation = "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b";
// Well formed like the first id: a reading or hint that carries it consistently still parses, so
// what the tests see afterwards comes from comparing it with the reservation already held.
constexpr const char* kOtherReservation = "0190a0b2-7c3d-7e4f-9a5b-6c7d8e9f0a1c";

// The same reading with members changed: each edit is a path and the JSON text of its value (nullptr
// removes the member).
struct Edit {
  // Member names joined by "/", as edited() takes them; "budget/deadline" reaches into the nested
  // object.
  const char* path;
  // JSON text, so a string value needs its own quotes: "\"job-2\"" is a text and "40.0" a number
  // that keeps its fraction. The text "null" sets a JSON null, which is a different case from
  // nullptr.
  const char* value;
};
// A base other than the standard reading lets edits be stacked, for example completed work on top
// of a later observation.
nlohmann::json readingWith(std::initializer_list<Edit> edits,
                           nlohmann::json base = activeJobBudgetReading()) {
  // Edits run in list order, each on the result of the one before. The values are parsed here and
  // now, so the c_str() pointers in the tables need to live only until the call returns.
  for (const Edit& edit : edits)
    base = edited(std::move(base), edit.path, edit.value ? parseJson(edit.value) : kRemoved);
  return base;
}

// The one target most readings are parsed against. It is built on first use and kept, and a
// reading whose job_id or target_id differs from it is refused.
const JobBudgetTarget& target() {
  static const JobBudgetTarget target = JobBudgetTarget::create("job-1", "target-1");
  return target;
}

// Throws FormatError for a reading that breaks a rule, which is why the tables call it inside
// formatErrorOf() where a refusal is expected.
JobBudgetStatus statusOf(const nlohmann::json& body) { return JobBudgetStatus::fromJson(body, target()); }

// A hint of exec-1 with the reading's budget.
nlohmann::json hint(int sequence) {
  nlohmann::json body = parseJson(R"({"job_id": "job-1", "target_id": "target-1", "execution_id": "exec-1",
    "budget": {"reservation_id": "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b", "reserved_credits": 40,
      "max_duration_seconds": 300, "deadline": "2025-03-01T10:05:00Z"}})");
  body["sequence"] = sequence;
  // Each sequence number has its own fixed shape. The two warnings differ in their threshold, 30 s
  // and then 10 s, and start out with exactly that many seconds left.
  switch (sequence) {
    case 1:
      body["stage"] = "started";
      body["remaining_seconds"] = 300;
      break;
    case 2:
      body["stage"] = "warning";
      body["warning_seconds"] = 30;
      body["remaining_seconds"] = 30;
      break;
    case 3:
      body["stage"] = "warning";
      body["warning_seconds"] = 10;
      body["remaining_seconds"] = 10;
      break;
    // Takes 4 and any other number alike, while "sequence" keeps the number passed in; the tests
    // here ask for 1 to 4.
    default:
      body["stage"] = "stopped";
      body["remaining_seconds"] = 0;
      // The reason belongs inside the budget object, and a stop without it is refused as
      // inconsistent.
      body["budget"]["stop_reason"] = "budget_exhausted";
      break;
  }
  return body;
}

TEST(JobBudgetTarget, takesOnlyPlainIds) {
  // 128 characters is the longest id accepted; the table below refuses 129 for the job and for the
  // target.
  const std::string longest(128, 'j');
  EXPECT_EQ(JobBudgetTarget::create(longest, "T_7").jobId(), longest);
  EXPECT_EQ(JobBudgetTarget::create("J-1", "T_7").path(), "/me/jobs/J-1/targets/T_7/budget");
  // The ids become segments of the path checked above, so characters that would alter it, such as
  // "/" and "?", have to be refused at creation. Each row spoils one of the two ids and leaves the
  // other valid, which shows that both are checked.
  for (const auto& [job, target] :
       std::initializer_list<std::pair<std::string, std::string>>{{std::string(129, 'j'), "t"},
                                                                  {"j", std::string(129, 't')},
                                                                  {"a/b", "t"},
                                                                  {"j", "../t"},
                                                                  {"", "t"},
                                                                  {"j", ""},
                                                                  {"j 1", "t"},
                                                                  {"j\xc3\xa9", "t"},
                                                                  {"j", "t?x"}}) {
    EXPECT_EQ(formatErrorOf([&] { (void)JobBudgetTarget::create(job, target); }), "Invalid job budget target")
        << job << " / " << target;
  }
  // Needs a hash that agrees with equality: of three insertions the two equal targets collapse
  // into one, leaving two.
  std::unordered_set<JobBudgetTarget> targets{JobBudgetTarget::create("J-1", "T-1"),
                                              JobBudgetTarget::create("J-1", "T-1"),
                                              JobBudgetTarget::create("J-1", "T-2")};
  EXPECT_EQ(targets.size(), 2u);
}

TEST(JobBudgetStatus, readsAVerifiedReading) {
  const JobBudgetStatus status = statusOf(activeJobBudgetReading());
  EXPECT_EQ(status.target(), target());
  EXPECT_EQ(status.executionId(), "exec-1");
  EXPECT_EQ(status.workState(), "active");
  // The JSON has no call id in its budget. It is derived as "job_" plus the execution id, so
  // exec-1 gives job_exec-1, the same text the accounting must carry as session_id.
  EXPECT_EQ(status.budget().callId(), "job_exec-1");
  EXPECT_EQ(status.budget().reservationId(), kReservation);
  EXPECT_EQ(status.budget().reservedCredits(), 40);
  EXPECT_EQ(status.budget().maxDurationSeconds(), 300);
  // The accounting's target is put together from the budget: reservation id, call id, reserved
  // credits and the service name job_call. The accounting is checked against these four.
  EXPECT_EQ(status.accounting().target(),
            BillingReservationTarget(kReservation, "job_exec-1", 40, "job_call"));
  EXPECT_EQ(status.accounting().walletRevision(), 7);
  EXPECT_EQ(status.accounting().state(), BillingReservationState::active);
  EXPECT_EQ(status.accounting().authorizedCredits(), 40);
  EXPECT_EQ(status.accounting().priceVersion(), "p1");
  EXPECT_EQ(status.observedAt(), *utils::parseUtcInstant("2025-03-01T10:00:00Z"));
  // A parsed reading starts at 0, below the first hint's sequence of 1, so any of the four hints
  // can still apply.
  EXPECT_EQ(status.hintSequence(), 0);
  EXPECT_FALSE(status.stopping());
  // Measured from the reading's own observed_at to the deadline, 10:00:00 to 10:05:00, and not
  // from the clock of the machine that runs the test.
  EXPECT_EQ(status.serverRemainingSeconds(), 300);
}

// One table for the whole reading, grouped by the part that is refused. The message tells the
// groups apart, so a row fails too when a different check than the intended one turns the reading
// down.
TEST(JobBudgetStatus, followsEveryRuleOfAReading) {
  // The quotes are part of these values because readingWith() parses them as JSON text.
  const std::string id128 = "\"" + std::string(128, 'e') + "\"";
  const std::string id129 = "\"" + std::string(129, 'e') + "\"";
  // A budget stop reason is a code that starts with a lower-case letter, here "a" and 127 times
  // "b" for the longest one allowed.
  const std::string code128 = "\"a" + std::string(127, 'b') + "\"";
  const std::string code129 = "\"a" + std::string(128, 'b') + "\"";
  // Has to follow id128: the session id is "job_" plus the execution id, so this one is 132
  // characters long. With the old session id the row would fail on the accounting instead of
  // showing that 128 characters are accepted.
  const std::string session128 = "\"job_" + std::string(128, 'e') + "\"";
  // One character over the accounting's limit of 512, which is separate from the budget's limit of
  // 128.
  const std::string stop513 = "\"" + std::string(513, 's') + "\"";
  struct Case {
    const char* name;
    nlohmann::json body;
    // Empty when the reading must be accepted.
    std::string error;
  };
  // Credits must add up to those authorised: the settled hold has 12 charged, 0 held and 28
  // released, together 40, while holding 30 with nothing charged or released leaves 10
  // unexplained. Some rows add up and still fail on the state, such as a final charge on an active
  // hold. The cancelled hold passes the accounting checks and fails only against the budget, which
  // does have a deadline. With a deadline of 10:05:01 the time left would be 301 s, over the
  // maximum of 300. The 2019 deadline row moves observed_at to the first accepted second of 2020,
  // so the deadline alone is at fault.
  const Case cases[] = {
      {"the reading", activeJobBudgetReading(), ""},
      {"an execution id of 128 characters",
       readingWith({{"execution_id", id128.c_str()}, {"accounting/session_id", session128.c_str()}}), ""},
      {"a stop reason in budget and accounting",
       readingWith({{"budget/stop_reason", "\"budget_exhausted\""},
                    {"accounting/stop_reason", "\"budget_exhausted\""},
                    {"accounting/state", "\"stopping\""}}),
       ""},
      {"a stop reason of 128 characters", readingWith({{"budget/stop_reason", code128.c_str()}}), ""},
      {"an observation after the deadline", readingWith({{"observed_at", "\"2025-03-01T10:06:00Z\""}}), ""},
      {"an observation in another time zone", readingWith({{"observed_at", "\"2025-03-01T11:00:00+01:00\""}}),
       ""},
      // The execution.
      {"another job", readingWith({{"job_id", "\"job-2\""}}), "Unverified job execution status"},
      {"another target", readingWith({{"target_id", "\"target-2\""}}), "Unverified job execution status"},
      {"no job", readingWith({{"job_id", nullptr}}), "Unverified job execution status"},
      {"an execution id with a slash", readingWith({{"execution_id", "\"exec/1\""}}),
       "Unverified job execution status"},
      {"an execution id of 129 characters", readingWith({{"execution_id", id129.c_str()}}),
       "Unverified job execution status"},
      {"an empty execution id", readingWith({{"execution_id", "\"\""}}), "Unverified job execution status"},
      {"an unknown work state", readingWith({{"work_state", "\"done\""}}), "Unverified job execution status"},
      {"an observation in 2019", readingWith({{"observed_at", "\"2019-12-31T23:59:59Z\""}}),
       "Unverified job execution status"},
      {"an observation without a time zone", readingWith({{"observed_at", "\"2025-03-01T10:00:00\""}}),
       "Unverified job execution status"},
      {"no observation", readingWith({{"observed_at", nullptr}}), "Unverified job execution status"},
      {"no accounting", readingWith({{"accounting", nullptr}}), "Unverified job execution status"},
      {"an accounting that is no object", readingWith({{"accounting", "[]"}}),
       "Unverified job execution status"},
      {"not an object", parseJson("[]"), "Unverified job execution status"},
      // The budget.
      {"no budget", readingWith({{"budget", nullptr}}), "Unverified job budget"},
      {"a budget that is no object", readingWith({{"budget", "\"b\""}}), "Unverified job budget"},
      {"an upper-case reservation id",
       readingWith({{"budget/reservation_id", "\"0190A0B2-7C3D-7E4F-8A5B-6C7D8E9F0A1B\""}}),
       "Unverified job budget"},
      {"a version-4 reservation id",
       readingWith({{"budget/reservation_id", "\"0190a0b2-7c3d-4e4f-8a5b-6c7d8e9f0a1b\""}}),
       "Unverified job budget"},
      {"no reserved credits", readingWith({{"budget/reserved_credits", nullptr}}), "Unverified job budget"},
      {"0 reserved credits", readingWith({{"budget/reserved_credits", "0"}}), "Unverified job budget"},
      {"fractional credits", readingWith({{"budget/reserved_credits", "40.0"}}), "Unverified job budget"},
      {"too many credits", readingWith({{"budget/reserved_credits", "9007199254740992"}}),
       "Unverified job budget"},
      {"a maximum of 0", readingWith({{"budget/max_duration_seconds", "0"}}), "Unverified job budget"},
      {"a shared limit",
       readingWith({{"budget/session_limit", R"({"session_id": "s", "max_duration_seconds": 300,
         "deadline": "2025-03-01T10:05:00Z"})"}}),
       "Unverified job budget"},
      {"a recording flag", readingWith({{"budget/recording_budgeted", "false"}}), "Unverified job budget"},
      {"an upper-case stop reason", readingWith({{"budget/stop_reason", "\"Budget\""}}),
       "Unverified job budget"},
      {"a stop reason of 129 characters", readingWith({{"budget/stop_reason", code129.c_str()}}),
       "Unverified job budget"},
      {"a null stop reason", readingWith({{"budget/stop_reason", "null"}}), "Unverified job budget"},
      {"a budget deadline in 2019",
       readingWith({{"budget/deadline", "\"2019-12-31T23:59:59Z\""},
                    {"accounting/deadline", "\"2019-12-31T23:59:59Z\""},
                    {"observed_at", "\"2020-01-01T00:00:00Z\""}}),
       "Missing original job authorization"},
      {"no budget deadline", readingWith({{"budget/deadline", nullptr}}), "Invalid server call budget"},
      {"a budget deadline without a time zone", readingWith({{"budget/deadline", "\"2025-03-01T10:05:00\""}}),
       "Invalid server call budget"},
      // The accounting belongs to the budget's reservation.
      {"the accounting of another reservation",
       readingWith({{"accounting/reservation_id", "\"0190a0b2-7c3d-7e4f-9a5b-6c7d8e9f0a1c\""}}),
       "Unverified billing status"},
      {"the accounting of another session", readingWith({{"accounting/session_id", "\"job_exec-2\""}}),
       "Unverified billing status"},
      {"the accounting of another service", readingWith({{"accounting/service", "\"sms\""}}),
       "Unverified billing status"},
      {"an unknown accounting state", readingWith({{"accounting/state", "\"paused\""}}),
       "Unverified billing status"},
      {"a wallet revision of 0", readingWith({{"accounting/wallet_revision", "0"}}),
       "Unverified billing status"},
      {"a fractional wallet revision", readingWith({{"accounting/wallet_revision", "7.0"}}),
       "Unverified billing status"},
      {"an accounting deadline without a time zone",
       readingWith({{"accounting/deadline", "\"2025-03-01T10:05:00\""}}), "Unverified billing status"},
      {"a null accounting stop reason", readingWith({{"accounting/stop_reason", "null"}}),
       "Unverified billing status"},
      {"an accounting stop reason of 513 characters",
       readingWith({{"accounting/stop_reason", stop513.c_str()}, {"budget/stop_reason", "\"ended\""}}),
       "Unverified billing status"},
      {"no price version", readingWith({{"accounting/price_version", nullptr}}), "Unverified billing status"},
      {"a final charge written as text", readingWith({{"accounting/customer_charge_final", "\"false\""}}),
       "Unverified billing status"},
      {"no released credits", readingWith({{"accounting/released_credits", nullptr}}),
       "Unverified billing status"},
      {"accounting of the hold authorised other than the budget",
       readingWith({{"accounting/authorized_credits", "50"}, {"accounting/reserved_credits", "50"}}),
       "Inconsistent billing accounting"},
      {"credits held that are neither charged nor released",
       readingWith({{"accounting/reserved_credits", "30"}}), "Inconsistent billing accounting"},
      {"more charged than authorised",
       readingWith({{"accounting/credits_charged", "41"}, {"accounting/reserved_credits", "0"}}),
       "Inconsistent billing accounting"},
      {"an active hold without a deadline", readingWith({{"accounting/deadline", nullptr}}),
       "Inconsistent billing accounting"},
      {"a final charge on an active hold",
       readingWith({{"accounting/customer_charge_final", "true"},
                    {"accounting/reserved_credits", "0"},
                    {"accounting/released_credits", "40"}}),
       "Inconsistent billing accounting"},
      {"a settled hold whose end is unconfirmed",
       readingWith({{"accounting/state", "\"settled\""},
                    {"accounting/customer_charge_final", "true"},
                    {"accounting/credits_charged", "12"},
                    {"accounting/reserved_credits", "0"},
                    {"accounting/released_credits", "28"}}),
       "Inconsistent billing accounting"},
      {"a settled hold",
       readingWith({{"accounting/state", "\"settled\""},
                    {"accounting/customer_charge_final", "true"},
                    {"accounting/termination_confirmed", "true"},
                    {"accounting/credits_charged", "12"},
                    {"accounting/reserved_credits", "0"},
                    {"accounting/released_credits", "28"}}),
       ""},
      // Budget and accounting agree.
      {"no accounting deadline (a cancelled hold may have none)",
       readingWith({{"accounting/deadline", nullptr},
                    {"accounting/state", "\"cancelled\""},
                    {"accounting/customer_charge_final", "true"},
                    {"accounting/reserved_credits", "0"},
                    {"accounting/released_credits", "40"}}),
       "Job budget and accounting disagree"},
      {"another accounting deadline", readingWith({{"accounting/deadline", "\"2025-03-01T10:05:01Z\""}}),
       "Job budget and accounting disagree"},
      {"another accounting maximum", readingWith({{"accounting/max_duration_seconds", "301"}}),
       "Job budget and accounting disagree"},
      {"no accounting maximum", readingWith({{"accounting/max_duration_seconds", nullptr}}),
       "Job budget and accounting disagree"},
      {"a fractional accounting maximum", readingWith({{"accounting/max_duration_seconds", "300.0"}}),
       "Job budget and accounting disagree"},
      {"more time left than the maximum",
       readingWith({{"budget/deadline", "\"2025-03-01T10:05:01Z\""},
                    {"accounting/deadline", "\"2025-03-01T10:05:01Z\""}}),
       "Job budget and accounting disagree"},
      {"an accounting stop reason the budget lacks",
       readingWith({{"accounting/stop_reason", "\"budget_exhausted\""}}),
       "Job budget and accounting disagree"},
      {"another stop reason",
       readingWith(
           {{"budget/stop_reason", "\"caller_left\""}, {"accounting/stop_reason", "\"budget_exhausted\""}}),
       "Job budget and accounting disagree"},
  };
  for (const Case& c : cases) {
    // Stays empty when parsing throws, which limits the round trip below to accepted readings.
    std::optional<JobBudgetStatus> status;
    // An exception of another type comes back as a marker text, so a JsonTypeError does not pass
    // for a refusal.
    EXPECT_EQ(formatErrorOf([&] { status = statusOf(c.body); }), c.error) << c.name;
    if (status) {
      // Writing an accepted reading and parsing it again must give an equal status, so toJson()
      // has to keep the optional parts as well, such as a stop reason or a final charge.
      EXPECT_EQ(statusOf(status->toJson()), *status) << c.name;
    }
  }
}

TEST(JobBudgetStatus, countsTheSecondsLeftOnlyWhileTheCallRuns) {
  struct Case {
    const char* name;
    nlohmann::json body;
    // True as soon as the work is no longer active, the reservation is stopping or the budget has
    // a stop reason. Passing the deadline alone does not set it.
    bool stopping;
    // Whole seconds, rounded down and not below 0. Half a second after the start 299.5 s are left,
    // which counts as 299; one minute past the deadline gives 0. A call that is stopping has 0
    // left even when its deadline is still ahead.
    std::int64_t remaining;
  };
  const Case cases[] = {
      {"an active call", activeJobBudgetReading(), false, 300},
      {"a starting reservation", readingWith({{"accounting/state", "\"starting\""}}), false, 300},
      {"part of a second gone", readingWith({{"observed_at", "\"2025-03-01T10:00:00.5Z\""}}), false, 299},
      {"after the deadline", readingWith({{"observed_at", "\"2025-03-01T10:06:00Z\""}}), false, 0},
      {"completed work", readingWith({{"work_state", "\"completed\""}}), true, 0},
      {"incomplete work", readingWith({{"work_state", "\"incomplete\""}}), true, 0},
      {"a stopping reservation", readingWith({{"accounting/state", "\"stopping\""}}), true, 0},
      {"a stop reason", readingWith({{"budget/stop_reason", "\"budget_exhausted\""}}), true, 0},
  };
  for (const Case& c : cases) {
    const JobBudgetStatus status = statusOf(c.body);
    EXPECT_EQ(status.stopping(), c.stopping) << c.name;
    EXPECT_EQ(status.serverRemainingSeconds(), c.remaining) << c.name;
  }
}

// Covers the four outcomes of accept(): keep the held status, take the new one as it is, merge the
// two, or throw.
TEST(JobBudgetStatus, acceptsOnlyNewerReadingsOfTheSameBudget) {
  // Newer in both respects that accept() weighs, the observation time and the wallet revision, 8
  // after 7.
  const nlohmann::json later =
      readingWith({{"observed_at", "\"2025-03-01T10:01:00Z\""}, {"accounting/wallet_revision", "8"}});
  // A new execution brings its own reservation, session and deadline. They must change together,
  // in budget and accounting, or the reading would be refused before accept() sees it. The
  // deadline moves to 10:06 because observed_at is 10:01, which leaves exactly the 300 s allowed.
  const nlohmann::json newExecution =
      readingWith({{"execution_id", "\"exec-2\""},
                   {"observed_at", "\"2025-03-01T10:01:00Z\""},
                   {"budget/reservation_id", "\"0190a0b2-7c3d-7e4f-9a5b-6c7d8e9f0a1c\""},
                   {"budget/deadline", "\"2025-03-01T10:06:00Z\""},
                   {"accounting/reservation_id", "\"0190a0b2-7c3d-7e4f-9a5b-6c7d8e9f0a1c\""},
                   {"accounting/session_id", "\"job_exec-2\""},
                   {"accounting/deadline", "\"2025-03-01T10:06:00Z\""},
                   {"accounting/wallet_revision", "8"}});
  const nlohmann::json completed = readingWith({{"work_state", "\"completed\""}});
  // 10 and then 15 of the 40 credits charged, the rest still held.
  const nlohmann::json charged =
      readingWith({{"accounting/credits_charged", "10"}, {"accounting/reserved_credits", "30"}});
  // 15 charged and 25 held again make 40, so the reading is valid by itself and its worth depends
  // on what it is compared with.
  const nlohmann::json chargedMore = readingWith({{"observed_at", "\"2025-03-01T10:01:00Z\""},
                                                  {"accounting/wallet_revision", "8"},
                                                  {"accounting/credits_charged", "15"},
                                                  {"accounting/reserved_credits", "25"}});
  struct Case {
    const char* name;
    nlohmann::json current;
    nlohmann::json next;
    std::string expected;  // "current", "next", "merged" or an error
  };
  // Either a smaller observation time or a smaller wallet revision makes a reading old: the one
  // from 10:02 with revision 6 loses to revision 8 from 10:01. Within one execution, reservation,
  // deadline and credits are fixed, and completed work can neither resume nor turn incomplete.
  // Charges may grow from 10 to 15, but 10 at revision 9 after 15 at revision 8 is a regression,
  // and two different charges at revision 7 are a conflict. The credits row changes three members
  // to 41 so that the reading itself stays consistent.
  const Case cases[] = {
      {"a later reading", activeJobBudgetReading(), later, "merged"},
      {"the same reading", activeJobBudgetReading(), activeJobBudgetReading(), "merged"},
      {"an older reading", later, activeJobBudgetReading(), "current"},
      {"a lower wallet revision", later,
       readingWith({{"observed_at", "\"2025-03-01T10:02:00Z\""}, {"accounting/wallet_revision", "6"}}),
       "current"},
      {"a new execution", activeJobBudgetReading(), newExecution, "next"},
      {"another reservation in the same execution", activeJobBudgetReading(),
       readingWith({{"observed_at", "\"2025-03-01T10:01:00Z\""},
                    {"budget/reservation_id", "\"0190a0b2-7c3d-7e4f-9a5b-6c7d8e9f0a1c\""},
                    {"accounting/reservation_id", "\"0190a0b2-7c3d-7e4f-9a5b-6c7d8e9f0a1c\""}}),
       "Original job budget changed"},
      {"another deadline in the same execution", activeJobBudgetReading(),
       readingWith({{"observed_at", "\"2025-03-01T10:01:00Z\""},
                    {"budget/deadline", "\"2025-03-01T10:04:00Z\""},
                    {"accounting/deadline", "\"2025-03-01T10:04:00Z\""}}),
       "Original job budget changed"},
      {"other credits in the same execution", activeJobBudgetReading(),
       readingWith({{"budget/reserved_credits", "41"},
                    {"accounting/authorized_credits", "41"},
                    {"accounting/reserved_credits", "41"}}),
       "Original job budget changed"},
      {"completed work that becomes active again", completed, later, "Original job budget changed"},
      {"completed work that becomes incomplete", completed,
       readingWith({{"work_state", "\"incomplete\""}}, later), "Original job budget changed"},
      {"active work that completes", activeJobBudgetReading(),
       readingWith({{"work_state", "\"completed\""}}, later), "merged"},
      // The accounting merges by its own rules.
      {"more charged later", charged, chargedMore, "merged"},
      {"less charged later", chargedMore,
       readingWith({{"observed_at", "\"2025-03-01T10:02:00Z\""}, {"accounting/wallet_revision", "9"}},
                   charged),
       "Billing status regressed"},
      {"another snapshot at the same wallet revision", charged,
       readingWith({{"observed_at", "\"2025-03-01T10:02:00Z\""}, {"accounting/wallet_revision", "7"}},
                   chargedMore),
       "Conflicting billing snapshot"},
      {"another price version in the same execution", activeJobBudgetReading(),
       readingWith({{"accounting/price_version", "\"p2\""}}, later), "Billing response identity changed"},
  };
  for (const Case& c : cases) {
    // Both readings are parsed outside formatErrorOf(), so a mistake in the table's data ends the
    // test instead of passing for an error from accept().
    const JobBudgetStatus current = statusOf(c.current);
    const JobBudgetStatus next = statusOf(c.next);
    std::optional<JobBudgetStatus> held;
    const std::string error = formatErrorOf([&] { held = current.accept(next); });
    if (c.expected == "current") {
      // If accept() threw, held is empty, and an empty optional is not equal to a status; the
      // check therefore covers the missing result too.
      EXPECT_EQ(held, current) << c.name;
    } else if (c.expected == "next") {
      EXPECT_EQ(held, next) << c.name;
    } else if (c.expected == "merged") {
      // Must be an ASSERT: the lines below dereference held, which is empty after a refusal.
      ASSERT_EQ(error, "") << c.name;
      EXPECT_EQ(held->executionId(), current.executionId()) << c.name;
      // Work state, observation time and accounting come from the newer reading, while the
      // execution stays the one already held.
      EXPECT_EQ(held->workState(), next.workState()) << c.name;
      EXPECT_EQ(held->observedAt(), next.observedAt()) << c.name;
      EXPECT_EQ(held->accounting(), next.accounting()) << c.name;
      // Holds here because neither side of these rows has a stop reason; the next test covers a
      // reason that only the held status knows.
      EXPECT_EQ(held->budget(), next.budget()) << c.name;
    } else {
      EXPECT_EQ(error, c.expected) << c.name;
    }
  }

  const JobBudgetTarget otherTarget = JobBudgetTarget::create("job-1", "target-2");
  // Parsed against its own target, since target() would refuse it. Two valid statuses of different
  // targets are needed to reach the check in accept().
  const JobBudgetStatus other =
      JobBudgetStatus::fromJson(readingWith({{"target_id", "\"target-2\""}}), otherTarget);
  EXPECT_EQ(formatErrorOf([&] { (void)statusOf(activeJobBudgetReading()).accept(other); }),
            "Job budget account changed");
}

TEST(JobBudgetStatus, aMergeKeepsTheStopReasonAndTheHintsApplied) {
  // Goes from hint 2 straight to 4. Sequences must rise but need not be consecutive, so a lost
  // hint does not block the stop.
  const JobBudgetStatus stopped = statusOf(activeJobBudgetReading())
                                      .applyHint(JobBudgetHint::fromJson(hint(2)))
                                      .applyHint(JobBudgetHint::fromJson(hint(4)));
  ASSERT_EQ(stopped.budget().stopReason(), "budget_exhausted");
  ASSERT_EQ(stopped.hintSequence(), 4);
  // The later reading has no stop reason and still calls the work active. Taking it over as it
  // stands would make a stopped call look as if it were running again.
  const JobBudgetStatus merged =
      stopped.accept(statusOf(readingWith({{"observed_at", "\"2025-03-01T10:01:00Z\""}})));
  EXPECT_EQ(merged.budget().stopReason(), "budget_exhausted");
  EXPECT_EQ(merged.hintSequence(), 4);
  // Follows from the kept stop reason alone, as the work state and the accounting state are both
  // still active.
  EXPECT_TRUE(merged.stopping());
  EXPECT_EQ(merged.observedAt(), *utils::parseUtcInstant("2025-03-01T10:01:00Z"));
}

TEST(JobBudgetStatus, appliesOnlyNewerHintsOfItsExecutionAndBudget) {
  const JobBudgetStatus status = statusOf(activeJobBudgetReading());
  // A status already at sequence 2, so the table can offer it hints that are newer, equal and
  // older.
  const JobBudgetStatus afterTwo = status.applyHint(JobBudgetHint::fromJson(hint(2)));
  struct Case {
    const char* name;
    // The status the hint is applied to: fresh at sequence 0, or already at 2.
    JobBudgetStatus held;
    nlohmann::json hint;
    std::int64_t sequence;  // the hint sequence after it, 0 when it does not apply to `status`
    std::optional<std::string> stopReason;
  };
  // A hint counts when job, target, execution, reservation and deadline all match and its sequence
  // is higher than the one held. Hint 3 moves the status from 2 to 3, while hint 1 leaves it at 2.
  // The rows with other ids use a fresh status, where 1 would be newer than 0, so the mismatch
  // alone holds them back.
  const Case cases[] = {
      {"the first hint", status, hint(1), 1, std::nullopt},
      {"the third after the second", afterTwo, hint(3), 3, std::nullopt},
      {"the stop", afterTwo, hint(4), 4, "budget_exhausted"},
      {"the same hint again", afterTwo, hint(2), 2, std::nullopt},
      {"an older hint", afterTwo, hint(1), 2, std::nullopt},
      {"another execution", status, edited(hint(1), "execution_id", "exec-2"), 0, std::nullopt},
      {"another job", status, edited(hint(1), "job_id", "job-2"), 0, std::nullopt},
      {"another target", status, edited(hint(1), "target_id", "target-2"), 0, std::nullopt},
      {"another deadline", status, edited(hint(1), "budget/deadline", "2025-03-01T10:04:00Z"), 0,
       std::nullopt},
      {"another reservation", status, edited(hint(1), "budget/reservation_id", kOtherReservation), 0,
       std::nullopt},
  };
  for (const Case& c : cases) {
    // The hints are valid in themselves. One that does not apply is passed over without an
    // exception and the held status comes back.
    const JobBudgetStatus after = c.held.applyHint(JobBudgetHint::fromJson(c.hint));
    EXPECT_EQ(after.hintSequence(), c.sequence) << c.name;
    EXPECT_EQ(after.budget().stopReason(), c.stopReason) << c.name;
    // An unmoved sequence means the hint had no effect, so the whole status must equal the held
    // one and not just its sequence.
    if (c.sequence == c.held.hintSequence()) {
      EXPECT_EQ(after, c.held) << c.name;
    }
  }
  // A stop keeps a stop reason the budget already had.
  const JobBudgetStatus stoppedBefore = statusOf(readingWith({{"budget/stop_reason", "\"caller_left\""}}));
  // The first reason wins: the stop hint says budget_exhausted, but caller_left was there before
  // it.
  EXPECT_EQ(stoppedBefore.applyHint(JobBudgetHint::fromJson(hint(4))).budget().stopReason(), "caller_left");
}

TEST(JobBudgetStatus, itsAccountingIsTheVerifiedStatusOfTheBudgetsReservation) {
  // Copies the accounting object out of a temporary reading, which is gone after this statement.
  const nlohmann::json body = activeJobBudgetReading()["accounting"];
  // The same four values a status derives from its budget, written out by hand, so the comparison
  // below shows that both ways lead to an equal accounting.
  const BillingReservationTarget reservation(kReservation, "job_exec-1", 40, "job_call");
  const BillingReservationStatus held = BillingReservationStatus::fromJson(body, reservation);
  EXPECT_EQ(statusOf(activeJobBudgetReading()).accounting(), held);
  // Differs from held in the revision alone, 8 against 7, so the revision decides the two results
  // below.
  const BillingReservationStatus newer =
      BillingReservationStatus::fromJson(edited(body, "wallet_revision", 8), reservation);
  const BillingReservationStatus older =
      BillingReservationStatus::fromJson(edited(body, "wallet_revision", 6), reservation);
  EXPECT_EQ(held.accept(newer), newer);
  EXPECT_EQ(held.accept(older), held);
  // The body and the target both name the other reservation. Otherwise fromJson() would refuse it
  // as unverified, and accept() would not get to compare identities.
  const BillingReservationStatus elsewhere = BillingReservationStatus::fromJson(
      edited(body, "reservation_id", kOtherReservation),
      BillingReservationTarget(kOtherReservation, "job_exec-1", 40, "job_call"));
  EXPECT_EQ(formatErrorOf([&] { (void)held.accept(elsewhere); }), "Billing response identity changed");
  // A pair around the limit: 513 characters are refused here and 512 are accepted next.
  EXPECT_EQ(formatErrorOf([&] {
              (void)BillingReservationStatus::fromJson(edited(body, "stop_reason", std::string(513, 's')),
                                                       reservation);
            }),
            "Unverified billing status");
  EXPECT_EQ(formatErrorOf([&] {
              (void)BillingReservationStatus::fromJson(edited(body, "stop_reason", std::string(512, 's')),
                                                       reservation);
            }),
            "");
  // The accounting's own maximum is kept for the reading written back.
  EXPECT_EQ(statusOf(activeJobBudgetReading()).toJson()["accounting"]["max_duration_seconds"], 300);
}

TEST(JobBudgetHint, followsTheRowOfItsSequence) {
  const std::string id129 = "\"" + std::string(129, 'e') + "\"";
  struct Case {
    const char* name;
    nlohmann::json body;
    std::string error;
  };
  // Sequence, stage, warning and seconds left must fit one row. The warning threshold is exact, 30
  // for the second and 10 for the third, but the seconds left may be lower: 12 passes with a
  // threshold of 30 and 31 does not. Here nullptr goes straight to edited() and becomes a JSON
  // null, unlike in readingWith(), where it removes the member; kRemoved does that here. A null
  // warning is the same as none, whereas 0 on the stop counts as a warning. Conflicts between the
  // hint and its budget, such as 301 s left of 300, have their own message.
  const Case cases[] = {
      {"started", hint(1), ""},
      {"started with a null warning", edited(hint(1), "warning_seconds", nullptr), ""},
      {"30 seconds left", hint(2), ""},
      {"less than 30 seconds left", edited(hint(2), "remaining_seconds", 12), ""},
      {"10 seconds left", hint(3), ""},
      {"stopped", hint(4), ""},
      {"stopped with a null warning", edited(hint(4), "warning_seconds", nullptr), ""},
      {"the second with a 10 s warning", edited(hint(2), "warning_seconds", 10), "Invalid job budget hint"},
      {"the second with 31 seconds left", edited(hint(2), "remaining_seconds", 31),
       "Invalid job budget hint"},
      {"the second with a fractional warning", edited(hint(2), "warning_seconds", parseJson("30.0")),
       "Invalid job budget hint"},
      {"the second as started", edited(hint(2), "stage", "started"), "Invalid job budget hint"},
      {"the second without a warning", edited(hint(2), "warning_seconds", kRemoved),
       "Invalid job budget hint"},
      {"the third with a 30 s warning", edited(hint(3), "warning_seconds", 30), "Invalid job budget hint"},
      {"the third with 11 seconds left", edited(hint(3), "remaining_seconds", 11), "Invalid job budget hint"},
      {"the first with a warning", edited(hint(1), "warning_seconds", 30), "Invalid job budget hint"},
      {"the first as a warning", edited(hint(1), "stage", "warning"), "Invalid job budget hint"},
      {"the stop with 1 second left", edited(hint(4), "remaining_seconds", 1), "Invalid job budget hint"},
      {"the stop with a warning", edited(hint(4), "warning_seconds", 0), "Invalid job budget hint"},
      {"sequence 0", edited(hint(1), "sequence", 0), "Invalid job budget hint"},
      {"sequence 5", edited(hint(4), "sequence", 5), "Invalid job budget hint"},
      {"a fractional sequence", edited(hint(1), "sequence", parseJson("1.0")), "Invalid job budget hint"},
      {"a sequence as text", edited(hint(1), "sequence", "1"), "Invalid job budget hint"},
      {"negative seconds left", edited(hint(1), "remaining_seconds", -1), "Invalid job budget hint"},
      {"fractional seconds left", edited(hint(1), "remaining_seconds", 1.5), "Invalid job budget hint"},
      {"no seconds left", edited(hint(1), "remaining_seconds", kRemoved), "Invalid job budget hint"},
      {"no stage", edited(hint(1), "stage", kRemoved), "Invalid job budget hint"},
      {"a job id with a slash", edited(hint(1), "job_id", "job/1"), "Invalid job budget hint"},
      {"no target", edited(hint(1), "target_id", kRemoved), "Invalid job budget hint"},
      {"an execution id of 129 characters", edited(hint(1), "execution_id", parseJson(id129)),
       "Invalid job budget hint"},
      {"not an object", parseJson("7"), "Invalid job budget hint"},
      {"a stop without a stop reason", edited(hint(4), "budget/stop_reason", kRemoved),
       "Inconsistent job budget hint"},
      {"a start with a stop reason", edited(hint(1), "budget/stop_reason", "ended"),
       "Inconsistent job budget hint"},
      {"more seconds left than the maximum", edited(hint(1), "remaining_seconds", 301),
       "Inconsistent job budget hint"},
      {"a budget under a shared limit",
       edited(hint(1), "budget/session_limit",
              parseJson(
                  R"({"session_id": "s", "max_duration_seconds": 1, "deadline": "2025-03-01T10:05:00Z"})")),
       "Unverified job budget"},
      {"a budget deadline in 2019", edited(hint(1), "budget/deadline", "2019-06-01T10:05:00Z"),
       "Missing original job authorization"},
  };
  for (const Case& c : cases) {
    // Set only if fromJson() returns, so refused rows skip the round trip.
    std::optional<JobBudgetHint> read;
    EXPECT_EQ(formatErrorOf([&] { read = JobBudgetHint::fromJson(c.body); }), c.error) << c.name;
    if (read) {
      // A hint written out and read again must equal the first one, including the rows whose
      // warning was null.
      EXPECT_EQ(JobBudgetHint::fromJson(read->toJson()), *read) << c.name;
    }
  }
  const JobBudgetHint stop = JobBudgetHint::fromJson(hint(4));
  EXPECT_EQ(stop.stage(), "stopped");
  EXPECT_EQ(stop.sequence(), 4);
  // Derived from the hint's execution_id as in a reading, which lets both describe the same call
  // without naming it in the JSON.
  EXPECT_EQ(stop.budget().callId(), "job_exec-1");
  EXPECT_EQ(stop.budget().stopReason(), "budget_exhausted");
}

}  // namespace
}  // namespace velmora::testing
