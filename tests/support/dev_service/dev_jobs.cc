/*
 * Plays the call tasks of a demo account: jobs are kept as JSON, a timer moves the running one
 * forward, and the endpoints read and edit the same State. The constructor fills the State and
 * registers the handlers; the first streamOpened() starts the timer. A step finishes the recipient
 * being called and calls the next, sending a job_budget event for the new call and a job_status
 * event for the job. Edits through the endpoints end in State::changed() too, which refreshes the
 * time and totals before the event goes out. Handlers and timer hold weak pointers, so they do
 * nothing once DevJobs and its State are gone.
 */
#include "tests/support/dev_service/dev_jobs.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <utility>
#include <vector>

#include "engine/async/periodic_timer.h"

namespace velmora::testing {
namespace {

using nlohmann::json;
using R = const RecordedRequest&;

std::int64_t nowSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

// The time is broken down in UTC, which the closing Z states: 1735689600 gives
// 2025-01-01T00:00:00Z. The text has 20 characters for a four-digit year, so the buffer has room
// to spare.
std::string isoOf(std::int64_t seconds) {
  const std::time_t when = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// The end and the cost follow from the start and the length. The cost uses whole-number division:
// 74 seconds cost 4 + 74 / 15 = 8 cents, while a call of 0 seconds costs nothing. The conversation
// id and failure code are left out when empty, so a reader has to test for them.
json attempt(int number, std::int64_t started, const std::string& disposition, int seconds,
             const std::string& conversation = "", const std::string& failureCode = "") {
  json one{{"attempt_number", number},      {"started_at", started},
           {"ended_at", started + seconds}, {"duration_seconds", seconds},
           {"disposition", disposition},    {"cost_cents", seconds > 0 ? 4 + seconds / 15 : 0}};
  if (!conversation.empty()) one["conversation_id"] = conversation;
  if (!failureCode.empty()) one["failure_code"] = failureCode;
  return one;
}

json transcript(const std::string& name, const std::string& slot) {
  return json::array({
      {{"role", "ai"},
       {"text", "Hi " + name + ", this is the assistant of Lumen Hair Studio calling about your visit."}},
      {{"role", "user"}, {"text", "Oh hi, yes."}},
      {{"role", "ai"}, {"text", "We have an opening " + slot + ". Would that work for you?"}},
      {{"role", "user"}, {"text", "That works, please book it."}},
      {{"role", "ai"}, {"text", "Done. You will get a text confirmation shortly. Have a great day!"}},
  });
}

// The keys in collected_data are the ones aggregate() counts, and "booked" is the outcome it takes
// as a success, so these names must change together. ai_analysis is a text that contains JSON, not
// a nested object; whoever reads it has to parse it a second time.
json bookedResult(const std::string& name, const std::string& slot, bool confirmed) {
  return {
      {"outcome", confirmed ? "booked" : "callback_requested"},
      {"summary",
       confirmed ? name + " booked the **" + slot + "** opening." : name + " asked to be called back."},
      {"collected_data", {{"preferred_slot", slot}, {"confirmed", confirmed}}},
      {"question_responses", {{{"question", "Which time suits you?"}, {"response", slot}}}},
      {"ai_analysis",
       json({{"sentiment", confirmed ? "positive" : "neutral"}, {"follow_up_needed", !confirmed}}).dump()},
      {"transcript", transcript(name, slot)}};
}

// A null attempts or result leaves the member out altogether. Deletion and the totals rely on
// this: a recipient without attempts has no call history, and one without a result adds no
// outcome.
json target(const std::string& id, const std::string& name, const std::string& phone,
            const std::string& status, json attempts = json(), json result = json()) {
  json one{{"target_id", id}, {"name", name}, {"phone", phone}, {"status", status}};
  if (!attempts.is_null()) one["attempts"] = std::move(attempts);
  if (!result.is_null()) one["result"] = std::move(result);
  return one;
}

// The two keys to collect match the ones bookedResult() fills in. The context is left out when
// empty.
json mission(const std::string& objective, const std::string& context = "") {
  json out{{"objective", objective}, {"tone", "friendly"}};
  if (!context.empty()) out["context"] = context;
  out["data_to_collect"] = json::array(
      {{{"key", "preferred_slot"}, {"type", "text"}}, {{"key", "confirmed"}, {"type", "boolean"}}});
  return out;
}

// The type decides whether changed() keeps totals: "parallel_batch" gets them, "single" does not.
// Only a job built as "in_progress" gets a mission context. updated_at starts equal to created_at
// until the first change.
json job(const std::string& id, const std::string& status, const std::string& objective, std::int64_t created,
         json targets, const std::string& type = "parallel_batch") {
  return {
      {"job_id", id},
      {"job_type", type},
      {"status", status},
      {"mission", mission(objective, status == "in_progress"
                                         ? "Offer the openings of next week first. Never promise a discount."
                                         : "")},
      {"success_criteria",
       {{"possible_outcomes", json::array({json{{"outcome", "booked"}, {"is_success", true}},
                                           json{{"outcome", "callback_requested"}}})}}},
      {"targets", std::move(targets)},
      {"caller_id", "+14155550142"},
      {"created_at", created},
      {"updated_at", created}};
}

// The reservation of a demo call: a time-ordered id whose last digits name the call.
std::string reservationOf(int call) {
  // Twelve hexadecimal digits and the terminator: call 1 ends in 000000000001 and call 10 in
  // 00000000000a.
  char tail[13];
  std::snprintf(tail, sizeof tail, "%012x", call);
  return std::string("0190a0b2-7c3d-7e4f-8a5b-") + tail;
}

// The 40 credits and 300 seconds are repeated in readingOf(), and the 300 also in callStarted(),
// so a change here has to be made there as well. The deadline comes in as seconds and goes out as
// an ISO text.
json budgetOf(const std::string& reservation, std::int64_t deadline, const std::string& stopReason = "") {
  json budget{{"reservation_id", reservation},
              {"reserved_credits", 40},
              {"max_duration_seconds", 300},
              {"deadline", isoOf(deadline)}};
  if (!stopReason.empty()) budget["stop_reason"] = stopReason;
  return budget;
}

// A call of the running task as its budget reports it.
struct DemoCall {
  // The first five members are filled by position, in callStarted() and in the constructor, so
  // their order matters.
  std::string jobId;
  std::string targetId;
  std::string executionId;
  std::string reservation;
  std::int64_t deadline = 0;
  bool ended = false;
  // Stays 0 until step() ends the call.
  std::int64_t charged = 0;
};

// The accounting follows from ended and charged alone. An active call shows 40 credits reserved, 0
// charged and 0 released; after step() ends it with 6 charged it shows 0 reserved, 6 charged and
// 34 released. For an ended call, charged and released add up to the 40 authorized.
json readingOf(const DemoCall& call) {
  const std::int64_t now = nowSeconds();
  json accounting{{"reservation_id", call.reservation},
                  {"session_id", "job_" + call.executionId},
                  {"service", "job_call"},
                  {"state", call.ended ? "settled" : "active"},
                  {"wallet_revision", 7},
                  {"authorized_credits", 40},
                  {"reserved_credits", call.ended ? 0 : 40},
                  {"credits_charged", call.charged},
                  {"released_credits", call.ended ? 40 - call.charged : 0},
                  {"customer_charge_final", call.ended},
                  {"termination_confirmed", call.ended},
                  {"price_version", "p1"},
                  {"deadline", isoOf(call.deadline)},
                  {"max_duration_seconds", 300}};
  return {{"job_id", call.jobId},
          {"target_id", call.targetId},
          {"execution_id", call.executionId},
          {"work_state", call.ended ? "completed" : "active"},
          {"observed_at", isoOf(now)},
          {"budget", budgetOf(call.reservation, call.deadline)},
          {"accounting", accounting}};
}

// A blocked number, filled by position. The phone acts as the key, since blocking a number again
// replaces its entry; added is in seconds and becomes an ISO text in the list.
struct Blocked {
  std::string phone;
  std::string reason;
  std::string note;
  std::int64_t added;
};

}  // namespace

// Owned by DevJobs; handlers and timer take a shared pointer just for the length of one run.
// Nothing in here locks, so a step and a handler must not run at the same time.
struct DevJobs::State {
  DevJobHooks hooks;
  std::vector<json> jobs;  // newest first
  std::vector<Blocked> blocked;
  // Started by the first streamOpened(), stopped when the running job completes or DevJobs is
  // destroyed.
  engine::PeriodicTimer ticker;
  // Stays true after the ticker has stopped, so a stream opened later does not start it again.
  bool started = false;
  // Holds at most one call per job and recipient. Ended calls stay, so their settled budget can
  // still be read.
  std::vector<DemoCall> calls;
  int callCount = 0;
  // Job creation: the answer of every request id once created, and whether a first answer was lost yet.
  std::map<std::string, json> createdByRequest;
  bool answerLost = false;

  // Null for a recipient with no call on record here, such as t1, whose seeded attempt has no
  // DemoCall. The pointer holds until callStarted() next changes the vector.
  DemoCall* call(const std::string& jobId, const std::string& targetId) {
    for (DemoCall& one : calls) {
      if (one.jobId == jobId && one.targetId == targetId) return &one;
    }
    return nullptr;
  }

  // The budget hint of a call that starts: the service sends it with the call's budget.
  void callStarted(const std::string& jobId, const std::string& targetId) {
    // The counter rises before use, so each call gets its own reservation. The deadline lies 300
    // seconds ahead, the same as the limit in the budget.
    DemoCall started{jobId, targetId, "exec-" + targetId, reservationOf(++callCount), nowSeconds() + 300};
    // An earlier call to the same recipient is dropped first; otherwise call() would keep finding
    // the old, ended one after a retry.
    std::erase_if(calls, [&](const DemoCall& c) { return c.jobId == jobId && c.targetId == targetId; });
    calls.push_back(started);
    hooks.send("job_budget", {{"job_id", jobId},
                              {"target_id", targetId},
                              {"execution_id", started.executionId},
                              {"sequence", 1},
                              {"stage", "started"},
                              {"remaining_seconds", 300},
                              {"budget", budgetOf(started.reservation, started.deadline)}});
  }

  // The pointer refers into the vector, so creating or deleting a job makes it invalid.
  json* find(const std::string& id) {
    for (json& one : jobs) {
      if (one["job_id"] == id) return &one;
    }
    return nullptr;
  }

  // Adds one for a recipient whose status is one of the four final ones. The seeded running job
  // has t1 completed and t2 failed, so it gives 2 of 5.
  static int finished(const json& job) {
    int done = 0;
    for (const json& t : job["targets"]) {
      const std::string status = t.value("status", "");
      done += status == "completed" || status == "failed" || status == "skipped" || status == "cancelled";
    }
    return done;
  }

  // The short form shared by the job list, the job_status event and the answer to a creation. The
  // finished count is taken afresh here, so it does not depend on the stored totals.
  static json summary(const json& job) {
    return {{"job_id", job["job_id"]},
            {"status", job["status"]},
            {"objective", job["mission"]["objective"]},
            // The event carries its times as ISO 8601 texts, as the activity feed reads them.
            {"created_at", isoOf(job["created_at"].get<std::int64_t>())},
            {"updated_at", isoOf(job["updated_at"].get<std::int64_t>())},
            {"total_targets", job["targets"].size()},
            {"finished_targets", finished(job)}};
  }

  // The service's totals of a batch task, as it keeps them while the task runs: recipient counts, outcomes,
  // call time and credits, and per collected key its yes/no counts or its values' frequencies.
  static void aggregate(json& job) {
    // The totals start from zero on each run and replace the stored ones, so running this twice
    // counts nothing double. The seeded running job gives completed 1, failed 1, pending 2,
    // successful 1, 74 seconds and 8 cents.
    json totals{{"total_targets", job["targets"].size()},
                {"completed", 0},
                {"successful", 0},
                {"failed", 0},
                {"pending", 0},
                {"outcomes", json::object()},
                {"total_duration_seconds", 0},
                {"total_cost_cents", 0}};
    json confirmed{{"type", "boolean"}, {"true_count", 0}, {"false_count", 0}, {"total_count", 0}};
    json slots{{"type", "frequency"}, {"frequency", json::object()}, {"total_count", 0}};
    // Zero stands for no attempt seen yet.
    std::int64_t first = 0;
    std::int64_t last = 0;
    for (const json& t : job["targets"]) {
      const std::string status = t["status"];
      if (status == "completed") totals["completed"] = totals["completed"].get<int>() + 1;
      if (status == "failed") totals["failed"] = totals["failed"].get<int>() + 1;
      // A queued recipient counts as pending. One in progress falls in none of the three counts,
      // so their sum can be below total_targets.
      if (status == "pending" || status == "queued") totals["pending"] = totals["pending"].get<int>() + 1;
      for (const json& a : t.value("attempts", json::array())) {
        totals["total_duration_seconds"] =
            totals["total_duration_seconds"].get<std::int64_t>() + a.value("duration_seconds", 0);
        totals["total_cost_cents"] =
            totals["total_cost_cents"].get<std::int64_t>() + a.value("cost_cents", 0);
        // The first call time is the earliest start, the last one the latest end; an attempt
        // without an end counts with its start. In the seeded running job they are 3000 and 1800
        // seconds before now, the second from t2's busy attempt of 0 seconds.
        const std::int64_t started = a.value("started_at", std::int64_t{0});
        if (first == 0 || started < first) first = started;
        last = std::max(last, a.value("ended_at", started));
      }
      // A recipient without a result has been counted by status and call time above, but has no
      // outcome or collected data to add.
      if (!t.contains("result")) continue;
      const json& result = t["result"];
      const std::string outcome = result.value("outcome", "");
      if (!outcome.empty()) {
        totals["outcomes"][outcome] = totals["outcomes"].value(outcome, 0) + 1;
        // Success depends on the outcome and not on the status: a completed call that ended in
        // "callback_requested" raises completed but not successful.
        if (outcome == "booked") totals["successful"] = totals["successful"].get<int>() + 1;
      }
      const json data = result.value("collected_data", json::object());
      if (data.contains("confirmed")) {
        // The boolean picks which of the two counters rises, so true_count and false_count add up
        // to total_count.
        confirmed[data["confirmed"].get<bool>() ? "true_count" : "false_count"] =
            confirmed[data["confirmed"].get<bool>() ? "true_count" : "false_count"].get<int>() + 1;
        confirmed["total_count"] = confirmed["total_count"].get<int>() + 1;
      }
      if (data.contains("preferred_slot")) {
        const std::string slot = data["preferred_slot"];
        slots["frequency"][slot] = slots["frequency"].value(slot, 0) + 1;
        slots["total_count"] = slots["total_count"].get<int>() + 1;
      }
    }
    // Without an attempt both call times are left out, instead of being sent as 0.
    if (first > 0) {
      totals["first_call_at"] = first;
      totals["last_call_at"] = last;
    }
    // Present even when nothing was collected, with zero counts and an empty frequency object.
    totals["aggregated_data"] = {{"confirmed", confirmed}, {"preferred_slot", slots}};
    job["aggregate_results"] = std::move(totals);
  }

  // Call this after the edit is complete, since the event is built from the job as it stands. The
  // time is set first so that the event carries the new one.
  void changed(json& job) {
    job["updated_at"] = nowSeconds();
    // job_demo_completed keeps its handwritten totals; a recount would turn its 19 cents into 8 +
    // 9 + 5 = 22.
    if (job["job_type"] == "parallel_batch" && job["job_id"] != "job_demo_completed") aggregate(job);
    json event = summary(job);
    hooks.send("job_status", event);
    hooks.announce("Job status sent: " + job["job_id"].get<std::string>() + " " +
                   job["status"].get<std::string>() + " " + std::to_string(finished(job)) + "/" +
                   std::to_string(job["targets"].size()));
  }

  // The running task: its next recipient is called; once nobody is left, it completes.
  void step() {
    // A running job that was paused, ended or deleted is left alone. The ticker goes on meanwhile,
    // so setting the status back to "in_progress" lets the calls continue.
    json* running = find(kRunningJob);
    if (!running || (*running)["status"] != "in_progress") return;
    json& targets = (*running)["targets"];
    for (json& t : targets) {
      if (t["status"] == "in_progress") {
        const std::string name = t["name"];
        // The length of the name, spaces included, decides the result, so a run can be repeated
        // with the same outcome. The names of t3 and t4 have 9 characters and ask for a callback;
        // the name of t5 has 10 and is booked.
        const bool confirmed = name.size() % 2 == 0;
        t["status"] = "completed";
        // From here on the budget endpoint reports this call as settled.
        if (DemoCall* ended = call(kRunningJob, t["target_id"])) {
          ended->ended = true;
          ended->charged = 6;
        }
        // The new attempt replaces the list, so a retried recipient loses the earlier attempts. It
        // starts 60 seconds ago and lasts 58, which places its end just before now.
        t["attempts"] = json::array(
            {attempt(1, nowSeconds() - 60, "answered", 58, "conv_" + t["target_id"].get<std::string>())});
        t["result"] = bookedResult(name, confirmed ? "Tuesday at 10:30" : "Thursday afternoon", confirmed);
        break;
      }
    }
    bool calling = false;
    // Runs after the current call was finished, so one recipient at most is being called. The
    // order of the list decides who is next: t2, retried while t3 is being called, comes before
    // t4.
    for (json& t : targets) {
      if (t["status"] == "pending" || t["status"] == "queued") {
        t["status"] = "in_progress";
        // The job_budget event goes out before the job_status event that changed() sends below.
        callStarted(kRunningJob, t["target_id"]);
        calling = true;
        break;
      }
    }
    // Nobody was left to call. With the seeded recipients this is the third step: t3 ends and t4
    // starts, t4 ends and t5 starts, then t5 ends and the job completes.
    if (!calling) {
      (*running)["status"] = "completed";
      ticker.stop();
    }
    changed(*running);
  }
};

// The jobs are appended from the newest, an hour old, to the oldest, seven days old, which gives
// the order the list needs. Their times are counted back from now, so the demo looks recent
// whenever it starts.
DevJobs::DevJobs(FakeService& service, const std::string& api, DevJobHooks hooks)
    : state_(std::make_shared<State>()) {
  State& s = *state_;
  s.hooks = std::move(hooks);
  const std::int64_t now = nowSeconds();
  const std::int64_t day = 86400;

  // Recipients stand at different points of a run, so the first step has a call to finish and
  // another to start. t3 is in progress and needs the matching entry in calls added below.
  s.jobs.push_back(job(kRunningJob, "in_progress", "Offer next week's openings to clients due for a cut",
                       now - 3600,
                       json::array({
                           target("t1", "Ava Thompson", "+14155550111", "completed",
                                  json::array({attempt(1, now - 3000, "answered", 74, "conv_t1")}),
                                  bookedResult("Ava", "Tuesday at 10:30", true)),
                           target("t2", "Noah Kim", "+14155550112", "failed",
                                  json::array({attempt(1, now - 2800, "no_answer", 0, "", "no_answer"),
                                               attempt(2, now - 1800, "busy", 0, "", "busy")})),
                           target("t3", "Mia Lopez", "+14155550113", "in_progress"),
                           target("t4", "Liam Chen", "+14155550114", "pending"),
                           target("t5", "Zoe Martin", "+14155550115", "pending"),
                       })));
  {
    // The first recipient's analysis comes as the service often sends it: fenced, repeating the outcome
    // and the summary beside findings of its own; the middle of the call was left out of the transcript.
    json& ava = s.jobs.back()["targets"][0];
    ava["result"]["ai_analysis"] =
        "```json\n" +
        json({{"outcome", "booked"},
              {"summary", "Ava booked the Tuesday at 10:30 opening."},
              {"sentiment", "positive"},
              {"customer_signals",
               {{"price_sensitive", false}, {"mentioned", {"parking", "a friend's referral"}}}}})
            .dump(2) +
        "\n```";
    ava["result"]["transcript_omitted_after"] = 3;
    ava["attempts"][0]["recording_s3_key"] = "recordings/t1.wav";
    json& noah = s.jobs.back()["targets"][1];
    noah["attempts"][1]["cost_pending"] = true;
  }
  // Called directly and not through changed(), because seeding should send no event and leave
  // updated_at as it is.
  State::aggregate(s.jobs.back());
  // The call to t3 is a minute into its 300 seconds, hence 240 left. It takes reservation 1, and
  // the next call gets 2.
  s.calls.push_back({kRunningJob, "t3", "exec-t3", reservationOf(++s.callCount), now + 240});
  s.jobs.push_back(job("job_demo_scheduled", "scheduled", "Remind Saturday clients of their appointments",
                       now - 2 * 3600,
                       json::array({target("s1", "Ethan Brooks", "+14155550121", "pending"),
                                    target("s2", "Chloe Rivera", "+14155550122", "pending"),
                                    target("s3", "Lucas Wright", "+14155550123", "pending")})));
  s.jobs.back()["scheduling"] = {{"start_at", now + day}, {"ignore_calling_window", false}};
  s.jobs.back()["mission"]["persona"] = "Calling for Bright Smile Dental";
  s.jobs.back()["mission"]["questions"] = json::array(
      {{{"question", "Can you still make it on Saturday?"}, {"follow_up", "Which time suits you better?"}}});
  s.jobs.back()["constraints"] = {{"do_not_share", {"Other patients' names"}},
                                  {"max_duration_seconds", 300},
                                  {"verification_required", {{"verify_speaking_to", "the patient"}}}};
  // The start is kept on the job and on its recipients; the schedule endpoint later moves a single
  // recipient without touching the job's start.
  for (json& t : s.jobs.back()["targets"]) t["scheduled_at"] = now + day;
  s.jobs.push_back(
      job("job_demo_paused", "paused", "Ask last month's clients for a review", now - day,
          json::array({target("p1", "Grace Hall", "+14155550131", "completed",
                              json::array({attempt(1, now - day + 600, "answered", 45, "conv_p1")}),
                              bookedResult("Grace", "next Monday", false)),
                       target("p2", "Henry Adams", "+14155550132", "pending")})));
  // Removed again when the status endpoint sets the job to "queued".
  s.jobs.back()["pause_reason"] = "subscription_required";
  s.jobs.push_back(
      job("job_demo_completed", "completed", "Confirm tomorrow's colour appointments", now - 2 * day,
          json::array({target("c1", "Emma Scott", "+14155550141", "completed",
                              json::array({attempt(1, now - 2 * day + 900, "answered", 63, "conv_c1")}),
                              bookedResult("Emma", "10:00", true)),
                       target("c2", "Oliver Young", "+14155550143", "completed",
                              json::array({attempt(1, now - 2 * day + 1200, "answered", 81, "conv_c2")}),
                              bookedResult("Oliver", "14:30", true)),
                       target("c3", "Sophia King", "+14155550144", "completed",
                              json::array({attempt(1, now - 2 * day + 1500, "voicemail", 20, "conv_c3")}),
                              json{{"outcome", "voicemail"}, {"summary", "Left a voicemail."}})})));
  // Written by hand, since changed() leaves this job out of the recount.
  s.jobs.back()["aggregate_results"] = {{"total_targets", 3},
                                        {"completed", 3},
                                        {"successful", 2},
                                        {"failed", 0},
                                        {"pending", 0},
                                        {"outcomes", {{"booked", 2}, {"voicemail", 1}}},
                                        {"total_cost_cents", 19},
                                        {"first_call_at", now - 2 * day + 900},
                                        {"last_call_at", now - 2 * day + 1600}};
  s.jobs.push_back(
      job("job_demo_partial", "partially_completed", "Invite regulars to the spring open day", now - 3 * day,
          json::array(
              {target("r1", "Jack Green", "+14155550151", "completed",
                      json::array({attempt(1, now - 3 * day + 600, "answered", 52, "conv_r1")}),
                      bookedResult("Jack", "Saturday", true)),
               target("r2", "Lily Baker", "+14155550152", "failed",
                      json::array({attempt(1, now - 3 * day + 900, "failed", 0, "", "call_rejected")}))})));
  // Needs an explicit count, as a seeded job does not pass through changed(): one completed and
  // booked, one failed, and 4 + 52 / 15 = 7 cents.
  State::aggregate(s.jobs.back());
  s.jobs.push_back(
      job("job_demo_single", "failed", "Check whether the supplier can deliver on Friday", now - 4 * day,
          json::array({target("f1", "Bayside Supplies", "+14155550161", "failed",
                              json::array({attempt(1, now - 4 * day + 300, "failed", 0, "", "timeout")}))}),
          "single"));
  s.jobs.push_back(job("job_demo_queued", "queued", "Ask new clients how their first visit went",
                       now - 5 * day,
                       json::array({target("q1", "Ella Turner", "+14155550171", "queued"),
                                    target("q2", "Mason Hill", "+14155550172", "queued")})));
  s.jobs.push_back(job("job_demo_cancelled", "cancelled", "Reschedule the stylists' training day",
                       now - 6 * day, json::array({target("x1", "Ruby Ward", "+14155550181", "cancelled")})));
  // A draft has no objective yet, so the app gets an empty text for it.
  s.jobs.push_back(job("job_demo_draft", "draft", "", now - 7 * day,
                       json::array({target("d1", "Leo Foster", "+14155550191", "pending")}), "single"));

  // Newest first, as the block endpoint puts a new entry in front.
  s.blocked = {{"+14155550199", "callee_request", "", now - 8 * day},
               {"+14155550198", "manual", "Requested by email", now - 12 * day},
               {"+14155550197", "complaint", "", now - 20 * day}};

  // The service can keep the handlers longer than DevJobs lives. A shared pointer in them would
  // keep the State, and the ticker in it, alive as well.
  std::weak_ptr<State> weak = state_;
  // Begins every handler below. The returned pointer keeps the State alive until the handler is
  // done; null means stop, either because the State is gone or because authorize refused and has
  // already filled the reply.
  const auto guard = [weak](R request, FakeReply& reply) -> std::shared_ptr<State> {
    std::shared_ptr<State> held = weak.lock();
    if (!held || !held->hooks.authorize(request, reply)) return nullptr;
    return held;
  };

  service.onGet(api + "/me/jobs", [guard](R request, FakeReply& reply) {
    const std::shared_ptr<State> held = guard(request, reply);
    if (!held) return;
    // An empty or absent status lists every job; otherwise the match is exact. If the query
    // repeats the name, the last value counts.
    std::string status;
    for (const auto& [name, value] : request.query) {
      if (name == "status") status = value;
    }
    json rows = json::array();
    for (const json& one : held->jobs) {
      if (status.empty() || one["status"] == status) rows.push_back(State::summary(one));
    }
    reply.json({{"jobs", rows}});
  });
  service.onGet(api + "/me/jobs/:id", [guard](R request, FakeReply& reply) {
    const std::shared_ptr<State> held = guard(request, reply);
    if (!held) return;
    const json* one = held->find(request.params.at("id"));
    if (!one) {
      reply.json({{"code", "not_found"}, {"message", "No such job"}}, 404);
      return;
    }
    reply.json(*one);
  });
  service.onPatch(api + "/me/jobs/:id/status", [guard](R request, FakeReply& reply) {
    const std::shared_ptr<State> held = guard(request, reply);
    if (!held) return;
    json* one = held->find(request.params.at("id"));
    const json body = request.json();
    // An unknown job gets the same 400 as a bad body. The status may be any text; it is stored
    // without a check of the change from the old one.
    if (!one || !body.is_object() || !body.contains("status") || !body["status"].is_string()) {
      reply.json({{"code", "invalid_request"}}, 400);
      return;
    }
    (*one)["status"] = body["status"];
    // Only going back to the queue clears the reason; another status leaves it in place.
    if (body["status"] == "queued") (*one).erase("pause_reason");
    held->changed(*one);
    reply.json(json::object());
  });
  // The edit of a task that has not ended: the mission (the lists only while it is not calling), the
  // outcomes, the limits, the start and the recipients' names.
  service.onPut(api + "/me/jobs/:id", [guard](R request, FakeReply& reply) {
    const std::shared_ptr<State> held = guard(request, reply);
    if (!held) return;
    json* one = held->find(request.params.at("id"));
    const json body = request.json();
    if (!one || !body.is_object() || !body.contains("mission") || !body["mission"].is_object()) {
      reply.json({{"code", "invalid_request"}}, 400);
      return;
    }
    const std::string status = (*one)["status"];
    // These four statuses are final: no member of an ended job may change, so the refusal comes
    // before the first edit.
    if (status == "completed" || status == "failed" || status == "cancelled" ||
        status == "partially_completed") {
      reply.json({{"code", "job_not_editable"}, {"message", "This call task has ended"}}, 409);
      return;
    }
    // The edit works on a copy that is stored at the end. Mission members not named in the two
    // lists below are carried over.
    json mission = (*one)["mission"];
    // A member missing from the body is cleared, so the client has to send the full mission. The
    // objective is the exception and stays: a body with just an objective removes context, tone
    // and persona.
    for (const char* key : {"objective", "context", "tone", "persona"}) {
      if (body["mission"].contains(key)) {
        mission[key] = body["mission"][key];
      } else if (std::string(key) != "objective") {
        mission.erase(key);
      }
    }
    // While the job is calling, the parts below are ignored without an error; the reply shows the
    // job as stored, so the client can see what was not taken over.
    if (status != "in_progress") {
      for (const char* key : {"questions", "data_to_collect"}) {
        if (body["mission"].contains(key)) {
          mission[key] = body["mission"][key];
        } else {
          mission.erase(key);
        }
      }
      // As with the mission lists, a missing member removes the stored one.
      if (body.contains("success_criteria")) {
        (*one)["success_criteria"] = body["success_criteria"];
      } else {
        (*one).erase("success_criteria");
      }
      if (body.contains("constraints")) {
        (*one)["constraints"] = body["constraints"];
      } else {
        (*one).erase("constraints");
      }
      // Treated differently from the limits: a body without scheduling leaves the stored one
      // alone, and one without start_at clears just the start. Other members, such as
      // ignore_calling_window, stay.
      if (body.contains("scheduling") && body["scheduling"].is_object()) {
        if (body["scheduling"].contains("start_at")) {
          (*one)["scheduling"]["start_at"] = body["scheduling"]["start_at"];
        } else if ((*one).contains("scheduling")) {
          (*one)["scheduling"].erase("start_at");
        }
      }
      if (body.contains("targets") && body["targets"].is_array()) {
        // Recipients are matched by id and only their names are taken over. An unknown id is
        // skipped, so an edit can neither add nor remove a recipient.
        for (const json& renamed : body["targets"]) {
          for (json& t : (*one)["targets"]) {
            if (renamed.is_object() && t["target_id"] == renamed.value("target_id", ""))
              t["name"] = renamed["name"];
          }
        }
      }
    }
    (*one)["mission"] = std::move(mission);
    held->changed(*one);
    reply.json(*one);
  });
  service.onDelete(api + "/me/jobs/:id", [guard](R request, FakeReply& reply) {
    const std::shared_ptr<State> held = guard(request, reply);
    if (!held) return;
    json* one = held->find(request.params.at("id"));
    if (!one) {
      reply.json({{"code", "not_found"}}, 404);
      return;
    }
    // One recipient with an attempt is enough to keep the job. job_demo_scheduled can be deleted,
    // job_demo_paused cannot, because p1 was called.
    for (const json& t : (*one)["targets"]) {
      if (t.contains("attempts") && !t["attempts"].empty()) {
        reply.json({{"code", "job_history_retained"}, {"message", "The job has call history"}}, 409);
        return;
      }
    }
    // The predicate takes the id from the request, since *one may hold another job while erase_if
    // moves the elements.
    std::erase_if(held->jobs, [&](const json& j) { return j["job_id"] == request.params.at("id"); });
    held->hooks.announce("Job deleted: " + request.params.at("id"));
    reply.json(json::object());
  });
  // A new job from the wizard, once per request id: the same request id is answered with the same job. The
  // run's first request is created but its answer is lost (504), so the wizard shows its recovery.
  service.onPost(api + "/me/jobs", [guard](R request, FakeReply& reply) {
    const std::shared_ptr<State> held = guard(request, reply);
    if (!held) return;
    const json body = request.json();
    if (!body.is_object() || !body.contains("request_id") || !body["request_id"].is_string() ||
        !body.contains("targets") || !body["targets"].is_array() || body["targets"].empty()) {
      reply.json({{"code", "invalid_request"}, {"message", "A job needs a request id and recipients"}}, 400);
      return;
    }
    const std::string requestId = body["request_id"];
    // Checked before anything is created. The stored answer is the one from the creation, so a
    // repeat still reads "queued" after the job has moved on.
    if (const auto found = held->createdByRequest.find(requestId); found != held->createdByRequest.end()) {
      reply.json(found->second);
      return;
    }
    const std::int64_t now = nowSeconds();
    // The map does not shrink when a job is deleted, so its size gives a number that was not used
    // before.
    const std::string id = "job_new_" + std::to_string(held->createdByRequest.size() + 1);
    json targets = json::array();
    for (const json& one : body["targets"]) {
      // Taken before the recipient is added, so the ids count from 1: job_new_1_t1, job_new_1_t2.
      const std::string index = std::to_string(targets.size() + 1);
      targets.push_back(
          target(id + "_t" + index, one.value("name", std::string()), one.value("phone", ""), "pending"));
    }
    // Built with an empty objective and the default caller; the mission and caller of the body
    // replace them when sent.
    json created = job(id, "queued", "", now, targets, body.value("job_type", std::string("single")));
    if (body.contains("mission") && body["mission"].is_object()) created["mission"] = body["mission"];
    if (body.contains("caller_id")) created["caller_id"] = body["caller_id"];
    // Put in front to keep the newest first. This moves the other jobs, so pointers from find() do
    // not survive it.
    held->jobs.insert(held->jobs.begin(), created);
    json answer = State::summary(created);
    answer["request_id"] = requestId;
    // Stored before the answer is held back below, so a repeated request or a lookup by request id
    // finds the job although the client got a 504.
    held->createdByRequest[requestId] = answer;
    held->hooks.announce("Job created: " + id + " for request " + requestId);
    if (!held->answerLost) {
      held->answerLost = true;
      reply.json({{"code", "gateway_timeout"}, {"message", "The answer was lost on the way"}}, 504);
      return;
    }
    reply.json(answer);
  });
  service.onGet(api + "/me/jobs/requests/:id", [guard](R request, FakeReply& reply) {
    const std::shared_ptr<State> held = guard(request, reply);
    if (!held) return;
    // The way to recover after a lost answer: a hit returns the creation's answer, a 404 says no
    // job is known for this request id.
    const auto found = held->createdByRequest.find(request.params.at("id"));
    if (found == held->createdByRequest.end()) {
      reply.json({{"code", "job_request_not_found"}, {"message", "No job for this request"}}, 404);
      return;
    }
    reply.json(found->second);
  });
  // The index counts from 0, so "1" is the second recipient. A text that is not a number, or one
  // too large, makes stoul throw and gives null; "-1" wraps to a huge value and fails the range
  // check.
  const auto targetAt = [](json& job, const std::string& index) -> json* {
    std::size_t at = 0;
    try {
      at = std::stoul(index);
    } catch (...) {
      return nullptr;
    }
    return at < job["targets"].size() ? &job["targets"][at] : nullptr;
  };
  service.onPost(api + "/me/jobs/:id/targets/:index/retry", [guard, targetAt](R request, FakeReply& reply) {
    const std::shared_ptr<State> held = guard(request, reply);
    if (!held) return;
    json* one = held->find(request.params.at("id"));
    json* t = one ? targetAt(*one, request.params.at("index")) : nullptr;
    // An unknown job, an index out of range and a call that has not failed share this 409.
    if (!t || (*t)["status"] != "failed") {
      reply.json({{"code", "target_not_retryable"}, {"message", "Only a failed call can be retried"}}, 409);
      return;
    }
    (*t)["status"] = "queued";
    // A job that is calling keeps its status, and a later step picks the recipient up. Any other
    // goes back to the queue as a whole.
    if ((*one)["status"] != "in_progress") (*one)["status"] = "queued";
    held->changed(*one);
    reply.json(json::object());
  });
  service.onPatch(api + "/me/jobs/:id/targets/:index/schedule",
                  [guard, targetAt](R request, FakeReply& reply) {
                    const std::shared_ptr<State> held = guard(request, reply);
                    if (!held) return;
                    json* one = held->find(request.params.at("id"));
                    json* t = one ? targetAt(*one, request.params.at("index")) : nullptr;
                    const json body = request.json();
                    // The time has to be a whole number, the form the seeded scheduled_at has; a
                    // text is refused.
                    if (!t || !body.is_object() || !body.contains("scheduled_at") ||
                        !body["scheduled_at"].is_number_integer()) {
                      reply.json({{"code", "invalid_schedule"}}, 400);
                      return;
                    }
                    (*t)["scheduled_at"] = body["scheduled_at"];
                    // The pointer to the recipient is still good for the reply, because changed()
                    // does not add or remove recipients.
                    held->changed(*one);
                    reply.json(*t);
                  });
  service.onGet(api + "/me/jobs/:id/export", [guard](R request, FakeReply& reply) {
    const std::shared_ptr<State> held = guard(request, reply);
    if (!held) return;
    const json* one = held->find(request.params.at("id"));
    if (!one) {
      reply.json({{"code", "not_found"}}, 404);
      return;
    }
    std::string csv = "name,phone,status,outcome,summary\n";
    for (const json& t : (*one)["targets"]) {
      // A recipient without a result still gets a full row, with an empty outcome and an empty
      // quoted summary.
      const json result = t.value("result", json::object());
      csv += t.value("name", "") + "," + t.value("phone", "") + "," + t.value("status", "") + "," +
             result.value("outcome", "") + ",\"" + result.value("summary", "") + "\"\n";
    }
    reply.body(csv, "text/csv");
  });

  service.onGet(api + "/me/jobs/:id/targets/:target/budget", [guard](R request, FakeReply& reply) {
    const std::shared_ptr<State> held = guard(request, reply);
    if (!held) return;
    // Looks in the recorded calls and takes the recipient's id, not its position. t1 gets a 404
    // despite its seeded attempt, while t3 has a budget from the start.
    const DemoCall* one = held->call(request.params.at("id"), request.params.at("target"));
    if (!one) {
      reply.json({{"code", "not_found"}, {"message", "No call for this recipient"}}, 404);
      return;
    }
    reply.json(readingOf(*one));
  });

  service.onGet(api + "/me/dnc", [guard](R request, FakeReply& reply) {
    const std::shared_ptr<State> held = guard(request, reply);
    if (!held) return;
    json entries = json::array();
    for (const Blocked& b : held->blocked) {
      json entry{{"phone", b.phone}, {"reason", b.reason}, {"created_at", isoOf(b.added)}};
      // The note is left out when empty instead of being sent as an empty text.
      if (!b.note.empty()) entry["note"] = b.note;
      entries.push_back(entry);
    }
    reply.json({{"entries", entries}});
  });
  service.onPost(api + "/me/dnc", [guard](R request, FakeReply& reply) {
    const std::shared_ptr<State> held = guard(request, reply);
    if (!held) return;
    const json body = request.json();
    if (!body.is_object() || !body.contains("phone") || !body["phone"].is_string()) {
      reply.json({{"code", "invalid_phone"}}, 400);
      return;
    }
    const std::string phone = body["phone"];
    // An existing entry for the number goes first, so a number is listed once; blocking it again
    // moves it to the front with the reason "manual".
    std::erase_if(held->blocked, [&](const Blocked& b) { return b.phone == phone; });
    held->blocked.insert(held->blocked.begin(),
                         Blocked{phone, "manual", body.value("note", std::string()), nowSeconds()});
    held->hooks.announce("Number blocked: " + phone);
    reply.json({{"phone", phone}, {"reason", "manual"}, {"created_at", isoOf(nowSeconds())}});
  });
  service.onDelete(api + "/me/dnc/:phone", [guard](R request, FakeReply& reply) {
    const std::shared_ptr<State> held = guard(request, reply);
    if (!held) return;
    const std::string phone = request.params.at("phone");
    // Unblocking a number that is not on the list succeeds as well, so the call can be repeated.
    std::erase_if(held->blocked, [&](const Blocked& b) { return b.phone == phone; });
    held->hooks.announce("Number unblocked: " + phone);
    reply.json(json::object());
  });
}

// The ticker is stopped explicitly because a handler or tick that is still running may hold the
// State a little longer than DevJobs.
DevJobs::~DevJobs() { state_->ticker.stop(); }

// May be called for each stream that opens; the first call starts the run, and reopening a stream
// neither restarts nor speeds it up.
void DevJobs::streamOpened() {
  State& s = *state_;
  if (s.started) return;
  s.started = true;
  std::weak_ptr<State> weak = state_;
  // The State owns the ticker, so a callback holding a shared pointer would make the State keep
  // itself alive.
  s.ticker.start(kStep, [weak] {
    if (const std::shared_ptr<State> held = weak.lock()) held->step();
  });
}

// Moves the running job one step without waiting for the timer, and works before a stream has
// opened.
void DevJobs::step() { state_->step(); }

}  // namespace velmora::testing
