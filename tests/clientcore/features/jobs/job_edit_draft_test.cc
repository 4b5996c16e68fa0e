// The job detail's edit form as one update body: what goes out for each state of the task, the start set,
// kept or cleared, renamed recipients only, and the lists and limits only when they hold something.

#include "clientcore/features/jobs/state/job_edit_draft.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace velmora::jobs {
namespace {

using nlohmann::json;

// Goes through the JSON parser, so the draft starts from a job as the service sends it, with
// absent fields absent.
JobResponse jobOf(const json& body) { return JobResponse::fromJson(engine::JsonReader(body)); }

// A job with something in each part of the form. Two gaps are deliberate: recipient t2 has no
// name, and the constraints hold a verification setting and nothing else.
json scheduledJob(const std::string& status, bool withStart) {
  // Braces decide the JSON type here: a list made up of pairs that start with a string becomes an
  // object. The extra pair around the question, the outcome and the targets is what makes those
  // arrays of objects.
  json job{{"job_id", "j1"},
           {"status", status},
           {"mission",
            {{"objective", "Confirm"},
             {"tone", "warm"},
             {"persona", "For Acme"},
             {"user_info_to_share", {{"office", "Main street"}}},
             {"questions", {{{"question", "Still on?"}}}}}},
           {"success_criteria", {{"primary", "Confirmed"}, {"possible_outcomes", {{{"outcome", "yes"}}}}}},
           {"constraints", {{"verification_required", {{"verify_speaking_to", "owner"}}}}},
           {"targets",
            {{{"target_id", "t1"}, {"phone", "+1555"}, {"name", "Ann"}},
             {{"target_id", "t2"}, {"phone", "+1556"}}}},
           {"created_at", 1700000000}};
  // Without a start the key is missing altogether, which is how a task that was never scheduled
  // differs from one put back to now.
  if (withStart) job["scheduling"] = {{"start_at", 1800000000}};
  return job;
}

TEST(JobEditDraft, UpdateBodies) {
  struct Case {
    std::string name;
    std::string status;
    bool withStart;
    std::function<void(JobEditDraft&)> edit;
    std::function<void(const json&)> check;
  };
  const std::vector<Case> cases = {
      {"unchanged scheduled task", "scheduled", true, [](JobEditDraft&) {},
       [](const json& body) {
         // Indexing a const json needs the key to exist, so the checks index what must be there
         // and use `contains` for what must not.
         EXPECT_EQ(body["mission"]["objective"], "Confirm");
         EXPECT_EQ(body["mission"]["user_info_to_share"]["office"], "Main street") << "kept as it came";
         EXPECT_EQ(body["success_criteria"]["primary"], "Confirmed");
         EXPECT_EQ(body["scheduling"]["start_at"], 1800000000);
         EXPECT_FALSE(body.contains("constraints")) << "a verification setting alone is not sent";
         EXPECT_FALSE(body.contains("targets"));
       }},
      {"back to now", "scheduled", true, [](JobEditDraft& d) { d.scheduledAt.reset(); },
       [](const json& body) { EXPECT_EQ(body["scheduling"], json::object()); }},
      {"never scheduled, still now", "queued", false, [](JobEditDraft&) {},
       [](const json& body) { EXPECT_FALSE(body.contains("scheduling")); }},
      {"names trimmed, unchanged ones not sent, cleared sent empty", "scheduled", true,
       [](JobEditDraft& d) {
         // Ann is cleared, so t1 goes out with an empty name, which is different from leaving t1
         // out. t2 had no name and goes out as "Bo", without its spaces.
         d.targetNames["t1"] = "";
         d.targetNames["t2"] = "  Bo  ";
       },
       [](const json& body) {
         EXPECT_EQ(body["targets"],
                   json::array({{{"target_id", "t1"}, {"name", ""}}, {{"target_id", "t2"}, {"name", "Bo"}}}));
       }},
      {"emptied lists left out, limits with a topic sent", "paused", false,
       [](JobEditDraft& d) {
         d.questions.clear();
         d.outcomes.clear();
         // One topic makes the limits worth sending, and the verification setting the form does
         // not touch then travels with them. Left out, it could be lost in the update.
         d.constraints.doNotShare = std::vector<std::string>{"Prices"};
         d.context = "   ";
         d.persona = "  ";
       },
       [](const json& body) {
         EXPECT_FALSE(body["mission"].contains("questions"));
         EXPECT_FALSE(body.contains("success_criteria"));
         EXPECT_EQ(body["constraints"]["do_not_share"], json({"Prices"}));
         EXPECT_EQ(body["constraints"]["verification_required"]["verify_speaking_to"], "owner");
         EXPECT_FALSE(body["mission"].contains("context") || body["mission"].contains("persona"));
       }},
      {"a calling task sends its mission only", "in_progress", true,
       [](JobEditDraft& d) {
         // Edits the limits, a name and the start as well, so their absence below comes from the
         // task's status and not from there being nothing to send.
         d.objective = "  New  ";
         d.constraints.maxDurationSeconds = 600;
         d.targetNames["t1"] = "Other";
         d.scheduledAt.reset();
       },
       [](const json& body) {
         EXPECT_EQ(body["mission"]["objective"], "New");
         EXPECT_FALSE(body["mission"].contains("questions"));
         EXPECT_FALSE(body.contains("success_criteria") || body.contains("constraints") ||
                      body.contains("scheduling") || body.contains("targets"));
       }},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    const JobResponse job = jobOf(scheduledJob(one.status, one.withStart));
    // The draft is filled from the same job that the request is built from. The request needs
    // both, because an unchanged name or a removed start shows only by comparison.
    JobEditDraft draft = JobEditDraft::from(job);
    one.edit(draft);
    // Checked as JSON, since an empty object and a missing key mean different things here:
    // `scheduling` as {} clears the start, no `scheduling` leaves it alone.
    one.check(jobUpdateRequest(job, draft).toJson());
  }
}

TEST(JobEditDraft, LimitsWorthSending) {
  EXPECT_FALSE(jobConstraintsWorthSending({}));
  // An empty list and a duration of 0 count as no limit, just like fields that were never set; one
  // second or one topic is enough to count.
  EXPECT_FALSE(
      jobConstraintsWorthSending({.doNotShare = std::vector<std::string>{}, .maxDurationSeconds = 0}));
  EXPECT_TRUE(jobConstraintsWorthSending({.maxDurationSeconds = 1}));
  EXPECT_TRUE(jobConstraintsWorthSending({.doNotDiscuss = std::vector<std::string>{"x"}}));
  // A verification setting alone is not worth sending, the rule behind the missing constraints in
  // the unchanged task above.
  EXPECT_FALSE(
      jobConstraintsWorthSending({.verificationRequired = VerificationConfig{.securityQuestions = true}}));
}

}  // namespace
}  // namespace velmora::jobs
