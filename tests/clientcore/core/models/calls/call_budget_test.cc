/*
 * Checks how a call budget is read from the body of a call, written back, stopped and changed by
 * later events. Bodies are kept as JSON text and parsed for each check, which keeps the difference
 * between 1 and 1.0 or between null and a missing member. Reading has three results: a budget,
 * nothing when the body holds none, or a format error with a fixed message. An event likewise
 * changes the budget, leaves it as it was or is refused. In the tables, expected budgets are read
 * by the same fromJson() that the reading tests cover, so a fault there can also show up in the
 * event test.
 */
#include "clientcore/core/models/calls/call_budget.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "tests/clientcore/core/models/contract_test_support.h"

namespace velmora {
// GoogleTest finds this by argument-dependent lookup, so it has to be in the namespace of
// CallBudget and not in the one of the tests. Failed comparisons then show the budget as JSON and
// not as raw bytes.
void PrintTo(const CallBudget& budget, std::ostream* out) { *out << budget.toJson().dump(); }
}  // namespace velmora

namespace velmora::testing {
namespace {

// A paid budget without a shared limit. The event rows are measured against its 600 seconds and
// its deadline of 10:10:00, so changing either one shifts what counts as tighter.
constexpr const char* kFunded = R"({"call_id": "call-1", "reservation_id": "res-1", "reserved_credits": 10,
  "max_duration_seconds": 600, "deadline": "2025-03-01T10:10:00Z", "accounting_session_id": "acct:1"})";
// No reservation and no credits: the shared limit alone is enough to make a budget.
constexpr const char* kSharedOnly = R"({"call_id": "call-1", "session_limit": {"session_id": "sess-1",
  "max_duration_seconds": 300, "deadline": "2025-03-01T10:05:00Z"}})";

// The result is dereferenced without a check, so the text has to be a valid instant with a zone.
utils::UtcInstant at(const char* text) { return *utils::parseUtcInstant(text); }

// fromJson() gives an empty optional for a body without a budget, so this is only for bodies known
// to hold one.
CallBudget budgetOf(const std::string& text) { return *CallBudget::fromJson(parseJson(text)); }

// Three shapes are read: a reservation alone, a shared limit alone, and both together.
TEST(CallBudget, readsTheBudgetOfABody) {
  const CallBudget funded = budgetOf(kFunded);
  EXPECT_EQ(funded.callId(), "call-1");
  EXPECT_EQ(funded.reservationId(), "res-1");
  EXPECT_EQ(funded.reservedCredits(), 10);
  EXPECT_EQ(funded.maxDurationSeconds(), 600);
  EXPECT_EQ(funded.deadline(), at("2025-03-01T10:10:00Z"));
  EXPECT_EQ(funded.accountingSessionId(), "acct:1");
  // There is no shared limit in this body, so there is no session. The accounting session checked
  // above is a separate id and does not fill in for it.
  EXPECT_EQ(funded.sessionId(), std::nullopt);
  // The body does not mention recording, and a missing flag reads as false.
  EXPECT_FALSE(funded.recordingBudgeted());
  EXPECT_FALSE(funded.isStopped());

  const CallBudget shared = budgetOf(kSharedOnly);
  // A missing reservation reads as an empty text and zero credits, although a body that spells out
  // either of these values is refused.
  EXPECT_EQ(shared.reservationId(), "");
  EXPECT_EQ(shared.reservedCredits(), 0);
  // Without a budget of its own, the call takes its maximum and its deadline from the shared
  // limit.
  EXPECT_EQ(shared.maxDurationSeconds(), 300);
  EXPECT_EQ(shared.deadline(), at("2025-03-01T10:05:00Z"));
  EXPECT_EQ(shared.sessionId(), "sess-1");

  // A longer budget under a shorter shared limit runs for the shorter of the two.
  const CallBudget both = budgetOf(R"({"call_id": "c", "reservation_id": "r", "reserved_credits": 1,
    "max_duration_seconds": 600, "deadline": "2025-03-01T11:05:00+01:00", "recording_budgeted": true,
    "stop_reason": "budget_exhausted", "session_limit": {"session_id": "s", "max_duration_seconds": 300,
    "deadline": "2025-03-01T10:05:00Z"}})");
  // The smaller of 600 and 300 wins. The two deadlines are the same instant, since 11:05 at +01:00
  // is 10:05 in UTC; a budget that ended even one second after the limit would be refused.
  EXPECT_EQ(both.maxDurationSeconds(), 300);
  EXPECT_TRUE(both.recordingBudgeted());
  // A stop reason in the body is enough to make the budget a stopped one.
  EXPECT_TRUE(both.isStopped());
  EXPECT_EQ(both.stopReason(), "budget_exhausted");
}

// One body per rule, with the exact message. Where a row is refused, the rest of its body is kept
// valid as far as possible, so that the rule in question is what fails.
TEST(CallBudget, followsEveryRuleOfTheBody) {
  // One character over the limit for a session id. It serves for the shared session and for the
  // accounting session, which have the same limit but different messages.
  const std::string session257(257, 's');
  // The longest session id that is accepted.
  const std::string session256(256, 's');
  struct Case {
    // Built as a string and not a plain literal, because some rows insert the long session ids.
    std::string body;
    std::string error;  // "" for a valid budget, "none" for a body without one
  };
  // Numbers have to be whole numbers in the JSON text, so 1.0, 1e1 and "5" are refused, and
  // credits end at 9007199254740991. Unknown members are ignored, but one budget member without
  // the rest, such as recording_budgeted alone, makes the body invalid and not empty. In the
  // shared limit, a deadline that is missing or no text breaks the limit, while a text that is no
  // instant with a zone has a message of its own. A budget may have a longer maximum than its
  // limit, but not a later deadline.
  const Case cases[] = {
      {R"({"call_id": "c"})", "none"},
      {R"({"call_id": "c", "unrelated": 1})", "none"},
      {kFunded, ""},
      {kSharedOnly, ""},
      {R"({"call_id": "c", "stop_reason": "ended", "session_limit": {"session_id": "s", "max_duration_seconds": 1,
        "deadline": "2025-03-01T10:05:00Z"}})",
       ""},
      {R"({"call_id": "c", "session_limit": {"session_id": ")" + session256 +
           R"(", "max_duration_seconds": 1, "deadline": "2025-03-01T10:05:00Z"}})",
       ""},
      {R"({"call_id": "c", "reservation_id": "r", "reserved_credits": 9007199254740991, "max_duration_seconds": 1,
        "deadline": "2025-03-01T10:05:00.5Z"})",
       ""},
      // Only a stop reason is no budget, and a stop reason needs one.
      {R"({"call_id": "c", "stop_reason": "ended"})", "Invalid server call budget"},
      // The shared limit.
      {R"({"call_id": "c", "session_limit": null})", "Invalid shared call limit"},
      {R"({"call_id": "c", "session_limit": "sess"})", "Invalid shared call limit"},
      {R"({"call_id": "c", "session_limit": {"session_id": ")" + session257 +
           R"(", "max_duration_seconds": 1, "deadline": "2025-03-01T10:05:00Z"}})",
       "Invalid shared call limit"},
      {R"({"call_id": "c", "session_limit": {"session_id": "", "max_duration_seconds": 1,
        "deadline": "2025-03-01T10:05:00Z"}})",
       "Invalid shared call limit"},
      {R"({"call_id": "c", "session_limit": {"session_id": "a b", "max_duration_seconds": 1,
        "deadline": "2025-03-01T10:05:00Z"}})",
       "Invalid shared call limit"},
      {R"({"call_id": "c", "session_limit": {"session_id": "s", "max_duration_seconds": 0,
        "deadline": "2025-03-01T10:05:00Z"}})",
       "Invalid shared call limit"},
      {R"({"call_id": "c", "session_limit": {"session_id": "s", "max_duration_seconds": 5.0,
        "deadline": "2025-03-01T10:05:00Z"}})",
       "Invalid shared call limit"},
      {R"({"call_id": "c", "session_limit": {"session_id": "s", "max_duration_seconds": 5}})",
       "Invalid shared call limit"},
      {R"({"call_id": "c", "session_limit": {"session_id": "s", "max_duration_seconds": 5, "deadline": 1}})",
       "Invalid shared call limit"},
      {R"({"call_id": "c", "session_limit": {"session_id": "s", "max_duration_seconds": 5,
        "deadline": "2025-03-01T10:05:00"}})",
       "Invalid shared call deadline"},
      {R"({"call_id": "c", "session_limit": {"session_id": "s", "max_duration_seconds": 5,
        "deadline": "soon"}})",
       "Invalid shared call deadline"},
      // The shared limit is checked before the rest of the body.
      {R"({"session_limit": 5, "reserved_credits": 0})", "Invalid shared call limit"},
      // The budget.
      {R"({"reservation_id": "r", "reserved_credits": 1, "max_duration_seconds": 1,
        "deadline": "2025-03-01T10:05:00Z"})",
       "Invalid server call budget"},
      {R"({"call_id": "", "reservation_id": "r", "reserved_credits": 1, "max_duration_seconds": 1,
        "deadline": "2025-03-01T10:05:00Z"})",
       "Invalid server call budget"},
      {R"({"call_id": 7, "reservation_id": "r", "reserved_credits": 1, "max_duration_seconds": 1,
        "deadline": "2025-03-01T10:05:00Z"})",
       "Invalid server call budget"},
      {R"({"call_id": "c", "reserved_credits": 1, "max_duration_seconds": 1, "deadline": "2025-03-01T10:05:00Z"})",
       "Invalid server call budget"},
      {R"({"call_id": "c", "reservation_id": "", "reserved_credits": 1, "max_duration_seconds": 1,
        "deadline": "2025-03-01T10:05:00Z"})",
       "Invalid server call budget"},
      {R"({"call_id": "c", "reservation_id": "r", "reserved_credits": 0, "max_duration_seconds": 1,
        "deadline": "2025-03-01T10:05:00Z"})",
       "Invalid server call budget"},
      {R"({"call_id": "c", "reservation_id": "r", "reserved_credits": 1.0, "max_duration_seconds": 1,
        "deadline": "2025-03-01T10:05:00Z"})",
       "Invalid server call budget"},
      {R"({"call_id": "c", "reservation_id": "r", "reserved_credits": 1e1, "max_duration_seconds": 1,
        "deadline": "2025-03-01T10:05:00Z"})",
       "Invalid server call budget"},
      {R"({"call_id": "c", "reservation_id": "r", "reserved_credits": "5", "max_duration_seconds": 1,
        "deadline": "2025-03-01T10:05:00Z"})",
       "Invalid server call budget"},
      {R"({"call_id": "c", "reservation_id": "r", "reserved_credits": 9007199254740992, "max_duration_seconds": 1,
        "deadline": "2025-03-01T10:05:00Z"})",
       "Invalid server call budget"},
      {R"({"call_id": "c", "reservation_id": "r", "reserved_credits": 1, "max_duration_seconds": 0,
        "deadline": "2025-03-01T10:05:00Z"})",
       "Invalid server call budget"},
      {R"({"call_id": "c", "reservation_id": "r", "reserved_credits": 1, "max_duration_seconds": 1})",
       "Invalid server call budget"},
      {R"({"call_id": "c", "reservation_id": "r", "reserved_credits": 1, "max_duration_seconds": 1,
        "deadline": "2025-03-01T10:05:00"})",
       "Invalid server call budget"},
      {R"({"call_id": "c", "recording_budgeted": true})", "Invalid server call budget"},
      {R"({"call_id": "c", "reservation_id": "r", "reserved_credits": 1, "max_duration_seconds": 1,
        "deadline": "2025-03-01T10:05:00Z", "recording_budgeted": "true"})",
       "Invalid server call budget"},
      {R"({"call_id": "c", "reservation_id": "r", "reserved_credits": 1, "max_duration_seconds": 1,
        "deadline": "2025-03-01T10:05:00Z", "recording_budgeted": null})",
       "Invalid server call budget"},
      {R"({"call_id": "c", "reservation_id": "r", "reserved_credits": 1, "max_duration_seconds": 1,
        "deadline": "2025-03-01T10:05:00Z", "stop_reason": ""})",
       "Invalid server call budget"},
      {R"({"call_id": "c", "reservation_id": "r", "reserved_credits": 1, "max_duration_seconds": 1,
        "deadline": "2025-03-01T10:05:00Z", "stop_reason": null})",
       "Invalid server call budget"},
      {R"({"call_id": "c", "reservation_id": "r", "reserved_credits": 1, "max_duration_seconds": 1,
        "deadline": "2025-03-01T10:05:00Z", "accounting_session_id": "a/b"})",
       "Invalid server call budget"},
      {R"({"call_id": "c", "reservation_id": "r", "reserved_credits": 1, "max_duration_seconds": 1,
        "deadline": "2025-03-01T10:05:00Z", "accounting_session_id": ""})",
       "Invalid server call budget"},
      {R"({"call_id": "c", "reservation_id": "r", "reserved_credits": 1, "max_duration_seconds": 1,
        "deadline": "2025-03-01T10:05:00Z", "accounting_session_id": ")" +
           session257 + R"("})",
       "Invalid server call budget"},
      // An accounting session belongs to a funded budget only.
      {R"({"call_id": "c", "accounting_session_id": "a", "session_limit": {"session_id": "s",
        "max_duration_seconds": 1, "deadline": "2025-03-01T10:05:00Z"}})",
       "Invalid server call budget"},
      // A budget under a shared limit ends when the limit does, to the second.
      {R"({"call_id": "c", "reservation_id": "r", "reserved_credits": 1, "max_duration_seconds": 600,
        "deadline": "2025-03-01T10:05:01Z", "session_limit": {"session_id": "s", "max_duration_seconds": 300,
        "deadline": "2025-03-01T10:05:00Z"}})",
       "Invalid server call budget"},
  };
  for (const Case& c : cases) {
    // Declared outside the call so that the result can be looked at after formatErrorOf() returns.
    // It stays empty if the reading fails.
    std::optional<CallBudget> budget;
    const std::string error = formatErrorOf([&] { budget = CallBudget::fromJson(parseJson(c.body)); });
    // "none" is not a message: the body has to be read without an error and still give no budget.
    // Both are checked, because an empty optional alone could also mean that the reading failed.
    if (c.error == "none") {
      EXPECT_EQ(error, "") << c.body;
      EXPECT_FALSE(budget.has_value()) << c.body;
      continue;
    }
    EXPECT_EQ(error, c.error) << c.body;
    // The check for a value keeps a failed reading from being dereferenced here. That failure has
    // already been reported by the line above.
    if (c.error.empty() && budget) {
      // What is read is written back so that it reads the same.
      EXPECT_EQ(CallBudget::fromJson(budget->toJson()), budget) << c.body;
    }
  }
  // A body that is a list is reported as a type error and does not get one of the budget messages.
  EXPECT_EQ(formatErrorOf([] { (void)CallBudget::fromJson(parseJson("[]")); }), "<type error>");
}

// stopped() gives back a changed copy and leaves the budget it is called on alone, so the funded
// one can be used again at the end.
TEST(CallBudget, stoppedKeepsTheFirstStopReason) {
  const CallBudget funded = budgetOf(kFunded);
  const CallBudget stopped = funded.stopped("caller_hung_up");
  EXPECT_EQ(stopped.stopReason(), "caller_hung_up");
  // The second reason is dropped. Whatever ended the call first stays on record, even if later
  // stops arrive with another reason.
  EXPECT_EQ(stopped.stopped("budget_exhausted").stopReason(), "caller_hung_up");
  // Stopping does not move the deadline.
  EXPECT_EQ(stopped.deadline(), funded.deadline());
  // An empty reason stops nothing, which fits the reader, where an empty stop_reason is refused.
  EXPECT_EQ(funded.stopped("").stopReason(), std::nullopt);
}

// A live event may stop or tighten the budget held, never widen it.
TEST(CallBudget, appliesOnlyEventsThatStopOrTighten) {
  // A call without a reservation, running on the shared limit alone. It is the starting point for
  // the rows in which a free call gets funded.
  constexpr const char* kFree = R"({"call_id": "call-1", "session_limit": {"session_id": "sess-1",
    "max_duration_seconds": 300, "deadline": "2025-03-01T10:05:00Z"}})";
  // The funded budget from above, already stopped. It shows that neither a compact stop nor a
  // tightening replaces the first reason.
  constexpr const char* kStoppedFunded = R"({"call_id": "call-1", "reservation_id": "res-1",
    "reserved_credits": 10, "max_duration_seconds": 600, "deadline": "2025-03-01T10:10:00Z",
    "accounting_session_id": "acct:1", "stop_reason": "first_reason"})";
  // Recording is already paid for here, and there is no accounting session. An event can then try
  // to take recording away or leave it unmentioned.
  constexpr const char* kRecorded =
      R"({"call_id": "call-1", "reservation_id": "res-1", "reserved_credits": 10,
    "max_duration_seconds": 600, "deadline": "2025-03-01T10:10:00Z", "recording_budgeted": true})";
  // One letter and 64 more make 65 characters. All are lower-case letters, so the length is the
  // only thing wrong with this code.
  const std::string reason65 = "a" + std::string(64, 'b');
  // An event that is ignored and one that is refused look different here: an ignored one expects
  // the current budget again and no error, a refused one expects an error and no budget.
  struct Case {
    const char* name;
    std::string current;
    std::string event;
    std::string expected;  // the budget after the event, or "" when the event is refused
    // Left out in the rows where the event is read without an error, whether it changes the budget
    // or not.
    std::string error = "";
  };
  // A compact stop has just the call id, a short lower-case code and perhaps an event type that is
  // null or budget_stopped. Anything else is read as a full budget, so a stop with one more key
  // fails there. A full budget for another call is ignored, but a compact stop for another call is
  // an error. To tighten, neither limit may grow: 601 seconds is ignored despite an earlier
  // deadline. Recording can be added only if the deadline moves forward too: 10:08:00 works,
  // 10:10:00 does not. Funding a free call needs the marker and a call not yet stopped.
  const Case cases[] = {
      {"a compact stop", kFunded,
       R"({"call_id": "call-1", "stop_reason": "budget_exhausted", "budget_event_type": "budget_stopped"})",
       R"({"call_id": "call-1", "reservation_id": "res-1", "reserved_credits": 10, "max_duration_seconds": 600,
         "deadline": "2025-03-01T10:10:00Z", "accounting_session_id": "acct:1", "stop_reason": "budget_exhausted"})"},
      {"a compact stop without an event type", kFunded, R"({"call_id": "call-1", "stop_reason": "ended"})",
       R"({"call_id": "call-1", "reservation_id": "res-1", "reserved_credits": 10, "max_duration_seconds": 600,
         "deadline": "2025-03-01T10:10:00Z", "accounting_session_id": "acct:1", "stop_reason": "ended"})"},
      {"a compact stop with a null event type", kFunded,
       R"({"call_id": "call-1", "stop_reason": "ended", "budget_event_type": null})",
       R"({"call_id": "call-1", "reservation_id": "res-1", "reserved_credits": 10, "max_duration_seconds": 600,
         "deadline": "2025-03-01T10:10:00Z", "accounting_session_id": "acct:1", "stop_reason": "ended"})"},
      {"a compact stop of a stopped budget", kStoppedFunded,
       R"({"call_id": "call-1", "stop_reason": "later"})", kStoppedFunded},
      {"a warning is no compact stop", kFunded,
       R"({"call_id": "call-1", "stop_reason": "ended", "budget_event_type": "budget_warning"})", "",
       "Invalid server call budget"},
      {"one more key is no compact stop", kFunded,
       R"({"call_id": "call-1", "stop_reason": "ended", "note": "x"})", "", "Invalid server call budget"},
      {"a stop code of 65 characters is no compact stop", kFunded,
       R"({"call_id": "call-1", "stop_reason": ")" + reason65 + R"("})", "", "Invalid server call budget"},
      {"an upper-case stop code is no compact stop", kFunded,
       R"({"call_id": "call-1", "stop_reason": "Ended"})", "", "Invalid server call budget"},
      {"a compact stop of another call", kFunded, R"({"call_id": "call-2", "stop_reason": "ended"})", "",
       "Invalid server call budget"},
      {"an event without a budget", kFunded, R"({"call_id": "call-1"})", kFunded},
      {"an invalid budget", kFunded, R"({"call_id": "call-1", "reservation_id": "res-1"})", "",
       "Invalid server call budget"},
      {"a shorter deadline and maximum", kFunded,
       R"({"call_id": "call-1", "reservation_id": "res-1", "reserved_credits": 10, "max_duration_seconds": 300,
         "deadline": "2025-03-01T10:05:00Z", "stop_reason": "low_balance"})",
       R"({"call_id": "call-1", "reservation_id": "res-1", "reserved_credits": 10, "max_duration_seconds": 300,
         "deadline": "2025-03-01T10:05:00Z", "accounting_session_id": "acct:1", "stop_reason": "low_balance"})"},
      {"a tightening keeps the first stop reason", kStoppedFunded,
       R"({"call_id": "call-1", "reservation_id": "res-1", "reserved_credits": 10, "max_duration_seconds": 300,
         "deadline": "2025-03-01T10:05:00Z", "stop_reason": "second_reason"})",
       R"({"call_id": "call-1", "reservation_id": "res-1", "reserved_credits": 10, "max_duration_seconds": 300,
         "deadline": "2025-03-01T10:05:00Z", "accounting_session_id": "acct:1", "stop_reason": "first_reason"})"},
      {"a later deadline", kFunded,
       R"({"call_id": "call-1", "reservation_id": "res-1", "reserved_credits": 10, "max_duration_seconds": 300,
         "deadline": "2025-03-01T10:10:01Z"})",
       kFunded},
      {"a longer maximum", kFunded,
       R"({"call_id": "call-1", "reservation_id": "res-1", "reserved_credits": 10, "max_duration_seconds": 601,
         "deadline": "2025-03-01T10:05:00Z"})",
       kFunded},
      {"another reservation", kFunded,
       R"({"call_id": "call-1", "reservation_id": "res-2", "reserved_credits": 10, "max_duration_seconds": 300,
         "deadline": "2025-03-01T10:05:00Z"})",
       kFunded},
      {"other credits", kFunded,
       R"({"call_id": "call-1", "reservation_id": "res-1", "reserved_credits": 11, "max_duration_seconds": 300,
         "deadline": "2025-03-01T10:05:00Z"})",
       kFunded},
      {"another call", kFunded,
       R"({"call_id": "call-2", "reservation_id": "res-1", "reserved_credits": 10, "max_duration_seconds": 300,
         "deadline": "2025-03-01T10:05:00Z"})",
       kFunded},
      {"another accounting session", kFunded,
       R"({"call_id": "call-1", "reservation_id": "res-1", "reserved_credits": 10, "max_duration_seconds": 300,
         "deadline": "2025-03-01T10:05:00Z", "accounting_session_id": "acct:2"})",
       kFunded},
      {"another shared limit", kFree,
       R"({"call_id": "call-1", "session_limit": {"session_id": "sess-2", "max_duration_seconds": 200,
         "deadline": "2025-03-01T10:04:00Z"}})",
       kFree},
      {"a tighter shared limit", kFree,
       R"({"call_id": "call-1", "session_limit": {"session_id": "sess-1", "max_duration_seconds": 200,
         "deadline": "2025-03-01T10:04:00Z"}})",
       R"({"call_id": "call-1", "session_limit": {"session_id": "sess-1", "max_duration_seconds": 200,
         "deadline": "2025-03-01T10:04:00Z"}})"},
      {"recording funded with a shorter call", kFunded,
       R"({"call_id": "call-1", "reservation_id": "res-1", "reserved_credits": 10, "max_duration_seconds": 500,
         "deadline": "2025-03-01T10:08:00Z", "recording_budgeted": true})",
       R"({"call_id": "call-1", "reservation_id": "res-1", "reserved_credits": 10, "max_duration_seconds": 500,
         "deadline": "2025-03-01T10:08:00Z", "accounting_session_id": "acct:1", "recording_budgeted": true})"},
      {"recording funded without shortening the call", kFunded,
       R"({"call_id": "call-1", "reservation_id": "res-1", "reserved_credits": 10, "max_duration_seconds": 500,
         "deadline": "2025-03-01T10:10:00Z", "recording_budgeted": true})",
       kFunded},
      {"recording taken away", kRecorded,
       R"({"call_id": "call-1", "reservation_id": "res-1", "reserved_credits": 10, "max_duration_seconds": 500,
         "deadline": "2025-03-01T10:08:00Z", "recording_budgeted": false})",
       kRecorded},
      {"a tightening that does not mention recording", kRecorded,
       R"({"call_id": "call-1", "reservation_id": "res-1", "reserved_credits": 10, "max_duration_seconds": 500,
         "deadline": "2025-03-01T10:08:00Z"})",
       R"({"call_id": "call-1", "reservation_id": "res-1", "reserved_credits": 10, "max_duration_seconds": 500,
         "deadline": "2025-03-01T10:08:00Z", "recording_budgeted": true})"},
      {"a free call funded with recording", kFree,
       R"({"call_id": "call-1", "funding_upgrade": "in_app_recording", "reservation_id": "res-9",
         "reserved_credits": 4, "max_duration_seconds": 300, "deadline": "2025-03-01T10:05:00Z",
         "recording_budgeted": true, "session_limit": {"session_id": "sess-1", "max_duration_seconds": 300,
         "deadline": "2025-03-01T10:05:00Z"}})",
       R"({"call_id": "call-1", "reservation_id": "res-9", "reserved_credits": 4, "max_duration_seconds": 300,
         "deadline": "2025-03-01T10:05:00Z", "recording_budgeted": true, "session_limit": {"session_id": "sess-1",
         "max_duration_seconds": 300, "deadline": "2025-03-01T10:05:00Z"}})"},
      {"a funding that would lengthen the free call", kFree,
       R"({"call_id": "call-1", "funding_upgrade": "in_app_recording", "reservation_id": "res-9",
         "reserved_credits": 4, "max_duration_seconds": 600, "deadline": "2025-03-01T10:10:00Z",
         "recording_budgeted": true})",
       kFree},
      {"a funding without the upgrade marker", kFree,
       R"({"call_id": "call-1", "reservation_id": "res-9", "reserved_credits": 4, "max_duration_seconds": 300,
         "deadline": "2025-03-01T10:05:00Z", "recording_budgeted": true, "session_limit": {"session_id": "sess-1",
         "max_duration_seconds": 300, "deadline": "2025-03-01T10:05:00Z"}})",
       kFree},
      {"a funding of a stopped free call",
       R"({"call_id": "call-1", "stop_reason": "ended", "session_limit": {"session_id": "sess-1",
         "max_duration_seconds": 300, "deadline": "2025-03-01T10:05:00Z"}})",
       R"({"call_id": "call-1", "funding_upgrade": "in_app_recording", "reservation_id": "res-9",
         "reserved_credits": 4, "max_duration_seconds": 300, "deadline": "2025-03-01T10:05:00Z",
         "recording_budgeted": true, "session_limit": {"session_id": "sess-1", "max_duration_seconds": 300,
         "deadline": "2025-03-01T10:05:00Z"}})",
       R"({"call_id": "call-1", "stop_reason": "ended", "session_limit": {"session_id": "sess-1",
         "max_duration_seconds": 300, "deadline": "2025-03-01T10:05:00Z"}})"},
  };
  for (const Case& c : cases) {
    // Read anew for each row, so one event cannot affect the next row.
    const CallBudget current = budgetOf(c.current);
    std::optional<CallBudget> after;
    // Rows that expect no error are checked here too, since formatErrorOf() gives an empty text
    // when nothing is thrown.
    EXPECT_EQ(formatErrorOf([&] { after = current.applyEvent(parseJson(c.event)); }), c.error) << c.name;
    // A refused row has no expected budget, and its empty text could not be parsed as one.
    if (c.error.empty()) {
      // An optional equals a plain budget only if it holds one, so this also fails when
      // applyEvent() gave nothing back. The comparison covers members that the event left out,
      // such as the accounting session, which has to survive a tightening.
      EXPECT_EQ(after, budgetOf(c.expected)) << c.name;
    }
  }
}

}  // namespace
}  // namespace velmora::testing
