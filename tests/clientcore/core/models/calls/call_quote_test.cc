/*
 * Checks how call quotes are read from JSON, judged and written back, and how the targets they
 * answer are built and compared. The fixtures build complete bodies; the table-driven tests alter
 * some fields, pass the result to CallQuote::fromJson with a target and a flag, and compare the
 * error message, where an empty message means the body must be accepted. The flag separates an
 * answer with enough credits, called 200 in the case names, from one without, called 402. The
 * numbers in the fixtures are tied to each other, so changing one can make a case fail under a
 * different rule from the one it names.
 */
#include "clientcore/core/models/calls/call_quote.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/models/contract_test_support.h"

namespace velmora {
namespace {

using nlohmann::json;
using testing::formatErrorOf;
using testing::parseJson;
using testing::withChanges;

// Has the accepted form: 64 lower-case characters. The basicFields test shows that 63 characters,
// or the same letter in capitals, are refused.
const std::string kPriceVersion(64, 'a');
// The target most cases use. It is a function-local static, so its address stays valid for the
// QuoteCase entries that point to it.
const CallQuoteTarget& phone() {
  static const CallQuoteTarget target("+4930123456", "+15550100");
  return target;
}
// Index 0, job J-1 and target T-1 have to agree with the job_id and target_id that jobEstimate()
// carries, because a quote naming another job or target is refused.
const CallQuoteTarget& existingJob() {
  static const CallQuoteTarget target = CallQuoteTarget::jobCall(0, "J-1", "T-1");
  return target;
}
// A draft has content instead of ids, which is why draftEstimate() answers it with an empty job_id
// and target_id.
const CallQuoteTarget& draftJob() {
  static const CallQuoteTarget target = CallQuoteTarget::jobDraft({{"name", "Survey"}});
  return target;
}

// Adds the members that would only clutter the fixtures. The price version is overwritten every
// time, while an expiry in the text is kept. Components carry their own price_version, which is
// not touched here.
json base(const std::string& text) {
  json body = parseJson(text);
  body["price_version"] = kPriceVersion;
  // Job estimates depend on this default: their job_updated_at may equal the expiry but not lie
  // after it.
  if (!body.contains("expires_at")) body["expires_at"] = "2030-01-01T00:00:00Z";
  return body;
}

// A paid call to a phone: 10 set aside to finish it, 50 carrier and 40 live AI of at most 120.
json paidCall() {
  // The total is 10 + 50 + 40 = 100, which fits under the estimate of 120. Several cases rest on
  // this sum: an estimate of 100 is still accepted and one of 99 is not. There is no shared
  // duration, since that field is read for in-app calls only.
  return base(R"({"service":"pstn_outbound","estimated_credits":120,"minimum_required_credits":60,
      "max_duration_seconds":600,"finalization_credits":10,"components":[
        {"component":"carrier:primary","credits":50,"price_version":"c1"},
        {"component":"openai_live:realtime","credits":40,"price_version":"c1"}]})");
}
// The same without enough credits.
json insufficientCall() {
  // With an estimate of 0 the total of 100 is measured against the minimum instead, so the minimum
  // is raised from 60 to 150. Left at 60, the body would be refused as incomplete.
  return withChanges(
      paidCall(),
      {{"code", "insufficient_credits"}, {"estimated_credits", 0}, {"minimum_required_credits", 150}});
}
// A free in-app call between two users.
json freeInApp() {
  // A minimum of 0 is what makes a quote free. The estimate, the finalization and the component
  // list then have to be empty too. The shared duration is half the maximum so that tests can tell
  // which of the two a getter returns.
  return base(R"({"service":"in_app_call","estimated_credits":0,"minimum_required_credits":0,
      "max_duration_seconds":3600,"shared_max_duration_seconds":1800,"finalization_credits":0,"components":[]})");
}
// A paid in-app call that records.
json paidInApp() {
  // The total is 5 + 20 = 25, within the estimate of 60. The recording flag is essential: without
  // it, or with it set to false, a paid in-app quote is refused as incomplete.
  return base(R"({"service":"in_app_call","estimated_credits":60,"minimum_required_credits":30,
      "max_duration_seconds":3600,"shared_max_duration_seconds":1800,"finalization_credits":5,
      "recording_budgeted":true,"components":[{"component":"relay:turn","credits":20,"price_version":"r1"}]})");
}
// The shared duration has to drop to 0 here, because an answer without enough credits must not
// grant shared time. The maximum duration stays at 3600, which is allowed.
json insufficientInApp() {
  return withChanges(paidInApp(), {{"code", "insufficient_credits"}, {"shared_max_duration_seconds", 0}});
}
// The estimate of an existing job's target: 10 + 50 + 60 = 120.
json jobEstimate() {
  // Unlike a plain paid call, whose total may stay below the estimate, a job's total has to reach
  // it, so 10, 50 and 60 cannot be changed on their own. The job and target ids match
  // existingJob().
  return base(R"({"service":"job_call","estimated_credits":120,"minimum_required_credits":120,
      "max_duration_seconds":900,"finalization_credits":10,"job_updated_at":"2025-06-01T00:00:00Z","draft":false,
      "job_id":"J-1","target_id":"T-1","estimate_only":true,"requires_execution_reservation":true,"components":[
        {"component":"carrier:primary","credits":50,"price_version":"c1"},
        {"component":"openai_live:realtime","credits":60,"price_version":"c1"}]})");
}
// The two ids are present but empty and the update time is exactly the epoch. Leaving out
// target_id or moving the time by one second makes the estimate mismatched.
json draftEstimate() {
  return withChanges(
      jobEstimate(),
      {{"draft", true}, {"job_id", ""}, {"target_id", ""}, {"job_updated_at", "1970-01-01T00:00:00Z"}});
}
// Without enough credits a job estimate has to report an estimate and a duration of 0. The total
// of 120 is then compared with the minimum, which is still 120.
json insufficientJob() {
  return withChanges(
      jobEstimate(),
      {{"code", "insufficient_credits"}, {"estimated_credits", 0}, {"max_duration_seconds", 0}});
}

// Builds a list for cases about the number of components or their sum, where the names do not
// matter.
json components(int count, std::int64_t credits) {
  json list = json::array();
  for (int i = 0; i < count; ++i) {
    // The running number keeps the names distinct. A repeated name is refused by a rule of its own
    // and would hide what the calling case is about.
    list.push_back(
        {{"component", "part:" + std::to_string(i)}, {"credits", credits}, {"price_version", "p"}});
  }
  return list;
}

// Each constructor refuses bad input by throwing, so no invalid target can reach
// CallQuote::fromJson in the later tests. The three kinds of target are told apart by their
// messages.
TEST(CallQuoteTarget, constructorsCheckWhatTheyAreGiven) {
  struct Case {
    const char* name;
    // Wraps the construction so that it runs inside formatErrorOf, not while the table is being
    // built, where an exception would end the whole test.
    std::function<void()> make;
    const char* message;
  };
  // One character that takes four bytes in UTF-8 and two code units in UTF-16, so the ways of
  // counting length give different results.
  const std::string emoji = "\xf0\x9f\x98\x80";
  // The entries come in pairs around each limit: phone numbers of 7 and 15 digits pass while 6 and
  // 16 fail, and ids of 128 characters pass while 129 fail. Both the number called and the caller
  // id are checked. An id may hold letters, digits, an underscore and a hyphen, as in job_1-A, but
  // not a slash or a dot.
  const std::vector<Case> cases{
      {"seven digits", [] { CallQuoteTarget("+1234567", "+7654321"); }, ""},
      {"fifteen digits", [] { CallQuoteTarget("+123456789012345", "+15550100"); }, ""},
      {"six digits", [] { CallQuoteTarget("+123456", "+15550100"); }, "Invalid call quote target"},
      {"sixteen digits", [] { CallQuoteTarget("+1234567890123456", "+15550100"); },
       "Invalid call quote target"},
      {"a leading 0", [] { CallQuoteTarget("+0123456789", "+15550100"); }, "Invalid call quote target"},
      {"no plus sign", [] { CallQuoteTarget("4930123456", "+15550100"); }, "Invalid call quote target"},
      {"a blank inside", [] { CallQuoteTarget("+49 30123456", "+15550100"); }, "Invalid call quote target"},
      {"a bad caller id", [] { CallQuoteTarget("+4930123456", "+0"); }, "Invalid call quote target"},
      {"an empty caller id", [] { CallQuoteTarget("+4930123456", ""); }, "Invalid call quote target"},
      {"a job target", [] { CallQuoteTarget::jobCall(3, "job_1-A", "t"); }, ""},
      {"ids of 128", [] { CallQuoteTarget::jobCall(0, std::string(128, 'j'), std::string(128, 't')); }, ""},
      {"a job id of 129", [] { CallQuoteTarget::jobCall(0, std::string(129, 'j'), "t"); },
       "Invalid job quote target"},
      {"an empty target id", [] { CallQuoteTarget::jobCall(0, "j", ""); }, "Invalid job quote target"},
      {"a job id with a slash", [] { CallQuoteTarget::jobCall(0, "j/1", "t"); }, "Invalid job quote target"},
      {"a target id with a dot", [] { CallQuoteTarget::jobCall(0, "j", "t.1"); }, "Invalid job quote target"},
      {"a negative index", [] { CallQuoteTarget::jobCall(-1, "j", "t"); }, "Invalid job quote target"},
      // {"name":"..."} is 11 code units around the name.
      {"a draft of 131072 code units",
       [] {
         // The wrapper takes 11 code units and the name 131061, which makes exactly 131072, the
         // largest draft accepted. The limit covers the serialized text and not just the values in
         // it.
         CallQuoteTarget::jobDraft({{"name", std::string(131072 - 11, 'x')}});
       },
       ""},
      {"a draft of 131073 code units",
       [] {
         CallQuoteTarget::jobDraft({{"name", std::string(131073 - 11, 'x')}});
       },
       "Invalid draft quote target"},
      {"a draft counted in UTF-16 code units",
       [&] {
         std::string name;
         // The loop runs 65531 times: 131061 / 2 is 65530 in integer division, plus 1. That gives
         // 131062 code units, and 131073 with the wrapper, one too many. Counted in characters the
         // draft would have only 65542 and would wrongly pass.
         for (int i = 0; i < (131072 - 11) / 2 + 1; ++i) name += emoji;
         CallQuoteTarget::jobDraft({{"name", name}});
       },
       "Invalid draft quote target"},
      {"a draft that is no object", [] { CallQuoteTarget::jobDraft(json::array()); },
       "Invalid draft quote target"},
      {"a draft JSON cannot carry",
       [] {
         // JSON has no infinity, and nlohmann's dump() writes null for it without an error. The
         // draft therefore has to be checked as a value; checking the serialized text alone would
         // let the changed content through.
         CallQuoteTarget::jobDraft({{"budget", std::numeric_limits<double>::infinity()}});
       },
       "Invalid draft quote target"},
  };
  // All cases share this line, so the name is needed to tell which one failed. EXPECT lets the
  // remaining cases run after a failure.
  for (const Case& c : cases) EXPECT_EQ(formatErrorOf(c.make), c.message) << c.name;
}

// Covers what a target asks for, which answers it takes, and the identity that lets it serve as a
// key in a hashed container.
TEST(CallQuoteTarget, servicesEqualityAndHash) {
  // The service asked for is not one the answer may name: a phone target requests webrtc_call but
  // accepts only pstn_outbound or in_app_call, as the table below checks.
  EXPECT_EQ(phone().requestedService(), "webrtc_call");
  EXPECT_EQ(CallQuoteTarget::aiNumber().requestedService(), "ai_live");
  EXPECT_EQ(CallQuoteTarget::recordingNumber().requestedService(), "recording");
  EXPECT_EQ(existingJob().requestedService(), "job_call");
  EXPECT_EQ(draftJob().requestedService(), "job_call");
  // No index was given to jobDraft, so this is its default.
  EXPECT_EQ(draftJob().draftTargetIndex(), 0);
  EXPECT_EQ(draftJob().draft(), R"({"name":"Survey"})");

  struct Case {
    // A reference, so the target must outlive the table. Temporaries must not be put here.
    const CallQuoteTarget& target;
    std::vector<std::string> accepted;
  };
  // Every target is tried with the whole list, so a service accepted by mistake is noticed as well
  // as one refused by mistake. The empty name must be refused by each of them.
  const std::vector<std::string> services{"pstn_outbound", "in_app_call", "ai_live", "recording",
                                          "job_call",      "webrtc_call", ""};
  for (const Case& c : std::vector<Case>{{phone(), {"pstn_outbound", "in_app_call"}},
                                         {CallQuoteTarget::aiNumber(), {"ai_live"}},
                                         {CallQuoteTarget::recordingNumber(), {"recording"}},
                                         {existingJob(), {"job_call"}},
                                         {draftJob(), {"job_call"}}}) {
    for (const std::string& service : services) {
      const bool expected = std::find(c.accepted.begin(), c.accepted.end(), service) != c.accepted.end();
      EXPECT_EQ(c.target.acceptsService(service), expected) << c.target.destination() << " " << service;
    }
  }

  // Drafts with the same content are the same target whatever the order their members were given in.
  const CallQuoteTarget ordered = CallQuoteTarget::jobDraft(json::parse(R"({"a":1,"b":{"y":2,"x":[3]}})"));
  // The nested object is reordered too. nlohmann::json keeps object members sorted by key, so both
  // texts parse to equal values and serialize alike; the array order would still count.
  const CallQuoteTarget reordered = CallQuoteTarget::jobDraft(json::parse(R"({"b":{"x":[3],"y":2},"a":1})"));
  EXPECT_EQ(ordered, reordered);
  // Equal targets must have equal hashes, or an unordered container could hold the same target
  // twice.
  EXPECT_EQ(std::hash<CallQuoteTarget>()(ordered), std::hash<CallQuoteTarget>()(reordered));
  EXPECT_EQ(CallQuoteTarget("+4930123456", "+15550100"), phone());
  // From here each comparison changes one part of the identity: the caller id, the index, the
  // target id and, last, the kind of target.
  EXPECT_NE(CallQuoteTarget("+4930123456", "+15550101"), phone());
  EXPECT_NE(CallQuoteTarget::jobCall(1, "J-1", "T-1"), existingJob());
  EXPECT_NE(CallQuoteTarget::jobCall(0, "J-1", "T-2"), existingJob());
  EXPECT_NE(CallQuoteTarget::aiNumber(), CallQuoteTarget::recordingNumber());
  const std::unordered_set<CallQuoteTarget> seen{phone(), existingJob(),
                                                 CallQuoteTarget::jobCall(0, "J-1", "T-1"), draftJob(),
                                                 CallQuoteTarget::aiNumber()};
  // Five targets go in, but the separately built job call equals existingJob() and is dropped,
  // which leaves 4. This needs the hash and the equality to agree.
  EXPECT_EQ(seen.size(), 4u);
}

// Reads accepted bodies and checks the values handed out, including those that are derived. The
// tables further down only look at whether a body is refused.
TEST(CallQuote, readsAVerifiedQuote) {
  const CallQuote paid = CallQuote::fromJson(paidCall(), phone(), false);
  EXPECT_EQ(paid.target(), phone());
  EXPECT_EQ(paid.service(), "pstn_outbound");
  EXPECT_EQ(paid.estimatedCredits(), 120);
  EXPECT_EQ(paid.minimumRequiredCredits(), 60);
  EXPECT_EQ(paid.maxDurationSeconds(), 600);
  // The body has no shared duration, so the getter falls back to the maximum of 600. An in-app
  // call has its own value, 1800 in the free quote below.
  EXPECT_EQ(paid.sharedMaxDurationSeconds(), 600);
  EXPECT_EQ(paid.finalizationCredits(), 10);
  // ASSERT ends the test here if the count is wrong, because the next lines index into the list.
  ASSERT_EQ(paid.components().size(), 2u);
  EXPECT_EQ(paid.components()[0].component(), "carrier:primary");
  EXPECT_EQ(paid.components()[1].credits(), 40);
  EXPECT_EQ(paid.expiresAt(), utils::parseUtcInstant("2030-01-01T00:00:00Z"));
  EXPECT_FALSE(paid.insufficient());
  EXPECT_EQ(paid.recordingUnavailable(), std::nullopt);
  EXPECT_FALSE(paid.isFreeParticipant());
  EXPECT_EQ(paid.displaySeconds(), 600);

  const CallQuote free = CallQuote::fromJson(freeInApp(), phone(), false);
  EXPECT_TRUE(free.isFreeParticipant());
  EXPECT_EQ(free.sharedMaxDurationSeconds(), 1800);
  // The shorter shared duration is what gets displayed, not the maximum of 3600 that the body also
  // has.
  EXPECT_EQ(free.displaySeconds(), 1800);
  EXPECT_TRUE(CallQuote::fromJson(insufficientCall(), phone(), true).insufficient());
  EXPECT_EQ(
      CallQuote::fromJson(withChanges(paidCall(), {{"recording_unavailable", "plan_excludes_recording"}}),
                          phone(), false)
          .recordingUnavailable(),
      "plan_excludes_recording");
  // A body that is no object at all raises JsonTypeError. It is checked here by type because the
  // tables compare messages only.
  EXPECT_THROW(CallQuote::fromJson(json::array(), phone(), false), JsonTypeError);
}

// One row of the tables below: a body, the target it should answer, the flag, and the message
// expected from reading it.
struct QuoteCase {
  const char* name;
  json body;
  // Not owned. The rows point to targets that live longer than the table, and a job or draft
  // target can stand beside a phone target.
  const CallQuoteTarget* target;
  // True for an answer given for lack of credits. The body has to agree: the code
  // insufficient_credits is required when this is true, and when it is false no code may be
  // present, not even null.
  bool insufficient;
  // Empty when the body must be accepted.
  const char* message;
};

void expectOutcomes(const std::vector<QuoteCase>& cases) {
  for (const QuoteCase& c : cases) {
    // The lambda is run at once, so capturing the row by reference is enough. The result is
    // compared by its full text, which shows not only that a body was refused but which group of
    // rules refused it.
    EXPECT_EQ(formatErrorOf([&] { CallQuote::fromJson(c.body, *c.target, c.insufficient); }), c.message)
        << c.name;
  }
}

// Covers the fields any quote has, whatever its kind. Numbers must be JSON integers: 120.0 and
// "120" are both refused, as is 9007199254740992, one above 2^53 - 1. For some optional fields
// presence alone matters, so a null reservation_id is refused like a filled one.
TEST(CallQuote, basicFields) {
  // All refusals here share one message, so a row proves its rule only if nothing else in its body
  // is wrong. Start new rows from an accepted fixture and change just the field in question.
  const char* invalid = "Invalid call quote";
  const CallQuoteTarget* p = &phone();
  const CallQuoteTarget* ai = &CallQuoteTarget::aiNumber();
  const CallQuoteTarget* recording = &CallQuoteTarget::recordingNumber();
  const std::string emoji = "\xf0\x9f\x98\x80";
  std::string units256;
  // 128 characters of two code units each make 256, the longest text accepted. In UTF-8 this is
  // 512 bytes, so a limit counted in bytes would refuse it. One more letter makes 257.
  for (int i = 0; i < 128; ++i) units256 += emoji;
  // The longest duration is 365 days: 365 * 86400 = 31536000 seconds. An estimate of 59 is below
  // the minimum of 60 and also below the total of 100; the expected message shows that the minimum
  // is checked first. With 65 components of 1 credit the total is only 75, so it is their number
  // that is refused.
  expectOutcomes({
      {"a paid call", paidCall(), p, false, ""},
      {"an in-app call for a phone target", paidInApp(), p, false, ""},
      {"an AI quote for a phone target", withChanges(paidCall(), {{"service", "ai_live"}}), p, false,
       invalid},
      {"the requested service itself", withChanges(paidCall(), {{"service", "webrtc_call"}}), p, false,
       invalid},
      {"an AI quote for the AI number", withChanges(paidCall(), {{"service", "ai_live"}}), ai, false, ""},
      {"a phone quote for the AI number", paidCall(), ai, false, invalid},
      {"a recording quote", withChanges(paidCall(), {{"service", "recording"}}), recording, false, ""},
      {"a job quote for a phone target", withChanges(paidCall(), {{"service", "job_call"}}), p, false,
       invalid},
      {"a phone quote for a job target", paidCall(), &existingJob(), false, invalid},
      {"no service", withChanges(paidCall(), {{"service", "<absent>"}}), p, false, invalid},
      {"a service that is a number", withChanges(paidCall(), {{"service", 1}}), p, false, invalid},
      {"an estimate as text", withChanges(paidCall(), {{"estimated_credits", "120"}}), p, false, invalid},
      {"an estimate of 120.0", withChanges(paidCall(), {{"estimated_credits", 120.0}}), p, false, invalid},
      {"a negative estimate", withChanges(paidCall(), {{"estimated_credits", -1}}), p, false, invalid},
      {"an estimate past 2^53 - 1", withChanges(paidCall(), {{"estimated_credits", 9007199254740992}}), p,
       false, invalid},
      {"no minimum", withChanges(paidCall(), {{"minimum_required_credits", "<absent>"}}), p, false, invalid},
      {"a fractional duration", withChanges(paidCall(), {{"max_duration_seconds", 5.5}}), p, false, invalid},
      {"a negative finalization", withChanges(paidCall(), {{"finalization_credits", -1}}), p, false, invalid},
      {"no shared duration for an in-app call",
       withChanges(paidInApp(), {{"shared_max_duration_seconds", "<absent>"}}), p, false, invalid},
      {"a shared duration of another call is not read",
       withChanges(paidCall(), {{"shared_max_duration_seconds", "x"}}), p, false, ""},
      {"365 days", withChanges(paidCall(), {{"max_duration_seconds", 31536000}}), p, false, ""},
      {"a second more", withChanges(paidCall(), {{"max_duration_seconds", 31536001}}), p, false, invalid},
      {"a shared duration above the maximum",
       withChanges(paidInApp(), {{"shared_max_duration_seconds", 3601}}), p, false, invalid},
      {"a price version of 63 digits", withChanges(paidCall(), {{"price_version", std::string(63, 'a')}}), p,
       false, invalid},
      {"a price version in capitals", withChanges(paidCall(), {{"price_version", std::string(64, 'A')}}), p,
       false, invalid},
      {"no price version", withChanges(paidCall(), {{"price_version", "<absent>"}}), p, false, invalid},
      {"an expiry without zone", withChanges(paidCall(), {{"expires_at", "2030-01-01T00:00:00"}}), p, false,
       invalid},
      {"an expiry with an offset", withChanges(paidCall(), {{"expires_at", "2030-01-01T01:00:00+01:00"}}), p,
       false, ""},
      {"no expiry", withChanges(paidCall(), {{"expires_at", "<absent>"}}), p, false, invalid},
      {"recording budgeted as text", withChanges(paidCall(), {{"recording_budgeted", "yes"}}), p, false,
       invalid},
      {"recording budgeted null", withChanges(paidCall(), {{"recording_budgeted", nullptr}}), p, false,
       invalid},
      {"recording budgeted false", withChanges(paidCall(), {{"recording_budgeted", false}}), p, false, ""},
      {"recording unavailable null", withChanges(paidCall(), {{"recording_unavailable", nullptr}}), p, false,
       invalid},
      {"recording unavailable empty", withChanges(paidCall(), {{"recording_unavailable", ""}}), p, false,
       invalid},
      {"recording unavailable of 256 units", withChanges(paidCall(), {{"recording_unavailable", units256}}),
       p, false, ""},
      {"recording unavailable of 257 units",
       withChanges(paidCall(), {{"recording_unavailable", units256 + "x"}}), p, false, invalid},
      {"recording unavailable with a line break",
       withChanges(paidCall(), {{"recording_unavailable", "a\nb"}}), p, false, invalid},
      {"recording unavailable with DEL", withChanges(paidCall(), {{"recording_unavailable", "a\x7f"}}), p,
       false, invalid},
      {"recording unavailable while budgeted",
       withChanges(paidInApp(), {{"recording_unavailable", "no_storage"}}), p, false, invalid},
      {"a code on 200", withChanges(paidCall(), {{"code", "insufficient_credits"}}), p, false, invalid},
      {"a null code on 200", withChanges(paidCall(), {{"code", nullptr}}), p, false, invalid},
      {"402", insufficientCall(), p, true, ""},
      {"another code on 402", withChanges(insufficientCall(), {{"code", "funds_reserved"}}), p, true,
       invalid},
      {"no code on 402", withChanges(insufficientCall(), {{"code", "<absent>"}}), p, true, invalid},
      {"no components", withChanges(paidCall(), {{"components", "<absent>"}}), p, false, invalid},
      {"components as an object", withChanges(paidCall(), {{"components", json::object()}}), p, false,
       invalid},
      {"64 components", withChanges(paidCall(), {{"components", components(64, 1)}}), p, false, ""},
      {"65 components", withChanges(paidCall(), {{"components", components(65, 1)}}), p, false, invalid},
      {"a reservation", withChanges(paidCall(), {{"reservation_id", nullptr}}), p, false, invalid},
      {"a deadline", withChanges(paidCall(), {{"deadline", "2030-01-01T00:00:00Z"}}), p, false, invalid},
      {"no duration on 200", withChanges(paidCall(), {{"max_duration_seconds", 0}}), p, false, invalid},
      {"no shared duration on 200", withChanges(paidInApp(), {{"shared_max_duration_seconds", 0}}), p, false,
       invalid},
      {"an estimate below the minimum on 200", withChanges(paidCall(), {{"estimated_credits", 59}}), p, false,
       invalid},
      {"an estimate below the minimum on 402", withChanges(insufficientCall(), {{"estimated_credits", 0}}), p,
       true, ""},
      {"no duration on 402", withChanges(insufficientCall(), {{"max_duration_seconds", 0}}), p, true, ""},
  });
}

// Covers the rules for a single component and for the sum over all of them. A malformed component
// has a message different from that of a sum that grows too large.
TEST(CallQuote, components) {
  const char* invalid = "Invalid call quote component";
  const CallQuoteTarget* p = &phone();
  // Changes the first component only and leaves the second intact, so a refusal comes from the
  // altered one. Giving the first the name of the second is how the duplicate case is made.
  const auto withFirst = [](const json& changes) {
    json body = paidCall();
    body["components"][0] = withChanges(body["components"][0], changes);
    return body;
  };
  // The estimate is raised to 2^53 - 1 so that a total of the same size still fits under it, and
  // the finalization is cleared so that the components alone decide the sum.
  const json big =
      withChanges(paidCall(), {{"estimated_credits", 9007199254740991}, {"finalization_credits", 0}});
  // The last rows walk over the limit: 9007199254740990 + 1 is exactly 2^53 - 1 and passes,
  // 9007199254740991 + 1 is one too many, and 9007199254740990 with a finalization of 2 is too
  // many as well, because the finalization is part of the total.
  expectOutcomes({
      {"a component that is text",
       withChanges(paidCall(), {{"components", json::array({"carrier:primary"})}}), p, false, invalid},
      {"no name", withFirst({{"component", "<absent>"}}), p, false, invalid},
      {"an empty name", withFirst({{"component", ""}}), p, false, invalid},
      {"a name with a tab", withFirst({{"component", "carrier:\tprimary"}}), p, false, invalid},
      {"a name of 257 units", withFirst({{"component", std::string(257, 'c')}}), p, false, invalid},
      {"no price version", withFirst({{"price_version", "<absent>"}}), p, false, invalid},
      {"a price version that is a number", withFirst({{"price_version", 1}}), p, false, invalid},
      {"credits of 50.0", withFirst({{"credits", 50.0}}), p, false, invalid},
      {"negative credits", withFirst({{"credits", -1}}), p, false, invalid},
      {"no credits", withFirst({{"credits", "<absent>"}}), p, false, invalid},
      {"a branch", withFirst({{"branch", nullptr}}), p, false, invalid},
      {"a name twice", withFirst({{"component", "openai_live:realtime"}}), p, false, invalid},
      {"the total at 2^53 - 1",
       withChanges(big, {{"components",
                          parseJson(R"([{"component":"a","credits":9007199254740990,"price_version":"p"},
           {"component":"b","credits":1,"price_version":"p"}])")}}),
       p, false, ""},
      {"the total past 2^53 - 1",
       withChanges(big, {{"components",
                          parseJson(R"([{"component":"a","credits":9007199254740991,"price_version":"p"},
           {"component":"b","credits":1,"price_version":"p"}])")}}),
       p, false, "Call quote component total overflow"},
      {"the finalization counts into the total",
       withChanges(big, {{"finalization_credits", 2},
                         {"components", parseJson(R"([{"component":"a","credits":9007199254740990,
                              "price_version":"p"}])")}}),
       p, false, "Call quote component total overflow"},
  });
}

// Covers the split by the minimum: 0 makes a quote free, and anything above makes it paid. Only an
// in-app call can be free, and it must not record, set credits aside or list a component, even one
// of 0 credits.
TEST(CallQuote, freeAndPaidQuotes) {
  const CallQuoteTarget* p = &phone();
  const char* unqualified = "Unqualified free call quote";
  // Used when a paid quote has no components, sets aside more than its minimum, does not record an
  // in-app call, or has a total above what it is measured against.
  const char* incomplete = "Incomplete paid call quote";
  // A finalization of 61 is tried with a component of 0 credits so that the total of 61 stays
  // under the estimate of 120 and only the minimum of 60 is exceeded. The total is measured
  // against the estimate, or against the minimum when a 402 has an estimate of 0: 100 passes with
  // 150 and fails with 99. Shared time on a 402 is refused for free and paid in-app calls alike.
  expectOutcomes({
      {"a free in-app call", freeInApp(), p, false, ""},
      {"a free phone call",
       withChanges(paidCall(), {{"minimum_required_credits", 0},
                                {"estimated_credits", 0},
                                {"finalization_credits", 0},
                                {"components", json::array()}}),
       p, false, unqualified},
      {"a free AI call",
       withChanges(freeInApp(), {{"service", "ai_live"}, {"shared_max_duration_seconds", "<absent>"}}),
       &CallQuoteTarget::aiNumber(), false, unqualified},
      {"a free call with an estimate", withChanges(freeInApp(), {{"estimated_credits", 1}}), p, false,
       unqualified},
      {"a free call with finalization", withChanges(freeInApp(), {{"finalization_credits", 1}}), p, false,
       unqualified},
      {"a free call that records", withChanges(freeInApp(), {{"recording_budgeted", true}}), p, false,
       unqualified},
      {"a free call with a component", withChanges(freeInApp(), {{"components", components(1, 0)}}), p, false,
       unqualified},
      {"a paid call without components", withChanges(paidCall(), {{"components", json::array()}}), p, false,
       incomplete},
      {"a paid call with components of no credits",
       withChanges(paidCall(), {{"components", components(1, 0)}}), p, false, ""},
      {"finalization above the minimum",
       withChanges(paidCall(), {{"finalization_credits", 61}, {"components", components(1, 0)}}), p, false,
       incomplete},
      {"a paid in-app call", paidInApp(), p, false, ""},
      {"a paid in-app call that does not record",
       withChanges(paidInApp(), {{"recording_budgeted", "<absent>"}}), p, false, incomplete},
      {"a paid in-app call with recording off", withChanges(paidInApp(), {{"recording_budgeted", false}}), p,
       false, incomplete},
      {"a total above the estimate", withChanges(paidCall(), {{"estimated_credits", 99}}), p, false,
       incomplete},
      {"a total at the estimate", withChanges(paidCall(), {{"estimated_credits", 100}}), p, false, ""},
      {"on 402 without estimate, a total within the minimum", insufficientCall(), p, true, ""},
      {"on 402 without estimate, a total above the minimum",
       withChanges(insufficientCall(), {{"minimum_required_credits", 99}}), p, true, incomplete},
      {"a paid in-app call on 402", insufficientInApp(), p, true, ""},
      {"a paid in-app call on 402 with a shared duration",
       withChanges(insufficientInApp(), {{"shared_max_duration_seconds", 60}}), p, true,
       "Unfunded shared duration"},
      {"a free in-app call on 402 with a shared duration",
       withChanges(freeInApp(), {{"code", "insufficient_credits"}}), p, true, "Unfunded shared duration"},
  });
}

// Job estimates have to pass the paid rules and then stricter ones, which tie the body to the job,
// target or draft that was asked about. Every refusal in this table has the same message.
TEST(CallQuote, jobEstimates) {
  const char* mismatched = "Incomplete or mismatched job estimate";
  const CallQuoteTarget* job = &existingJob();
  const CallQuoteTarget* draft = &draftJob();
  // A missing draft flag is accepted for an existing job but not a false one for a draft. The case
  // with three components clears the finalization so that 50 + 60 + 10 is still 120 and only their
  // number is wrong. With a minimum of 121 on a 402 the total of 120 would satisfy the paid rule,
  // yet a job needs both to be equal to pass. The carrier must be carrier:primary by its exact
  // name.
  expectOutcomes({
      {"an existing job's estimate", jobEstimate(), job, false, ""},
      {"a draft's estimate", draftEstimate(), draft, false, ""},
      {"an estimate without enough credits", insufficientJob(), job, true, ""},
      {"no update time", withChanges(jobEstimate(), {{"job_updated_at", "<absent>"}}), job, false,
       mismatched},
      {"an update time without zone", withChanges(jobEstimate(), {{"job_updated_at", "2025-06-01T00:00:00"}}),
       job, false, mismatched},
      {"a job's estimate marked as a draft", withChanges(jobEstimate(), {{"draft", true}}), job, false,
       mismatched},
      {"a job's estimate without the draft flag", withChanges(jobEstimate(), {{"draft", "<absent>"}}), job,
       false, ""},
      {"another job", withChanges(jobEstimate(), {{"job_id", "J-2"}}), job, false, mismatched},
      {"another target", withChanges(jobEstimate(), {{"target_id", "T-2"}}), job, false, mismatched},
      {"no target", withChanges(jobEstimate(), {{"target_id", "<absent>"}}), job, false, mismatched},
      {"a job updated at the epoch", withChanges(jobEstimate(), {{"job_updated_at", "1970-01-01T00:00:00Z"}}),
       job, false, mismatched},
      {"a draft's estimate not marked as a draft", withChanges(draftEstimate(), {{"draft", false}}), draft,
       false, mismatched},
      {"a draft's estimate naming a job", withChanges(draftEstimate(), {{"job_id", "J-1"}}), draft, false,
       mismatched},
      {"a draft's estimate without target id", withChanges(draftEstimate(), {{"target_id", "<absent>"}}),
       draft, false, mismatched},
      {"a draft updated after the epoch",
       withChanges(draftEstimate(), {{"job_updated_at", "1970-01-01T00:00:01Z"}}), draft, false, mismatched},
      {"not only an estimate", withChanges(jobEstimate(), {{"estimate_only", false}}), job, false,
       mismatched},
      {"no execution reservation",
       withChanges(jobEstimate(), {{"requires_execution_reservation", "<absent>"}}), job, false, mismatched},
      {"updated after the expiry", withChanges(jobEstimate(), {{"job_updated_at", "2030-01-01T00:00:01Z"}}),
       job, false, mismatched},
      {"updated at the expiry", withChanges(jobEstimate(), {{"job_updated_at", "2030-01-01T00:00:00Z"}}), job,
       false, ""},
      {"an estimate on 402", withChanges(insufficientJob(), {{"estimated_credits", 120}}), job, true,
       mismatched},
      {"a duration on 402", withChanges(insufficientJob(), {{"max_duration_seconds", 60}}), job, true,
       mismatched},
      {"a total below the estimate", withChanges(jobEstimate(), {{"finalization_credits", 0}}), job, false,
       mismatched},
      {"a total below the minimum on 402",
       withChanges(insufficientJob(), {{"minimum_required_credits", 121}}), job, true, mismatched},
      {"three components",
       withChanges(jobEstimate(), {{"finalization_credits", 0}, {"components", parseJson(R"([
           {"component":"carrier:primary","credits":50,"price_version":"c1"},
           {"component":"openai_live:realtime","credits":60,"price_version":"c1"},
           {"component":"storage:recording","credits":10,"price_version":"c1"}])")}}),
       job, false, mismatched},
      {"no carrier", withChanges(jobEstimate(), {{"components", parseJson(R"([
           {"component":"carrier:backup","credits":50,"price_version":"c1"},
           {"component":"openai_live:realtime","credits":60,"price_version":"c1"}])")}}),
       job, false, mismatched},
      {"no live part", withChanges(jobEstimate(), {{"components", parseJson(R"([
           {"component":"carrier:primary","credits":50,"price_version":"c1"},
           {"component":"open_ai_live:realtime","credits":60,"price_version":"c1"}])")}}),
       job, false, mismatched},
  });
}

// Tests the two helper rules directly, since in a whole quote a failure would show up only as one
// of the general messages.
TEST(CallQuote, textAndComponentRules) {
  struct Case {
    json value;
    bool text;
  };
  // Text has 1 to 256 units and no control characters below U+0020 and no DEL. The value with a
  // zero byte is built with an explicit length of 3, because a plain literal would end at that
  // byte and be accepted as "a".
  for (const Case& c : std::vector<Case>{{json("a"), true},
                                         {json(std::string(256, 'a')), true},
                                         {json(std::string(257, 'a')), false},
                                         {json(""), false},
                                         {json(nullptr), false},
                                         {json(5), false},
                                         {json(std::string("a\0b", 3)), false},
                                         {json("\x1f"), false},
                                         {json("\x7f"), false},
                                         {json("\xc2\x80"), true},  // U+0080 is allowed
                                         {json("\xe2\x80\xae"
                                               "rtl"),
                                          true}}) {
    // The dump makes control characters visible in a failure message. It needs valid UTF-8, since
    // nlohmann throws on broken sequences, so values added here should be well formed.
    EXPECT_EQ(CallQuote::isQuoteTextValue(c.value), c.text) << c.value.dump();
  }
  // A live name starts with one or more lower-case letters or digits, directly followed by
  // "_live:". Nothing has to follow the colon, so "x9_live:" counts, while "_live:x" has no prefix
  // and "open_ai_live:x" has an underscore inside it. The match must begin at the first character,
  // which rules out a leading blank.
  for (const auto& [name, live] : std::vector<std::pair<std::string, bool>>{{"openai_live:realtime", true},
                                                                            {"x9_live:", true},
                                                                            {"ai_live", false},
                                                                            {"_live:x", false},
                                                                            {"open_ai_live:x", false},
                                                                            {"OpenAI_live:x", false},
                                                                            {"carrier:primary", false},
                                                                            {"a_live:b_live:", true},
                                                                            {" ai_live:x", false}}) {
    EXPECT_EQ(CallQuote::isLiveComponent(name), live) << name;
  }
}

// Compares the whole object, so a member that is added to or dropped from the output fails the
// test.
TEST(CallQuote, writesWhatItKeeps) {
  // The expiry is given with an offset and half a second to show that it is normalized: 01:00:00.5
  // at +01:00 is written as 00:00:00.500000Z, in UTC with six decimals.
  const CallQuote paid = CallQuote::fromJson(
      withChanges(paidCall(),
                  {{"recording_unavailable", "plan"}, {"expires_at", "2030-01-01T01:00:00.5+01:00"}}),
      phone(), false);
  // The price versions of the quote and of its components are not written. The output therefore
  // cannot be read back with fromJson, which refuses a body without them. The shared duration is
  // left out as well, although its getter would return 600.
  EXPECT_EQ(paid.toJson(), parseJson(R"({"service":"pstn_outbound","estimated_credits":120,
      "minimum_required_credits":60,"max_duration_seconds":600,"finalization_credits":10,
      "components":[{"component":"carrier:primary","credits":50},{"component":"openai_live:realtime","credits":40}],
      "expires_at":"2030-01-01T00:00:00.500000Z","recording_unavailable":"plan"})"));
  // An in-app call does write its shared duration, because there it is a value of its own and
  // cannot be derived from the maximum.
  EXPECT_EQ(CallQuote::fromJson(freeInApp(), phone(), false).toJson()["shared_max_duration_seconds"], 1800);
}

}  // namespace
}  // namespace velmora
