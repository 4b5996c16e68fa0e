// Call quote targets and the quote's contract: a table of answers per rule group, each refused row with its
// exact message, and the quote written back reading back to itself.

#include "clientcore/core/models/call_quote.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "clientcore/core/models/call_quote_target.h"
#include "tests/clientcore/core/models/protocol_test_support.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

// The refusal texts are compared whole, so a reworded message in the model fails these tests even
// when the same body is still refused.
constexpr const char* kInvalid = "Invalid call quote";
constexpr const char* kInvalidPart = "Invalid call quote component";
// Free and paid quotes are refused with different texts, so a row also shows which of the two rule
// groups a body was judged by.
constexpr const char* kUnqualified = "Unqualified free call quote";
constexpr const char* kIncomplete = "Incomplete paid call quote";
constexpr const char* kMismatch = "Incomplete or mismatched job estimate";
// The price version of the whole quote: 64 times a lower-case f is accepted, while 63 of them, or
// 64 in upper case, are refused further down.
const std::string kPriceVersion(64, 'f');

// The second argument is the caller id, which the target refuses when it is empty.
CallQuoteTarget phone() { return CallQuoteTarget::create("+4930123456", "+4915112345678"); }
// Both ids have to match job_id and target_id in jobEstimate(), because an estimate that names
// another job or target is refused.
CallQuoteTarget job() { return CallQuoteTarget::jobCall(0, "job_1", "target_1"); }
// The list of targets may be empty. The compact text of this draft is compared letter by letter
// further down, so a change here has to be made there too.
CallQuoteTarget draft() {
  return CallQuoteTarget::jobDraft({{"name", "Survey"}, {"targets", json::array()}});
}

// A component carries its own price version, and the short "p1" passes, so the 64 character rule
// of the quote's version does not reach into the components.
json part(const std::string& name, std::int64_t credits) {
  return {{"component", name}, {"credits", credits}, {"price_version", "p1"}};
}

// The base that most bodies here are built from. Its component and the finalization add up to 100
// + 10 = 110, which fits under the estimate of 120. That leaves room for 10 more credits: a
// component of 111 gives 121 and is refused.
json pstn() {
  return {
      {"service", "pstn_outbound"},           {"estimated_credits", 120},
      {"minimum_required_credits", 100},      {"max_duration_seconds", 600},
      {"finalization_credits", 10},           {"price_version", kPriceVersion},
      {"expires_at", "2030-01-01T00:00:00Z"}, {"components", json::array({part("carrier:primary", 100)})}};
}

json inApp() {
  json body = pstn();
  body["service"] = "in_app_call";
  // The shared time is kept below the 600 seconds of the maximum so that the two can be told apart
  // in displaySeconds(). It may not exceed the maximum: 601 is refused.
  body["shared_max_duration_seconds"] = 300;
  // A paid call in the app needs this flag. Without it the same body is refused as incomplete.
  body["recording_budgeted"] = true;
  return body;
}

// Estimate, minimum and finalization are all zero and nothing is itemised. The 600 and 300 seconds
// stay, since a free call still has a limit.
json freeInApp() {
  json body = inApp();
  body["estimated_credits"] = 0;
  body["minimum_required_credits"] = 0;
  body["finalization_credits"] = 0;
  body["components"] = json::array();
  // The member is removed and not set to null, because null counts as a broken value. Leaving it
  // true would also disqualify the call from being free.
  body.erase("recording_budgeted");
  return body;
}

// The minimum stays at 100 while the estimate drops to 0, so the components are measured against
// the minimum here.
json unfundedInApp() {
  json body = inApp();
  body["code"] = "insufficient_credits";
  body["estimated_credits"] = 0;
  // The shared time alone goes to zero; max_duration_seconds keeps its 600. A job without funds
  // does it the other way and zeroes the maximum.
  body["shared_max_duration_seconds"] = 0;
  // 90 credits plus 10 for finalization give exactly the minimum of 100. One credit more would be
  // refused.
  body["components"] = json::array({part("carrier:primary", 90)});
  return body;
}

// A job is held to a tighter sum than a phone call: 80 + 100 + 20 for finalization is exactly the
// estimate of 200. With an estimate of 250 the same parts are refused, though a phone call may
// stay below its estimate.
json jobEstimate() {
  json body = pstn();
  body["service"] = "job_call";
  body["estimated_credits"] = 200;
  body["minimum_required_credits"] = 200;
  body["finalization_credits"] = 20;
  // A job has two parts, one named carrier:primary and one whose name passes isLiveComponent().
  // Neither can be renamed freely, and splitting the live part in two is refused even if the sum
  // stays the same.
  body["components"] = json::array({part("carrier:primary", 80), part("ai_live:voice", 100)});
  // This has to lie after the epoch, which is kept for drafts, and not after expires_at.
  body["job_updated_at"] = "2025-01-01T00:00:00Z";
  body["draft"] = false;
  body["job_id"] = "job_1";
  body["target_id"] = "target_1";
  body["estimate_only"] = true;
  body["requires_execution_reservation"] = true;
  return body;
}

// A draft has no stored job, so the ids are present but empty and the change time is the epoch
// itself. Leaving target_id out is refused, and so is a change time one second after the epoch.
json draftEstimate() {
  json body = jobEstimate();
  body["draft"] = true;
  body["job_id"] = "";
  body["target_id"] = "";
  body["job_updated_at"] = "1970-01-01T00:00:00Z";
  return body;
}

// Without funds the estimate and the talking time are both zero, while the minimum and the parts
// still say what the call would need: 80 + 100 + 20 = 200.
json unfundedJob() {
  json body = jobEstimate();
  body["code"] = "insufficient_credits";
  body["estimated_credits"] = 0;
  body["max_duration_seconds"] = 0;
  return body;
}

// A braced list of components arrives here as a JSON array. The library only turns such a list
// into an object when its elements are all pairs that start with a string, and components are
// objects.
json withParts(json body, json parts) {
  body["components"] = std::move(parts);
  return body;
}

// Limits are tested in pairs, the last accepted value next to the first refused one, so a limit
// that moves by one shows up in exactly one row.
TEST(CallQuoteTarget, checksWhatItIsMadeOf) {
  // 128 characters is the longest id accepted. The rows add a single letter to get the shortest
  // one refused for its length.
  const std::string longId(128, 'j');
  const std::string draftText(CallQuoteTarget::kMaxDraftLength - 8, 'x');  // {"n":"..."} adds 8
  // The calls are stored as functions so that they run inside outcomeOf(), where a refusal becomes
  // a text to compare. An empty outcome stands for a target that was made.
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string outcome;
  };
  // Phone numbers have 7 to 15 digits after the plus sign and do not begin with 0. A draft is
  // measured by its serialized text, quotes and braces included: 131064 letters plus 8 make
  // 131072, which still fits. A draft that is a list ends in a type error and not in the message
  // for a draft that is too long.
  const std::vector<Case> cases{
      {"seven digits", [] { (void)CallQuoteTarget::create("+1234567", "+7654321"); }, ""},
      {"fifteen digits", [] { (void)CallQuoteTarget::create("+123456789012345", "+4930123456"); }, ""},
      {"sixteen digits", [] { (void)CallQuoteTarget::create("+1234567890123456", "+4930123456"); },
       "Invalid call quote target"},
      {"six digits", [] { (void)CallQuoteTarget::create("+123456", "+4930123456"); },
       "Invalid call quote target"},
      {"a first digit 0", [] { (void)CallQuoteTarget::create("+0234567", "+4930123456"); },
       "Invalid call quote target"},
      {"an empty caller id", [] { (void)CallQuoteTarget::create("+4930123456", ""); },
       "Invalid call quote target"},
      {"a job id of 128 characters", [&] { (void)CallQuoteTarget::jobCall(3, longId, "t"); }, ""},
      {"a job id of 129 characters", [&] { (void)CallQuoteTarget::jobCall(0, longId + "j", "t"); },
       "Invalid job quote target"},
      {"a target id with a slash", [] { (void)CallQuoteTarget::jobCall(0, "job_1", "t/1"); },
       "Invalid job quote target"},
      {"an empty target id", [] { (void)CallQuoteTarget::jobCall(0, "job_1", ""); },
       "Invalid job quote target"},
      {"a negative index", [] { (void)CallQuoteTarget::jobCall(-1, "job_1", "t"); },
       "Invalid job quote target"},
      {"a draft of 131072 characters",
       [&] {
         (void)CallQuoteTarget::jobDraft({{"n", draftText}});
       },
       ""},
      {"a draft of 131073 characters",
       [&] {
         (void)CallQuoteTarget::jobDraft({{"n", draftText + "x"}});
       },
       "Invalid draft quote target"},
      {"a draft that is no object", [] { (void)CallQuoteTarget::jobDraft(json::array()); }, "type"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcomeOf(c.make), c.outcome) << c.name;
}

// The service asked for and the services accepted in the answer are separate things. A phone call
// asks for webrtc_call, yet its answer has to say pstn_outbound or in_app_call.
TEST(CallQuoteTarget, namesTheServiceItIsPricedAs) {
  struct Case {
    const char* name;
    CallQuoteTarget target;
    std::string requested;
    std::vector<std::string> accepted;
  };
  const std::vector<Case> cases{
      {"a phone call", phone(), "webrtc_call", {"pstn_outbound", "in_app_call"}},
      {"an AI number", CallQuoteTarget::aiNumber(), "ai_live", {"ai_live"}},
      {"a recording number", CallQuoteTarget::recordingNumber(), "recording", {"recording"}},
      {"a job target", job(), "job_call", {"job_call"}},
      {"a draft", draft(), "job_call", {"job_call"}},
  };
  // webrtc_call is in the list because no target accepts it in an answer, not even the phone call
  // that requests it.
  const std::vector<std::string> services{"pstn_outbound", "in_app_call", "ai_live",
                                          "recording",     "job_call",    "webrtc_call"};
  for (const Case& c : cases) {
    EXPECT_EQ(c.target.requestedService(), c.requested) << c.name;
    for (const std::string& service : services) {
      // The expected answer comes from the row's own list, so a service missing there has to be
      // refused. This checks the refusals as well as the matches.
      const bool accepted = std::find(c.accepted.begin(), c.accepted.end(), service) != c.accepted.end();
      EXPECT_EQ(c.target.acceptsService(service), accepted) << c.name << " " << service;
    }
  }
  EXPECT_EQ(draft().destination(), "job_call");
  // The text has no spaces, and its keys are in alphabetical order because that is how the JSON
  // library stores objects by default.
  EXPECT_EQ(draft().draft(), R"({"name":"Survey","targets":[]})");
  EXPECT_EQ(draft().draftTargetIndex(), 0);
}

// The inequalities change one thing at a time where they can, such as the last digit of the caller
// id or the index of the job target.
TEST(CallQuoteTarget, equalTargetsAreOneAndTheIndexTellsThemApart) {
  EXPECT_EQ(phone(), CallQuoteTarget::create("+4930123456", "+4915112345678"));
  EXPECT_NE(phone(), CallQuoteTarget::create("+4930123456", "+4915112345679"));
  EXPECT_EQ(job(), CallQuoteTarget::jobCall(0, "job_1", "target_1"));
  EXPECT_NE(job(), CallQuoteTarget::jobCall(1, "job_1", "target_1"));
  EXPECT_NE(CallQuoteTarget::aiNumber(), CallQuoteTarget::recordingNumber());
  EXPECT_NE(draft(), CallQuoteTarget::jobDraft({{"name", "Other"}}));
  // Six entries leave four: the phone call and the draft are each given twice and collapse, while
  // the two job targets differ in their index and both stay. This needs a hash that agrees with
  // equality.
  const std::unordered_set<CallQuoteTarget> targets{
      phone(), phone(), job(), CallQuoteTarget::jobCall(1, "job_1", "target_1"), draft(), draft()};
  EXPECT_EQ(targets.size(), 4u);
}

// The flag is handed to fromJson() next to the body, and the two have to agree: a code in the body
// of a funded quote is refused, and so is an unfunded quote without one.
struct QuoteCase {
  const char* name;
  json body;
  CallQuoteTarget target;
  bool insufficient;
  std::string outcome;
};

// EXPECT_EQ does not end the test, so one run reports all rows that fail, each with its name.
void expectOutcomes(const std::vector<QuoteCase>& cases) {
  for (const QuoteCase& c : cases) {
    EXPECT_EQ(outcomeOf([&] { (void)CallQuote::fromJson(c.body, c.target, c.insufficient); }), c.outcome)
        << c.name;
  }
}

// Rows start from a body that is valid and change one member, so the refusal can be traced to that
// member. The accepted rows show that the base really is valid.
TEST(CallQuote, refusesBrokenBasicMembers) {
  std::vector<json> sixtyFour;
  // The first part carries 100 credits and the other 63 carry none. The sum stays at 110 with
  // finalization, so the number of parts is the only thing under test. The names differ because a
  // repeated name is refused too.
  for (int i = 0; i < 64; ++i) sixtyFour.push_back(part("carrier:" + std::to_string(i), i == 0 ? 100 : 0));
  std::vector<json> sixtyFive = sixtyFour;
  // Another part without credits, so that the count of 65 is the reason for the refusal.
  sixtyFive.push_back(part("carrier:64", 0));
  const CallQuoteTarget ai = CallQuoteTarget::aiNumber();
  // The new values are written as JSON text, which keeps 120.0 and 1.2e2 as floating point
  // numbers; they are refused although both equal the valid 120. The largest credit value is 2^53
  // - 1, so 9007199254740992 is one too many. For several members presence alone matters: a null
  // reservation_id, a null code on a funded quote or a null recording budget is refused, while
  // leaving the member out is fine.
  expectOutcomes({
      {"a phone call out", pstn(), phone(), false, ""},
      {"a phone call in the app", inApp(), phone(), false, ""},
      {"a live AI price for a phone call", with(pstn(), "service", R"("ai_live")"), phone(), false, kInvalid},
      {"a live AI price for an AI number", with(pstn(), "service", R"("ai_live")"), ai, false, ""},
      {"a phone price for an AI number", pstn(), ai, false, kInvalid},
      {"a recording price", with(pstn(), "service", R"("recording")"), CallQuoteTarget::recordingNumber(),
       false, ""},
      {"a phone price for a job", pstn(), job(), false, kInvalid},
      {"no service", without(pstn(), "service"), phone(), false, kInvalid},
      {"an estimate with a fraction", with(pstn(), "estimated_credits", "120.0"), phone(), false, kInvalid},
      {"an estimate with an exponent", with(pstn(), "estimated_credits", "1.2e2"), phone(), false, kInvalid},
      {"an estimate as text", with(pstn(), "estimated_credits", R"("120")"), phone(), false, kInvalid},
      {"a negative estimate", with(pstn(), "estimated_credits", "-1"), phone(), false, kInvalid},
      {"an estimate past 2^53 - 1", with(pstn(), "estimated_credits", "9007199254740992"), phone(), false,
       kInvalid},
      {"no minimum", without(pstn(), "minimum_required_credits"), phone(), false, kInvalid},
      {"a finalization with a fraction", with(pstn(), "finalization_credits", "0.5"), phone(), false,
       kInvalid},
      {"a year of talk", with(pstn(), "max_duration_seconds", "31536000"), phone(), false, ""},
      {"more than a year", with(pstn(), "max_duration_seconds", "31536001"), phone(), false, kInvalid},
      {"shared time past the maximum", with(inApp(), "shared_max_duration_seconds", "601"), phone(), false,
       kInvalid},
      {"no shared time in the app", without(inApp(), "shared_max_duration_seconds"), phone(), false,
       kInvalid},
      {"a price version in upper case", with(pstn(), "price_version", "\"" + std::string(64, 'F') + "\""),
       phone(), false, kInvalid},
      {"a short price version", with(pstn(), "price_version", "\"" + std::string(63, 'f') + "\""), phone(),
       false, kInvalid},
      {"an expiry without a zone", with(pstn(), "expires_at", R"("2030-01-01T00:00:00")"), phone(), false,
       kInvalid},
      {"no expiry", without(pstn(), "expires_at"), phone(), false, kInvalid},
      {"a null recording budget", with(pstn(), "recording_budgeted", "null"), phone(), false, kInvalid},
      {"a recording budget as text", with(pstn(), "recording_budgeted", R"("true")"), phone(), false,
       kInvalid},
      {"a reason recording is off", with(pstn(), "recording_unavailable", R"("carrier_blocked")"), phone(),
       false, ""},
      {"a reason of 256 characters",
       with(pstn(), "recording_unavailable", "\"" + std::string(256, 'r') + "\""), phone(), false, ""},
      {"a reason of 257 characters",
       with(pstn(), "recording_unavailable", "\"" + std::string(257, 'r') + "\""), phone(), false, kInvalid},
      {"a null reason", with(pstn(), "recording_unavailable", "null"), phone(), false, kInvalid},
      {"an empty reason", with(pstn(), "recording_unavailable", R"("")"), phone(), false, kInvalid},
      {"a reason with a line break", with(pstn(), "recording_unavailable", R"("off\nnow")"), phone(), false,
       kInvalid},
      {"a reason with DEL", with(pstn(), "recording_unavailable", R"("off\u007f")"), phone(), false,
       kInvalid},
      {"a reason while recording is budgeted", with(inApp(), "recording_unavailable", R"("carrier_blocked")"),
       phone(), false, kInvalid},
      {"a code on a funded quote", with(pstn(), "code", R"("insufficient_credits")"), phone(), false,
       kInvalid},
      {"a null code on a funded quote", with(pstn(), "code", "null"), phone(), false, kInvalid},
      {"no code on an unfunded quote", pstn(), phone(), true, kInvalid},
      {"another code on an unfunded quote", with(pstn(), "code", R"("funds_reserved")"), phone(), true,
       kInvalid},
      {"an unfunded quote", with(pstn(), "code", R"("insufficient_credits")"), phone(), true, ""},
      {"no components", without(pstn(), "components"), phone(), false, kInvalid},
      {"components as an object", with(pstn(), "components", "{}"), phone(), false, kInvalid},
      {"64 components", withParts(pstn(), sixtyFour), phone(), false, ""},
      {"65 components", withParts(pstn(), sixtyFive), phone(), false, kInvalid},
      {"a reservation", with(pstn(), "reservation_id", "null"), phone(), false, kInvalid},
      {"a deadline", with(pstn(), "deadline", R"("2030-01-01T00:00:00Z")"), phone(), false, kInvalid},
      {"no time to talk", with(pstn(), "max_duration_seconds", "0"), phone(), false, kInvalid},
      {"no shared time to talk", with(inApp(), "shared_max_duration_seconds", "0"), phone(), false, kInvalid},
      {"an estimate below the minimum", with(pstn(), "estimated_credits", "99"), phone(), false, kInvalid},
      {"an answer that is a list", json::array(), phone(), false, kInvalid},
  });
}

// Faults within a component have their own message, and the overflow of the sum has another. Both
// are told apart from a sum that is merely too high for the estimate.
TEST(CallQuote, refusesBrokenComponentsAndTheirOverflow) {
  // The 10 credits of finalization count towards the overflow. 9007199254740982 + 10 is 2^53 and
  // overflows, while 9007199254740981 + 10 is exactly 2^53 - 1, which passes that check and then
  // fails against the estimate of 120. In the last row the first part overflows before the
  // nameless second one is looked at, so the sum is checked as it grows.
  expectOutcomes({
      {"a component that is no object", withParts(pstn(), {"carrier:primary"}), phone(), false, kInvalidPart},
      {"an empty name", withParts(pstn(), {part("", 100)}), phone(), false, kInvalidPart},
      {"a name with a tab", withParts(pstn(), {part("carrier:\tprimary", 100)}), phone(), false,
       kInvalidPart},
      {"no price version", withParts(pstn(), {without(part("carrier:primary", 100), "price_version")}),
       phone(), false, kInvalidPart},
      {"credits with a fraction", withParts(pstn(), {with(part("carrier:primary", 100), "credits", "1.5")}),
       phone(), false, kInvalidPart},
      {"negative credits", withParts(pstn(), {part("carrier:primary", -1)}), phone(), false, kInvalidPart},
      {"a branch", withParts(pstn(), {with(part("carrier:primary", 100), "branch", "null")}), phone(), false,
       kInvalidPart},
      {"a name twice", withParts(pstn(), {part("carrier:primary", 50), part("carrier:primary", 50)}), phone(),
       false, kInvalidPart},
      {"a total past 2^53 - 1", withParts(pstn(), {part("carrier:primary", 9007199254740982)}), phone(),
       false, "Call quote component total overflow"},
      {"a total of exactly 2^53 - 1", withParts(pstn(), {part("carrier:primary", 9007199254740981)}), phone(),
       false, kIncomplete},
      {"an overflow before a broken component",
       withParts(pstn(), {part("a:1", 9007199254740982), part("", 0)}), phone(), false,
       "Call quote component total overflow"},
  });
}

TEST(CallQuote, aFreeQuoteIsOnlyAFreeInAppCall) {
  const CallQuote free = CallQuote::fromJson(freeInApp(), phone(), false);
  EXPECT_TRUE(free.isFreeParticipant());
  // The shared 300 seconds are shown, not the maximum of 600.
  EXPECT_EQ(free.displaySeconds(), 300);
  // All of these rows keep the minimum at zero. That is enough to hold them to the free rules,
  // even the one whose estimate is 5.
  expectOutcomes({
      {"a free call out", with(freeInApp(), "service", R"("pstn_outbound")"), phone(), false, kUnqualified},
      {"a free call with a component", withParts(freeInApp(), {part("carrier:primary", 0)}), phone(), false,
       kUnqualified},
      {"a free call with finalization", with(freeInApp(), "finalization_credits", "1"), phone(), false,
       kUnqualified},
      {"a free call with an estimate", with(freeInApp(), "estimated_credits", "5"), phone(), false,
       kUnqualified},
      {"a free call with recording budgeted", with(freeInApp(), "recording_budgeted", "true"), phone(), false,
       kUnqualified},
  });
}

TEST(CallQuote, aPaidQuoteIsCoveredByItsComponents) {
  const CallQuote paid = CallQuote::fromJson(pstn(), phone(), false);
  EXPECT_FALSE(paid.isFreeParticipant());
  EXPECT_EQ(paid.displaySeconds(), 600);
  // The body has no shared time, so the maximum of 600 stands in for it.
  EXPECT_EQ(paid.sharedMaxDurationSeconds(), 600);
  // The lines below index the first component, so the test has to stop here if there is none.
  ASSERT_EQ(paid.components().size(), 1u);
  EXPECT_EQ(paid.components()[0].component(), "carrier:primary");
  EXPECT_EQ(paid.components()[0].credits(), 100);
  EXPECT_EQ(CallQuote::fromJson(inApp(), phone(), false).displaySeconds(), 300);
  // With funds the sum is held against the estimate: 111 + 10 = 121 is over 120. Without funds the
  // estimate is 0 and the minimum of 100 is the bound, so 91 + 10 is refused and 90 + 10 passes.
  expectOutcomes({
      {"no component", withParts(pstn(), json::array()), phone(), false, kIncomplete},
      {"finalization above the minimum", with(pstn(), "finalization_credits", "101"), phone(), false,
       kIncomplete},
      {"an app call without recording budgeted", without(inApp(), "recording_budgeted"), phone(), false,
       kIncomplete},
      {"a total above the estimate", withParts(pstn(), {part("carrier:primary", 111)}), phone(), false,
       kIncomplete},
      {"an unfunded total above the minimum",
       withParts(with(with(pstn(), "code", R"("insufficient_credits")"), "estimated_credits", "0"),
                 {part("carrier:primary", 91)}),
       phone(), true, kIncomplete},
      {"an unfunded total up to the minimum",
       withParts(with(with(pstn(), "code", R"("insufficient_credits")"), "estimated_credits", "0"),
                 {part("carrier:primary", 90)}),
       phone(), true, ""},
  });
}

TEST(CallQuote, anUnfundedAppCallOffersNoSharedTime) {
  const CallQuote unfunded = CallQuote::fromJson(unfundedInApp(), phone(), true);
  EXPECT_TRUE(unfunded.insufficient());
  // The zero comes from the shared time, as the maximum in this body is still 600.
  EXPECT_EQ(unfunded.displaySeconds(), 0);
  expectOutcomes(
      {{"shared time on an unfunded app call", with(unfundedInApp(), "shared_max_duration_seconds", "60"),
        phone(), true, "Unfunded shared duration"}});
}

// The target decides which identity the estimate has to show: a job needs its own ids and a real
// change time, a draft needs empty ids and the epoch. Swapping either one is a mismatch.
TEST(CallQuote, aJobEstimateNamesItsJobOrDraft) {
  EXPECT_EQ(CallQuote::fromJson(jobEstimate(), job(), false).service(), "job_call");
  EXPECT_EQ(CallQuote::fromJson(draftEstimate(), draft(), false).service(), "job_call");
  EXPECT_TRUE(CallQuote::fromJson(unfundedJob(), job(), true).insufficient());
  // The rows on parts keep the sum at 200 where they change names or split a part, so the name or
  // the count causes the refusal. In the row on the sum, 80 + 100 + 20 stays 200 against an
  // estimate of 250.
  expectOutcomes({
      {"no job time", without(jobEstimate(), "job_updated_at"), job(), false, kMismatch},
      {"a job time without a zone", with(jobEstimate(), "job_updated_at", R"("2025-01-01T00:00:00")"), job(),
       false, kMismatch},
      {"a job answered as a draft", with(jobEstimate(), "draft", "true"), job(), false, kMismatch},
      {"another job", with(jobEstimate(), "job_id", R"("job_2")"), job(), false, kMismatch},
      {"another target", with(jobEstimate(), "target_id", R"("target_2")"), job(), false, kMismatch},
      {"a job that never changed", with(jobEstimate(), "job_updated_at", R"("1970-01-01T00:00:00Z")"), job(),
       false, kMismatch},
      {"a draft answered as a job", with(draftEstimate(), "draft", "false"), draft(), false, kMismatch},
      {"a draft without the draft flag", without(draftEstimate(), "draft"), draft(), false, kMismatch},
      {"a draft with a job id", with(draftEstimate(), "job_id", R"("job_1")"), draft(), false, kMismatch},
      {"a draft without a target id", without(draftEstimate(), "target_id"), draft(), false, kMismatch},
      {"a draft changed after the epoch",
       with(draftEstimate(), "job_updated_at", R"("1970-01-01T00:00:01Z")"), draft(), false, kMismatch},
      {"not only an estimate", with(jobEstimate(), "estimate_only", "false"), job(), false, kMismatch},
      {"no execution reservation", without(jobEstimate(), "requires_execution_reservation"), job(), false,
       kMismatch},
      {"a job time after the expiry", with(jobEstimate(), "job_updated_at", R"("2030-01-01T00:00:01Z")"),
       job(), false, kMismatch},
      {"an unfunded estimate with time to talk", with(unfundedJob(), "max_duration_seconds", "60"), job(),
       true, kMismatch},
      {"a total below the estimate", with(jobEstimate(), "estimated_credits", "250"), job(), false,
       kMismatch},
      {"three components",
       withParts(jobEstimate(),
                 {part("carrier:primary", 80), part("ai_live:voice", 50), part("ai_live:asr", 50)}),
       job(), false, kMismatch},
      {"no carrier", withParts(jobEstimate(), {part("carrier:backup", 80), part("ai_live:voice", 100)}),
       job(), false, kMismatch},
      {"no live part", withParts(jobEstimate(), {part("carrier:primary", 80), part("ai:voice", 100)}), job(),
       false, kMismatch},
      {"a live part in upper case",
       withParts(jobEstimate(), {part("carrier:primary", 80), part("AI_live:voice", 100)}), job(), false,
       kMismatch},
  });
}

// Two quotes are compared here and not two JSON texts, so toJson() may write a value in another
// form as long as it reads the same.
TEST(CallQuote, writesWhatItReadsBack) {
  struct Case {
    const char* name;
    json body;
    CallQuoteTarget target;
    bool insufficient;
  };
  const std::vector<Case> cases{
      {"a phone call", with(pstn(), "recording_unavailable", R"("carrier_blocked")"), phone(), false},
      {"a paid app call", inApp(), phone(), false},
      {"a free app call", freeInApp(), phone(), false},
      {"an unfunded app call", unfundedInApp(), phone(), true},
      {"a job estimate", jobEstimate(), job(), false},
      {"a draft estimate", draftEstimate(), draft(), false},
  };
  for (const Case& c : cases) {
    const CallQuote quote = CallQuote::fromJson(c.body, c.target, c.insufficient);
    json written = c.body;
    // The written members are laid over the original body, so members that toJson() might not
    // write are still there for the second reading.
    written.update(quote.toJson());
    // The update above replaces the component list as a whole. The original members are therefore
    // put back into each component, as fromJson() refuses one without a price version. A free call
    // has no components and skips this.
    for (std::size_t i = 0; i < quote.components().size(); ++i) {
      written["components"][i].update(c.body["components"][i]);
    }
    EXPECT_EQ(CallQuote::fromJson(written, c.target, c.insufficient), quote) << c.name;
  }
  // The part before _live: needs at least one character; digits are fine there, a hyphen is not.
  // Nothing has to follow the colon. The match starts at the beginning of the name, so a live name
  // after "x " does not count.
  EXPECT_TRUE(isLiveComponent("ai_live:voice"));
  EXPECT_TRUE(isLiveComponent("tts2_live:"));
  EXPECT_FALSE(isLiveComponent("_live:voice"));
  EXPECT_FALSE(isLiveComponent("ai-live:voice"));
  EXPECT_FALSE(isLiveComponent("x ai_live:voice"));
}

}  // namespace
}  // namespace velmora::testing
