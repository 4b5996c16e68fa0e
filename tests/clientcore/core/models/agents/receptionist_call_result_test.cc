/*
 * Checks how a saved preview call result is read, compared and replaced by a later reading. Three
 * fixtures, for a completed, an incomplete and a pending call, pass through resultOf, which reads
 * a body against one fixed request and an HTTP status. The large table edits one fixture per row
 * and compares the error message, then writes each accepted result back to JSON and reads it
 * again. The last test pairs two readings and checks which later one may replace the held one.
 */
#include "clientcore/core/models/agents/receptionist_call_result.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <unordered_set>

#include "tests/clientcore/core/models/contract_test_support.h"

namespace velmora {
// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of the type and not move into the testing one below. With it a failed comparison shows the JSON
// of both results.
void PrintTo(const ReceptionistCallResult& result, std::ostream* out) { *out << result.toJson().dump(); }
}  // namespace velmora

namespace velmora::testing {
namespace {

// The body reads without error at status 200, and the rows below rely on that: an edit that causes
// an error must be the only reason for it. It holds what a completed call needs: an authorization,
// an answered call, a confirmed end, an outcome and no failure.
nlohmann::json completed() {
  return parseJson(
      R"({"call_id": "call_1", "preview_request_id": "req-1", "revision": 2, "state": "completed",
    "result": {"agent_id": "agent-1", "service": "receptionist_preview",
      "original_authorization": {"reservation_id": "res-1", "authorized_credits": 12,
        "initial_max_duration_seconds": 600, "original_deadline": "2025-03-01T10:10:00Z"},
      "answered": true, "human_answered": false, "termination_confirmed": true,
      "reconciliation_required": false, "billing_pending_as_recorded": false, "capture_incomplete": false,
      "outcome_incomplete": false, "stop_reason": null,
      "outcome": {"title": "Table booked", "summary": "Booked a table for two at eight.",
        "confirmed_outcome": "appointment_booked", "processing_incomplete": false}}})");
}

// The caller hung up before the outcome was saved.
nlohmann::json incomplete() {
  // There is no outcome, so outcome_incomplete has to be true and a failure has to be named;
  // without either the body would be contradictory. The authorization has to be there because the
  // call was answered.
  return parseJson(
      R"({"call_id": "call_1", "preview_request_id": "req-1", "revision": 2, "state": "incomplete",
    "result": {"agent_id": "agent-1", "service": "receptionist_preview",
      "original_authorization": {"reservation_id": "res-1", "authorized_credits": 12,
        "initial_max_duration_seconds": 600, "original_deadline": "2025-03-01T10:10:00Z"},
      "answered": true, "human_answered": false, "termination_confirmed": true,
      "reconciliation_required": false, "billing_pending_as_recorded": false, "capture_incomplete": false,
      "outcome_incomplete": true, "failure": "caller_hung_up_early"}})");
}

// A pending body has no "result" key at all, since even a null one is refused. Its revision is 1,
// below the 2 of the other two bodies, so either of them can follow it.
nlohmann::json pending() {
  return parseJson(
      R"({"call_id": "call_1", "preview_request_id": "req-1", "revision": 1, "state": "pending"})");
}

const ReceptionistResultTarget& target() {
  // Built once and returned by reference, so every reading in these tests is made for the same
  // request.
  static const ReceptionistResultTarget target = ReceptionistResultTarget::preview("req-1");
  return target;
}

ReceptionistCallResult resultOf(const nlohmann::json& body, int status) {
  // The request id in the body has to match the target, here "req-1", and the status has to match
  // the state: 202 for pending, 200 for the two ended states.
  return ReceptionistCallResult::fromJson(body, target(), status);
}

// Letters, digits, dot, hyphen and underscore are accepted, from 1 to 128 characters. "." and ".."
// are refused although dots are allowed, because as a path segment they would mean this or the
// parent directory; "..." has no such meaning and passes.
TEST(ReceptionistResultTarget, takesOnlyPlainRequestIds) {
  const std::string longest(128, 'r');
  for (const std::string& id : {std::string("a.b"), longest, std::string("req_1-2"), std::string("...")}) {
    EXPECT_EQ(ReceptionistResultTarget::preview(id).requestId(), id);
  }
  for (const std::string& id :
       {std::string("."), std::string(".."), std::string(129, 'r'), std::string(""), std::string("a/b"),
        std::string("a b"), std::string("a:b"), std::string("r\xc3\xa9")}) {
    // formatErrorOf gives the message of the format error the call throws, or the empty text when
    // there is none, so one comparison checks both that it failed and why. The last id has a
    // two-byte letter and shows that letters outside ASCII are refused.
    EXPECT_EQ(formatErrorOf([&] { (void)ReceptionistResultTarget::preview(id); }),
              "Invalid original receptionist request")
        << id;
  }
  EXPECT_EQ(ReceptionistResultTarget::preview("a.b").path(), "/me/receptionist/previews/a.b/result");
  // The set needs a hash that agrees with equality: the two targets for "a" are built apart and
  // still have to fall together, which leaves two entries.
  std::unordered_set<ReceptionistResultTarget> targets{ReceptionistResultTarget::preview("a"),
                                                       ReceptionistResultTarget::preview("a"),
                                                       ReceptionistResultTarget::preview("b")};
  EXPECT_EQ(targets.size(), 2u);
}

TEST(ReceptionistCallResult, readsTheSavedResult) {
  const ReceptionistCallResult result = resultOf(completed(), 200);
  EXPECT_EQ(result.target(), target());
  EXPECT_EQ(result.callId(), "call_1");
  EXPECT_EQ(result.revision(), 2);
  EXPECT_FALSE(result.pending());
  // The snapshot is optional and is dereferenced on the next line, so the test stops here if it is
  // missing.
  ASSERT_TRUE(result.snapshot());
  const ReceptionistResultSnapshot& snapshot = *result.snapshot();
  EXPECT_EQ(snapshot.agentId(), "agent-1");
  ASSERT_TRUE(snapshot.originalAuthorization());
  EXPECT_EQ(snapshot.originalAuthorization()->authorizedCredits(), 12);
  // The deadline is compared as an instant and not as text, so the way it was written does not
  // matter.
  EXPECT_EQ(snapshot.originalAuthorization()->originalDeadline(),
            *utils::parseUtcInstant("2025-03-01T10:10:00Z"));
  ASSERT_TRUE(snapshot.outcome());
  EXPECT_EQ(snapshot.outcome()->confirmedOutcome(), "appointment_booked");
  // The stop reason is null in the body and the failure has no key at all; both have to read as no
  // value.
  EXPECT_EQ(snapshot.stopReason(), std::nullopt);
  EXPECT_EQ(snapshot.failure(), std::nullopt);

  const ReceptionistCallResult waiting = resultOf(pending(), 202);
  EXPECT_TRUE(waiting.pending());
  // A pending call has no snapshot, so code that wants one has to look at pending or at the
  // optional first.
  EXPECT_FALSE(waiting.snapshot());
  EXPECT_EQ(resultOf(incomplete(), 200).snapshot()->failure(), "caller_hung_up_early");
}

// Each row starts from a body that reads, makes the listed edits and names the exact error, or the
// empty text if the result must still be accepted. The message tells which layer refused the body,
// so a row also fails when the right body is refused for the wrong reason.
TEST(ReceptionistCallResult, followsEveryRuleOfAReading) {
  // The quotes are part of the text because the edits are parsed as JSON; the limit applies to the
  // 128 letters between them.
  const std::string ascii128 = "\"" + std::string(128, 'a') + "\"";
  const std::string ascii129 = "\"" + std::string(129, 'a') + "\"";
  // These two show that the agent id is limited by bytes and not by characters. 42 signs of three
  // bytes are 126 bytes and fit into 128, while 43 signs are 129 bytes and do not, although 43
  // characters would be far below the limit.
  std::string threeByte42 = "\"", threeByte43 = "\"";
  for (int i = 0; i < 42; ++i) threeByte42 += "\xe2\x82\xac";  // the euro sign takes three bytes
  // The longer text has to be made before the shorter one gets its closing quote on the next line;
  // in the other order the quote would end up inside the text and the JSON would not parse.
  threeByte43 = threeByte42 + "\xe2\x82\xac\"";
  threeByte42 += "\"";
  // Each limit is tested with the last value that fits and the first that does not: 256 and 257
  // bytes for the reservation id, 8192 and 8193 for the summary.
  const std::string bytes256 = "\"" + std::string(256, 'r') + "\"";
  const std::string bytes257 = "\"" + std::string(257, 'r') + "\"";
  const std::string summary8192 = "\"" + std::string(8192, 's') + "\"";
  const std::string summary8193 = "\"" + std::string(8193, 's') + "\"";
  const std::string code129 = "\"" + std::string(129, 'c') + "\"";
  struct Edit {
    // The steps from the top of the body down to the member, parted by slashes.
    const char* path;
    // Removing a member and setting it to null are different edits, and some rules tell them
    // apart: a stop reason may be null, but a flag may be neither null nor absent.
    std::string value;  // JSON text; "-" removes the member
  };
  struct Case {
    const char* name;
    nlohmann::json base;
    // The status the body came with. The 0 in one row stands for a reading without a status, which
    // is refused even for a completed body.
    int status;
    // Some rows need two edits, because one alone would break a second rule and hide which of them
    // was meant to fail.
    std::vector<Edit> edits;
    // The wording has to match exactly, so a changed message in the reader has to be changed here
    // too.
    std::string error;
  };
  // Keys of a live hold are refused by their presence, whatever they hold: a null deadline on a
  // pending body or billing_pending set to false is already an error. The revision has to be a
  // JSON integer from 1 to 2^53 - 1, so 0, 2.0, "2" and 9007199254740992, which is 2^53, all fail.
  // The contradiction rows have well-formed fields that cannot hold together: an outcome needs an
  // answered call, a confirmed end and no human who answered, and a reconciliation needs an
  // unconfirmed end and pending billing.
  const Case cases[] = {
      {"a completed result", completed(), 200, {}, ""},
      {"an incomplete result", incomplete(), 200, {}, ""},
      {"a pending result", pending(), 202, {}, ""},
      {"a call id of 128 characters", completed(), 200, {{"call_id", ascii128}}, ""},
      {"an agent id of 128 bytes", completed(), 200, {{"result/agent_id", ascii128}}, ""},
      {"an agent id of 42 three-byte characters", completed(), 200, {{"result/agent_id", threeByte42}}, ""},
      {"an initial maximum of 7200 s",
       completed(),
       200,
       {{"result/original_authorization/initial_max_duration_seconds", "7200"}},
       ""},
      {"a reservation id of 256 bytes",
       completed(),
       200,
       {{"result/original_authorization/reservation_id", bytes256}},
       ""},
      {"a summary of 8192 bytes", completed(), 200, {{"result/outcome/summary", summary8192}}, ""},
      {"a stop reason", completed(), 200, {{"result/stop_reason", "\"caller_hung_up\""}}, ""},
      {"a null outcome and authorization while nothing happened",
       incomplete(),
       200,
       {{"result/original_authorization", "null"},
        {"result/answered", "false"},
        {"result/termination_confirmed", "false"}},
       ""},
      {"an incomplete capture of an incomplete result",
       incomplete(),
       200,
       {{"result/capture_incomplete", "true"}},
       ""},
      // The reading.
      {"a pending result with status 200", pending(), 200, {}, "Invalid original receptionist result"},
      {"a completed result with status 202", completed(), 202, {}, "Invalid original receptionist result"},
      {"a completed result without a status", completed(), 0, {}, "Invalid original receptionist result"},
      {"a pending result with a null result",
       pending(),
       202,
       {{"result", "null"}},
       "Invalid original receptionist result"},
      {"a pending result with a result",
       pending(),
       202,
       {{"result", "{}"}},
       "Invalid original receptionist result"},
      {"a completed result without a result",
       completed(),
       200,
       {{"result", "-"}},
       "Invalid original receptionist result"},
      {"a completed result with a null result",
       completed(),
       200,
       {{"result", "null"}},
       "Invalid original receptionist result"},
      {"a call id with a dot",
       completed(),
       200,
       {{"call_id", "\"call.1\""}},
       "Invalid original receptionist result"},
      {"a call id of 129 characters",
       completed(),
       200,
       {{"call_id", ascii129}},
       "Invalid original receptionist result"},
      {"another request",
       completed(),
       200,
       {{"preview_request_id", "\"req-2\""}},
       "Invalid original receptionist result"},
      {"revision 0", completed(), 200, {{"revision", "0"}}, "Invalid original receptionist result"},
      {"a fractional revision",
       completed(),
       200,
       {{"revision", "2.0"}},
       "Invalid original receptionist result"},
      {"a revision as text",
       completed(),
       200,
       {{"revision", "\"2\""}},
       "Invalid original receptionist result"},
      {"a revision past 2^53 - 1",
       completed(),
       200,
       {{"revision", "9007199254740992"}},
       "Invalid original receptionist result"},
      {"an unknown state", completed(), 200, {{"state", "\"done\""}}, "Invalid original receptionist result"},
      {"a live hold's credits",
       completed(),
       200,
       {{"reserved_credits", "3"}},
       "Invalid original receptionist result"},
      {"a live hold's deadline",
       pending(),
       202,
       {{"deadline", "null"}},
       "Invalid original receptionist result"},
      {"a result of the live receptionist",
       completed(),
       200,
       {{"result/service", "\"receptionist\""}},
       "Not the original preview result"},
      // The snapshot.
      {"an agent id of 129 bytes",
       completed(),
       200,
       {{"result/agent_id", ascii129}},
       "Invalid receptionist result snapshot"},
      {"an agent id of 43 three-byte characters",
       completed(),
       200,
       {{"result/agent_id", threeByte43}},
       "Invalid receptionist result snapshot"},
      {"a blank agent id",
       completed(),
       200,
       {{"result/agent_id", "\"   \""}},
       "Invalid receptionist result snapshot"},
      {"no agent id", completed(), 200, {{"result/agent_id", "-"}}, "Invalid receptionist result snapshot"},
      {"an unknown service",
       completed(),
       200,
       {{"result/service", "\"voicemail\""}},
       "Invalid receptionist result snapshot"},
      {"a flag as text",
       completed(),
       200,
       {{"result/answered", "\"true\""}},
       "Invalid receptionist result snapshot"},
      {"a missing flag",
       completed(),
       200,
       {{"result/capture_incomplete", "-"}},
       "Invalid receptionist result snapshot"},
      {"a null flag",
       completed(),
       200,
       {{"result/outcome_incomplete", "null"}},
       "Invalid receptionist result snapshot"},
      {"a stop reason with a space",
       completed(),
       200,
       {{"result/stop_reason", "\"hung up\""}},
       "Invalid receptionist result snapshot"},
      {"a failure of 129 characters",
       incomplete(),
       200,
       {{"result/failure", code129}},
       "Invalid receptionist result snapshot"},
      {"available credits",
       completed(),
       200,
       {{"result/available_credits", "5"}},
       "Invalid receptionist result snapshot"},
      {"a pending billing",
       completed(),
       200,
       {{"result/billing_pending", "false"}},
       "Invalid receptionist result snapshot"},
      {"a live hold in the snapshot",
       completed(),
       200,
       {{"result/reserved_credits", "null"}},
       "Invalid receptionist result snapshot"},
      {"an authorization as text",
       completed(),
       200,
       {{"result/original_authorization", "\"res-1\""}},
       "Invalid receptionist result details"},
      {"an outcome as a list",
       completed(),
       200,
       {{"result/outcome", "[]"}},
       "Invalid receptionist result details"},
      // The authorization as it was given.
      {"an initial maximum of 7201 s",
       completed(),
       200,
       {{"result/original_authorization/initial_max_duration_seconds", "7201"}},
       "Invalid historical authorization"},
      {"an initial maximum of 0 s",
       completed(),
       200,
       {{"result/original_authorization/initial_max_duration_seconds", "0"}},
       "Invalid historical authorization"},
      {"no authorized credits",
       completed(),
       200,
       {{"result/original_authorization/authorized_credits", "0"}},
       "Invalid historical authorization"},
      {"a deadline without a time zone",
       completed(),
       200,
       {{"result/original_authorization/original_deadline", "\"2025-03-01T10:10:00\""}},
       "Invalid historical authorization"},
      {"a blank reservation id",
       completed(),
       200,
       {{"result/original_authorization/reservation_id", "\" \""}},
       "Invalid historical authorization"},
      {"a reservation id of 257 bytes",
       completed(),
       200,
       {{"result/original_authorization/reservation_id", bytes257}},
       "Invalid historical authorization"},
      {"a live deadline",
       completed(),
       200,
       {{"result/original_authorization/deadline", "\"2025-03-01T10:10:00Z\""}},
       "Invalid historical authorization"},
      {"live credits",
       completed(),
       200,
       {{"result/original_authorization/reserved_credits", "12"}},
       "Invalid historical authorization"},
      // The outcome.
      {"a blank title",
       completed(),
       200,
       {{"result/outcome/title", "\"\\t\""}},
       "Invalid saved receptionist outcome"},
      {"a summary of 8193 bytes",
       completed(),
       200,
       {{"result/outcome/summary", summary8193}},
       "Invalid saved receptionist outcome"},
      {"an unknown outcome",
       completed(),
       200,
       {{"result/outcome/confirmed_outcome", "\"sold\""}},
       "Invalid saved receptionist outcome"},
      {"no processing flag",
       completed(),
       200,
       {{"result/outcome/processing_incomplete", "-"}},
       "Invalid saved receptionist outcome"},
      // What cannot all be true.
      {"a completed result with a failure",
       completed(),
       200,
       {{"result/failure", "\"dropped\""}},
       "Contradictory receptionist result"},
      {"an incomplete result without a failure",
       incomplete(),
       200,
       {{"result/failure", "null"}},
       "Contradictory receptionist result"},
      {"a human who answered and an outcome",
       completed(),
       200,
       {{"result/human_answered", "true"}},
       "Contradictory receptionist result"},
      {"a human who answered an unanswered call",
       incomplete(),
       200,
       {{"result/human_answered", "true"}, {"result/answered", "false"}},
       "Contradictory receptionist result"},
      {"a reconciliation of a confirmed end",
       incomplete(),
       200,
       {{"result/reconciliation_required", "true"}, {"result/billing_pending_as_recorded", "true"}},
       "Contradictory receptionist result"},
      {"a reconciliation without pending billing",
       incomplete(),
       200,
       {{"result/reconciliation_required", "true"}, {"result/termination_confirmed", "false"}},
       "Contradictory receptionist result"},
      {"an outcome while the end is unconfirmed",
       completed(),
       200,
       {{"result/termination_confirmed", "false"}},
       "Contradictory receptionist result"},
      {"an outcome of an unanswered call",
       completed(),
       200,
       {{"result/answered", "false"}},
       "Contradictory receptionist result"},
      {"an unfinished outcome that is not marked",
       incomplete(),
       200,
       {{"result/outcome_incomplete", "false"},
        {"result/outcome", R"({"title": "t", "summary": "s", "confirmed_outcome": "escalated",
          "processing_incomplete": true})"}},
       "Contradictory receptionist result"},
      {"no outcome and nothing marked",
       incomplete(),
       200,
       {{"result/outcome_incomplete", "false"}},
       "Contradictory receptionist result"},
      {"no authorization for an answered call",
       incomplete(),
       200,
       {{"result/original_authorization", "-"}},
       "Contradictory receptionist result"},
      {"no authorization for a completed call",
       completed(),
       200,
       {{"result/original_authorization", "null"}},
       "Contradictory receptionist result"},
      {"a completed result with pending billing",
       completed(),
       200,
       {{"result/billing_pending_as_recorded", "true"}},
       "Contradictory receptionist result"},
      {"a completed result with an incomplete outcome",
       completed(),
       200,
       {{"result/outcome_incomplete", "true"}},
       "Contradictory receptionist result"},
      {"a completed result with an incomplete capture",
       completed(),
       200,
       {{"result/capture_incomplete", "true"}},
       "Contradictory receptionist result"},
  };
  for (const Case& c : cases) {
    // The edits go into a copy, as the rows of the table are const.
    nlohmann::json body = c.base;
    for (const Edit& edit : c.edits)
      body = edited(body, edit.path, edit.value == "-" ? kRemoved : parseJson(edit.value));
    // The result is made inside the lambda, so it is held in an optional: after a refusal it is
    // still empty, and the second check is skipped.
    std::optional<ReceptionistCallResult> result;
    EXPECT_EQ(formatErrorOf([&] { result = resultOf(body, c.status); }), c.error) << c.name;
    if (result) {
      // What toJson writes has to pass the same strict reader and give an equal result. For a
      // pending call this also means that no "result" key may be written, not even a null one. The
      // status is not part of the JSON, so it is chosen again from the state.
      EXPECT_EQ(resultOf(result->toJson(), result->pending() ? 202 : 200), *result) << c.name;
    }
  }
  // A body that is no object at all gets the same error as a bad field and not an exception of the
  // JSON library.
  EXPECT_EQ(formatErrorOf([] { (void)resultOf(parseJson("[]"), 200); }),
            "Invalid original receptionist result");
  // The snapshot reader is called directly here, as it also takes the state as a text. A value
  // that is no object is refused with the snapshot's own message.
  EXPECT_EQ(formatErrorOf([] { (void)ReceptionistResultSnapshot::fromJson(parseJson("7"), "completed"); }),
            "Invalid receptionist result snapshot");
}

TEST(ReceptionistCallResult, acceptsACompletionOrARepetitionOnly) {
  // The body is taken by value, so changing the revision leaves the fixture that was passed in as
  // it was.
  const auto at = [](nlohmann::json body, int revision) {
    body["revision"] = revision;
    return body;
  };
  // Only one text inside the outcome differs, which is enough to make it a different result.
  const nlohmann::json changedSummary =
      edited(completed(), "result/outcome/summary", "Booked a table for three.");
  struct Case {
    const char* name;
    nlohmann::json current;
    nlohmann::json next;
    bool taken;  // next is held afterwards; otherwise the merge is refused
  };
  // A pending result may be replaced by an end only at a higher revision: from revision 1 the
  // completed body is taken at 2 and refused at 1. Once a call has ended, its content is fixed:
  // the same content is taken at the same or a higher revision, while a changed summary, the other
  // end, a return to pending or a lower revision is refused. Another call id is refused even where
  // the revision rises.
  const Case cases[] = {
      {"a completion", pending(), at(completed(), 2), true},
      {"an incomplete end", pending(), at(incomplete(), 2), true},
      {"the same pending result", pending(), pending(), true},
      {"a pending result again later", pending(), at(pending(), 2), true},
      {"the same result at a higher revision", at(completed(), 2), at(completed(), 3), true},
      {"the same result at the same revision", at(completed(), 2), at(completed(), 2), true},
      {"a changed summary", at(completed(), 2), at(changedSummary, 3), false},
      {"a changed summary at the same revision", at(completed(), 2), at(changedSummary, 2), false},
      {"an older reading", at(completed(), 2), at(completed(), 1), false},
      {"an older pending reading", at(completed(), 2), at(pending(), 1), false},
      {"a completion at the same revision", pending(), at(completed(), 1), false},
      {"another end", at(completed(), 2), at(incomplete(), 3), false},
      {"pending again", at(completed(), 2), at(pending(), 3), false},
      {"another call", pending(), edited(at(completed(), 2), "call_id", "call_2"), false},
      {"a completion at the same revision of a pending one", at(pending(), 2), at(completed(), 2), false},
  };
  for (const Case& c : cases) {
    // Both readings have to be valid by themselves, so the status is derived from the state; with
    // the wrong one the reader would throw before accept is reached.
    const ReceptionistCallResult current = resultOf(c.current, c.current["state"] == "pending" ? 202 : 200);
    const ReceptionistCallResult next = resultOf(c.next, c.next["state"] == "pending" ? 202 : 200);
    std::optional<ReceptionistCallResult> held;
    // accept returns the result to hold from then on, or throws. The optional keeps that result
    // outside the lambda for the comparison below.
    const std::string error = formatErrorOf([&] { held = current.accept(next); });
    if (c.taken) {
      EXPECT_EQ(error, "") << c.name;
      // The held value has to equal the newer reading, not the one held before, as the move from
      // pending to completed shows.
      EXPECT_EQ(held, next) << c.name;
    } else {
      // Every refusal has the same message, whichever rule was broken, so the row's name is what
      // tells the cases apart here.
      EXPECT_EQ(error, "Original receptionist result changed") << c.name;
    }
  }
  const ReceptionistResultTarget other = ReceptionistResultTarget::preview("req-2");
  // The request id is changed both in the body and in the target. If only one of them changed, the
  // reader itself would refuse the body and accept would not be tested.
  const ReceptionistCallResult elsewhere =
      ReceptionistCallResult::fromJson(edited(completed(), "preview_request_id", "req-2"), other, 200);
  // Call id and revisions are those of the first row of the table, which is taken, so the
  // different target is the one reason left for this refusal.
  EXPECT_EQ(formatErrorOf([&] { (void)resultOf(pending(), 202).accept(elsewhere); }),
            "Original receptionist result changed");
}

}  // namespace
}  // namespace velmora::testing
