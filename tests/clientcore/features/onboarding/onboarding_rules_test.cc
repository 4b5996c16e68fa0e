// The onboarding rules without a display: the readiness snapshot's validation and stage as tables of
// answers, its freshness against the service's clock, the next step's texts, the first-run rules and
// telemetry, the feature consents' rules, and the meeting recorder's launch order.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/models/capabilities/workflow_readiness.h"
#include "clientcore/core/navigation/feature_consent_gates.h"
#include "clientcore/features/onboarding/state/first_run_flow.h"
#include "clientcore/features/onboarding/state/meeting_recorder_launch.h"
#include "clientcore/features/onboarding/state/workflow_next_step.h"
#include "engine/async/alive_token.h"
#include "engine/async/sleep_for.h"
#include "engine/async/spawn.h"
#include "engine/json/json_reader.h"
#include "engine/platform/json_preferences.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora::onboarding {
namespace {

using nlohmann::json;
using VC = VelmoraCapability;
using testing::runUntilDone;

// Checks the onboarding rules as plain functions of their input, with no screen and no network.
// The readiness tests start from one complete answer(), change a single part of it, parse it with
// WorkflowReadiness::fromJson and compare the error, the stage or the checklist that results. The
// text, first-run and consent tests compare return values with fixed tables in the same way. The
// recorder tests feed RecorderLaunch a scripted set of coroutine steps and read back which steps
// were asked and how many failures were reported.
json number(bool didReady, bool callerReady = false, std::string reason = "", bool purchased = true) {
  json out = {{"phone", "+15550100"},
              {"label", "Main"},
              {"purchased", purchased},
              {"caller_ready", callerReady},
              {"did_ready", didReady}};
  // Left out when empty, so a number built without a reason also tests how a missing key is read.
  if (!reason.empty()) out["reason"] = reason;
  return out;
}

// An answer in which every service and number provisioning is available and the account eligible, with one
// ready number that is also a caller id, one slot and five credits.
json answer() {
  // Both maps are filled from the same service list, so a test that erases or changes one entry
  // leaves the other map intact and knows which of the two caused the result.
  json availability = json::object();
  json eligibility = json::object();
  for (const char* service :
       {"receptionist", "ai_live", "recording", "job_call", "pstn_outbound", "sms", "number_provision"}) {
    availability[service] = true;
    eligibility[service] = {{"eligible", true}};
  }
  // The 7 among the countries is deliberate: the parser has to skip an entry that isn't text and
  // keep the US and CA around it.
  return {{"user_id", "user-1"},
          {"checked_at", "2031-01-05T10:00:00Z"},
          {"available_credits", 5},
          {"reserved_credits", 0},
          {"did_capacity", 1},
          {"numbers", json::array({number(true, true)})},
          {"service_availability", availability},
          {"service_eligibility", eligibility},
          {"number_countries", json::array({"US", 7, "CA"})}};
}

// Turns the outcome of parsing into one string a table can hold: the message of a FormatError,
// "decode " and the JSON path for a JsonDecodeError, or an empty string when the answer was
// accepted. Another exception type isn't caught and fails the test itself.
std::string failureOf(const json& body) {
  try {
    (void)WorkflowReadiness::fromJson(body, false);
  } catch (const FormatError& error) {
    return error.what();
  } catch (const engine::JsonDecodeError& error) {
    return std::string("decode ") + error.path();
  }
  return "";
}

TEST(WorkflowReadinessAnswer, ABrokenAnswerFailsWithItsOwnErrorAndNeverGuesses) {
  struct Case {
    const char* name;
    std::function<void(json&)> change;
    std::string error;
  };
  // The "as sent" row is the control: it shows that answer() parses, so each failure below comes
  // from its one change. The messages tell the layers apart: readiness for the top level,
  // eligibility for a service's entry, number for an item of the list. Numbers and flags sent as
  // text are refused, not converted. The last two rows are tolerated: null countries and an
  // availability that isn't an object don't fail the parse.
  const std::vector<Case> cases = {
      {"as sent", [](json&) {}, ""},
      {"no user id", [](json& a) { a.erase("user_id"); }, "Unconfirmed workflow readiness"},
      {"empty user id", [](json& a) { a["user_id"] = ""; }, "Unconfirmed workflow readiness"},
      {"no checked_at", [](json& a) { a.erase("checked_at"); }, "Unconfirmed workflow readiness"},
      {"checked_at no date", [](json& a) { a["checked_at"] = "soon"; }, "Unconfirmed workflow readiness"},
      {"credits -1", [](json& a) { a["available_credits"] = -1; }, "Unconfirmed workflow readiness"},
      {"credits as text", [](json& a) { a["available_credits"] = "5"; }, "Unconfirmed workflow readiness"},
      {"credits 2.5", [](json& a) { a["reserved_credits"] = 2.5; }, "Unconfirmed workflow readiness"},
      {"no capacity", [](json& a) { a.erase("did_capacity"); }, "Unconfirmed workflow readiness"},
      {"numbers an object", [](json& a) { a["numbers"] = json::object(); }, "Unconfirmed workflow readiness"},
      {"eligibility a list", [](json& a) { a["service_eligibility"] = json::array(); },
       "Unconfirmed workflow readiness"},
      {"eligible as text",
       [](json& a) {
         a["service_eligibility"]["sms"] = {{"eligible", "yes"}};
       },
       "Unconfirmed workflow eligibility"},
      {"eligibility not an object", [](json& a) { a["service_eligibility"]["sms"] = true; },
       "Unconfirmed workflow eligibility"},
      {"reason a number", [](json& a) { a["service_eligibility"]["sms"]["reason"] = 3; },
       "Unconfirmed workflow eligibility"},
      {"number without label", [](json& a) { a["numbers"][0].erase("label"); },
       "Unconfirmed workflow number"},
      {"number not an object", [](json& a) { a["numbers"].push_back("+1555"); },
       "Unconfirmed workflow number"},
      {"did_ready as text", [](json& a) { a["numbers"][0]["did_ready"] = "true"; },
       "Unconfirmed workflow number"},
      {"countries an object", [](json& a) { a["number_countries"] = json::object(); },
       "decode $.number_countries"},
      {"countries null", [](json& a) { a["number_countries"] = nullptr; }, ""},
      {"availability a text", [](json& a) { a["service_availability"] = "all"; }, ""},
  };
  for (const Case& c : cases) {
    // Built anew for each row because change edits it in place; a shared body would carry one
    // row's damage into the next.
    json body = answer();
    c.change(body);
    EXPECT_EQ(failureOf(body), c.error) << c.name;
  }
}

// Counts past the 64-bit range are read as its largest value: 2^64 - 1 credits once wrapped to -1.
TEST(WorkflowReadinessAnswer, CountsPastTheRangeNeverWrap) {
  json body = answer();
  body["available_credits"] = std::numeric_limits<std::uint64_t>::max();
  // This is 2^63, or 9223372036854775808, the first count that no longer fits a signed 64-bit
  // integer. The cast comes before the addition because adding 1 to the signed maximum would
  // overflow, which is undefined.
  body["reserved_credits"] = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
  body["did_capacity"] = std::numeric_limits<std::uint64_t>::max();
  const WorkflowReadiness snapshot = WorkflowReadiness::fromJson(body, false);
  EXPECT_EQ(snapshot.availableCredits(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(snapshot.reservedCredits(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(snapshot.didCapacity(), std::numeric_limits<std::int64_t>::max());
}

TEST(WorkflowReadinessAnswer, KeepsTheServersOrderAndDefaults) {
  json body = answer();
  // The three numbers differ in one flag each way: the first can only be a caller id, the second
  // can only receive, and the third does both but isn't purchased.
  body["numbers"] = json::array({number(false, true), number(true, false), number(true, true, "", false)});
  body["numbers"][1]["phone"] = "+15550101";
  body["service_eligibility"]["sms"] = {{"eligible", false}};
  // nullopt means it isn't known whether a number order is pending. It has to come back as nullopt
  // from pendingNumberOrder, not as false.
  const WorkflowReadiness snapshot = WorkflowReadiness::fromJson(body, std::nullopt);
  EXPECT_EQ(snapshot.numberCountries(), (std::vector<std::string>{"US", "CA"}));
  // The second and third numbers are did_ready, so dids() holds those two in the order sent, and
  // its first entry is +15550101. The unpurchased one is still listed: being purchased isn't a
  // condition for either list.
  ASSERT_EQ(snapshot.dids().size(), 2u);
  EXPECT_EQ(snapshot.dids()[0].phone, "+15550101");
  EXPECT_FALSE(snapshot.dids()[1].purchased);
  EXPECT_EQ(snapshot.callers().size(), 2u);
  // A missing reason reads as an empty string and is no error, for numbers and for eligibility
  // entries alike.
  EXPECT_EQ(snapshot.numbers()[0].reason, "");
  EXPECT_EQ(snapshot.serviceEligibility().at("sms").reason, "");
  EXPECT_EQ(snapshot.pendingNumberOrder(), std::nullopt);
}

TEST(WorkflowReadinessStage, EachSnapshotGivesItsOneNextStep) {
  struct Case {
    const char* name;
    VelmoraCapability capability;
    std::function<void(json&)> change;
    WorkflowStage stage;
    // Three states: true for an order still pending, false for none, nullopt when the journal
    // couldn't be read. The default is false, so rows that don't mention it describe a readable,
    // empty journal.
    std::optional<bool> pendingOrder = false;
    // Decides between configure and ready for the receptionist. The other capabilities here reach
    // ready with it left false.
    bool configured = false;
  };
  const auto noNumbers = [](json& a) { a["numbers"] = json::array(); };
  // Several rows break two things at once to pin down which check wins. A missing slot beats a
  // ready number, and it also beats a number that is pending. A report that is missing gives
  // checking, while one that says false gives unavailable, so silence from the server is never
  // shown as an outage.
  const std::vector<Case> cases = {
      {"sms ready", VC::sms, [](json&) {}, WorkflowStage::ready},
      {"service not reported", VC::sms, [](json& a) { a["service_availability"].erase("sms"); },
       WorkflowStage::checking},
      {"no eligibility entry", VC::sms, [](json& a) { a["service_eligibility"].erase("sms"); },
       WorkflowStage::checking},
      {"service down", VC::sms, [](json& a) { a["service_availability"]["sms"] = false; },
       WorkflowStage::unavailable},
      {"sms ready number but no slot", VC::sms, [](json& a) { a["did_capacity"] = 0; },
       WorkflowStage::coverage},
      {"receptionist number pending on the server", VC::aiReceptionist,
       [](json& a) {
         // Provisioning isn't reported here, yet the stage is numberPending: a number already on
         // order is recognised before provisioning is looked at. Without that order the same gap
         // gives checking, as a later row shows.
         a["numbers"] = json::array({number(false, false, "number_pending")});
         a["service_availability"].erase("number_provision");
       },
       WorkflowStage::numberPending},
      {"pending on the server without a slot", VC::aiReceptionist,
       [](json& a) {
         // The same pending number with no slot gives coverage, so the slot is checked first.
         a["numbers"] = json::array({number(false, false, "number_pending")});
         a["did_capacity"] = 0;
       },
       WorkflowStage::coverage},
      {"journal unreadable, nothing pending", VC::aiReceptionist, noNumbers, WorkflowStage::checking,
       std::nullopt},
      {"journal pending", VC::aiReceptionist, noNumbers, WorkflowStage::numberPending, true},
      {"journal empty, provisioning not reported", VC::aiReceptionist,
       [](json& a) {
         // With no number and no pending order the next step would be to get one, so the state of
         // provisioning now matters.
         a["numbers"] = json::array();
         a["service_availability"].erase("number_provision");
       },
       WorkflowStage::checking},
      {"journal empty, provisioning down", VC::aiReceptionist,
       [](json& a) {
         a["numbers"] = json::array();
         a["service_availability"]["number_provision"] = false;
       },
       WorkflowStage::unavailable},
      {"journal empty, no slot", VC::aiReceptionist,
       [](json& a) {
         a["numbers"] = json::array();
         a["did_capacity"] = 0;
       },
       WorkflowStage::coverage},
      {"number releasing", VC::aiReceptionist,
       [](json& a) { a["numbers"] = json::array({number(false, false, "number_releasing")}); },
       WorkflowStage::numberReview},
      {"number unconfirmed", VC::sms,
       [](json& a) { a["numbers"] = json::array({number(false, false, "number_unconfirmed")}); },
       WorkflowStage::numberReview},
      {"no number at all", VC::sms, noNumbers, WorkflowStage::number},
      {"calling without a caller id", VC::calling,
       [](json& a) { a["numbers"] = json::array({number(true, false)}); }, WorkflowStage::callerId},
      {"live notes without a caller id", VC::liveCallNotes, noNumbers, WorkflowStage::callerId},
      {"assistant needs no number", VC::aiAssistant, noNumbers, WorkflowStage::ready},
      {"no credits", VC::meetingRecorder, [](json& a) { a["available_credits"] = 0; },
       WorkflowStage::credits},
      {"receptionist not configured", VC::aiReceptionist, [](json&) {}, WorkflowStage::configure},
      {"receptionist configured", VC::aiReceptionist, [](json&) {}, WorkflowStage::ready, false, true},
      {"plan lacks the service", VC::recruitingOutreach,
       [](json& a) {
         // Only the reason subscription_required leads to the plan page. The next row is just as
         // ineligible but has an empty reason, and gives checking, because nothing says that a new
         // plan would help.
         a["service_eligibility"]["job_call"] = {{"eligible", false}, {"reason", "subscription_required"}};
       },
       WorkflowStage::subscription},
      {"ineligible for another reason", VC::recruitingOutreach,
       [](json& a) {
         a["service_eligibility"]["job_call"] = {{"eligible", false}, {"reason", ""}};
       },
       WorkflowStage::checking},
  };
  for (const Case& c : cases) {
    json body = answer();
    c.change(body);
    const WorkflowReadiness snapshot = WorkflowReadiness::fromJson(body, c.pendingOrder);
    // Compares the names of the stages, so a failing row prints a readable word for both sides.
    EXPECT_EQ(toString(snapshot.stage(c.capability, c.configured)), toString(c.stage)) << c.name;
  }
  // The chat action of the assistant asks about another service than the workflow's own.
  json body = answer();
  // answer() doesn't list ai_text and reports its own seven services as available, so unavailable
  // can only come from asking about the service in the third argument. Without that argument the
  // assistant is ready, as in the table.
  body["service_availability"]["ai_text"] = false;
  body["service_eligibility"]["ai_text"] = {{"eligible", true}};
  EXPECT_EQ(WorkflowReadiness::fromJson(body, false).stage(VC::aiAssistant, false, "ai_text"),
            WorkflowStage::unavailable);
}

// Gives the message of the FormatError, or an empty string when the snapshot counts as fresh, so
// the tables can hold both outcomes.
std::string freshness(std::string_view checkedAt, std::optional<utils::UtcInstant> service,
                      utils::UtcInstant local) {
  try {
    checkReadinessFreshness(checkedAt, service, local);
  } catch (const FormatError& error) {
    return error.what();
  }
  return "";
}

TEST(WorkflowReadinessFreshness, ComparesWithTheServicesClockSoALocalClockOffPasses) {
  // The moment the snapshot claims to have been taken. The rows place the service's clock and the
  // local clock at offsets in seconds from it.
  const utils::UtcInstant at = *utils::parseUtcInstant("2031-01-05T10:00:00Z");
  const auto seconds = [&](int s) { return at + std::chrono::seconds(s); };
  struct Case {
    const char* name;
    std::optional<utils::UtcInstant> service;
    utils::UtcInstant local;
    std::string error;
  };
  // A gap of up to 120 s in either direction passes and 121 s fails. The gap is measured from the
  // service's clock when there is one: with the service at +3 and the local clock at +300 it is 3
  // s, so the snapshot is fresh. In the stale rows with a service time the local clock is at 0,
  // which shows that an agreeing local clock can't save them. Without a service time the local
  // clock is used under the same limit.
  const std::vector<Case> cases = {
      {"same instant", seconds(0), seconds(0), ""},
      {"119 s behind the service", seconds(119), seconds(119), ""},
      {"exactly 120 s", seconds(-120), seconds(-120), ""},
      {"121 s behind the service", seconds(121), seconds(0), "Stale workflow readiness"},
      {"121 s ahead of the service", seconds(-121), seconds(0), "Stale workflow readiness"},
      {"local clock 5 minutes fast, service agrees", seconds(3), seconds(300), ""},
      {"local clock 7 minutes slow, service agrees", seconds(0), seconds(-420), ""},
      {"no Date header: local clock 121 s off", std::nullopt, seconds(121), "Stale workflow readiness"},
      {"no Date header: local clock 119 s off", std::nullopt, seconds(-119), ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(freshness("2031-01-05T10:00:00Z", c.service, c.local), c.error) << c.name;
  // An unreadable time is reported as unconfirmed, not stale, even though both clocks agree.
  EXPECT_EQ(freshness("", at, at), "Unconfirmed workflow readiness");
  // 12:00 at +02:00 is 10:00 UTC, the same instant as at, so the offset has to be applied before
  // comparing.
  EXPECT_EQ(freshness("2031-01-05T12:00:00+02:00", at, at), "");
}

TEST(WorkflowReadinessFreshness, ReadsOnlyWellFormedHttpDates) {
  EXPECT_EQ(parseHttpDate("Sun, 05 Jan 2031 10:00:00 GMT"), utils::parseUtcInstant("2031-01-05T10:00:00Z"));
  // 2032 is a leap year, so 29 February is a real day, unlike the 31 February refused below.
  EXPECT_EQ(parseHttpDate("Sun, 29 Feb 2032 23:59:59 GMT"), utils::parseUtcInstant("2032-02-29T23:59:59Z"));
  // Each string breaks one rule: a day the month doesn't have, an hour past 23, an unknown month,
  // a zone other than GMT, the older dashed form, a digit that isn't one. All give nullopt, the
  // same value that makes the freshness check use the local clock.
  for (const char* bad :
       {"", "Sun, 31 Feb 2031 10:00:00 GMT", "Sun, 05 Jan 2031 25:00:00 GMT", "Sun, 05 Foo 2031 10:00:00 GMT",
        "Sun, 05 Jan 2031 10:00:00 UTC", "Sunday, 05-Jan-31 10:00:00 GMT", "Sun, 0x Jan 2031 10:00:00 GMT"}) {
    EXPECT_EQ(parseHttpDate(bad), std::nullopt) << bad;
  }
}

class NextStepTexts : public ::testing::Test {
 protected:
  // English is fixed here because the tests compare with literal English texts. The fixture keeps
  // the shared pointer, so a reference taken from it stays valid for the whole test.
  std::shared_ptr<const AppLocalizations> texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
};

TEST_F(NextStepTexts, EachStageHasItsTitleBodyRouteAndButton) {
  const AppLocalizations& t = *texts;
  struct Case {
    WorkflowStage stage;
    const char* title;
    std::optional<std::string> route;
    const char* action;
  };
  // Stages with no route are those where no other page would help: unavailable and checking offer
  // a retry, and ready goes straight to the action. All rows ask as the meeting recorder, which is
  // why ready reads "Record a meeting".
  const std::vector<Case> cases = {
      {WorkflowStage::unavailable, "Currently unavailable", std::nullopt, "Retry"},
      {WorkflowStage::checking, "Setup not confirmed yet", std::nullopt, "Retry"},
      {WorkflowStage::coverage, "Get a number slot", "/profile?tab=1", "Choose a plan"},
      {WorkflowStage::number, "Get your number", "/profile/select-number", "Choose a number"},
      {WorkflowStage::numberPending, "Number not ready yet", "/profile/select-number", "View order"},
      {WorkflowStage::numberReview, "Review your number", "/profile?tab=2", "Manage numbers"},
      {WorkflowStage::callerId, "Choose your caller ID", "/profile?tab=2", "Verify a number"},
      {WorkflowStage::subscription, "Change your plan", "/profile?tab=1", "Choose a plan"},
      {WorkflowStage::credits, "No available credits", "/profile?tab=1&buy=credits", "Add credits"},
      {WorkflowStage::configure, "Set up your receptionist", "/inbound-agent-templates",
       "Set up your receptionist"},
      {WorkflowStage::ready, "Ready", std::nullopt, "Record a meeting"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(workflowStageTitle(c.stage, t), c.title) << toString(c.stage);
    EXPECT_EQ(workflowSetupRoute(c.stage), c.route) << toString(c.stage);
    EXPECT_EQ(workflowActionLabel(c.stage, VC::meetingRecorder, t), c.action) << toString(c.stage);
  }
  // The trailing true changes the wording of the checking stage: the title says the check itself
  // failed, and the body on the next line is dropped.
  EXPECT_EQ(workflowStageTitle(WorkflowStage::checking, t, true), "Couldn’t check your setup");
  EXPECT_EQ(workflowStageBody(WorkflowStage::checking, VC::sms, t, 0, true), std::nullopt);
  EXPECT_EQ(workflowStageBody(WorkflowStage::credits, VC::sms, t, 0), t.workflowCreditsBody());
  // The fourth argument picks the body for missing credits: with 0 it is the plain text, with 3
  // the one about reserved credits.
  EXPECT_EQ(workflowStageBody(WorkflowStage::credits, VC::sms, t, 3), t.workflowCreditsReservedBody());
  // Ready has no body for the receptionist but does have one for sms, so callers must cope with
  // nullopt even for a finished setup.
  EXPECT_EQ(workflowStageBody(WorkflowStage::ready, VC::aiReceptionist, t, 0), std::nullopt);
  EXPECT_EQ(workflowStageBody(WorkflowStage::ready, VC::sms, t, 0), t.workflowReadyBody());
}

TEST_F(NextStepTexts, TheChecklistFollowsTheCapability) {
  json body = answer();
  // The one thing missing. The number, the slot and the caller id of answer() stay in place, so
  // their rows must show as done and the credits row as open.
  body["available_credits"] = 0;
  const WorkflowReadiness snapshot = WorkflowReadiness::fromJson(body, false);
  // Joins each row's label and its state into one string, such as "Number slot+" for done, so a
  // single comparison covers the texts, their order and the ticks.
  const auto labels = [&](VelmoraCapability capability) {
    std::vector<std::string> out;
    for (const auto& row : workflowChecklist(capability, WorkflowStage::credits, snapshot, *texts))
      out.push_back(row.label + (row.done ? "+" : "-"));
    return out;
  };
  EXPECT_EQ(labels(VC::aiReceptionist),
            (std::vector<std::string>{"Number slot+", "Active number+", "Available credits-",
                                      "Receptionist setup-"}));
  EXPECT_EQ(labels(VC::calling), (std::vector<std::string>{"Eligible caller ID+", "Available credits-"}));
  EXPECT_EQ(labels(VC::liveCallNotes), (std::vector<std::string>{"Available credits-"}));
  // No rows while the stage is checking, although this snapshot holds a number and a slot that
  // could be listed.
  EXPECT_TRUE(workflowChecklist(VC::sms, WorkflowStage::checking, snapshot, *texts).empty());
}

TEST(WorkflowSetupReturnMemory, IsKeptPerServiceAndUserAndSurvivesARestart) {
  const std::string folder = testing::makeTempDir("setup-return");
  auto preferences = std::make_shared<engine::platform::JsonPreferences>(folder);
  // The service's address is part of the key, so the same user id on two services doesn't share a
  // remembered setup.
  EXPECT_NE(workflowSetupReturnKey("https://a", "u1"), workflowSetupReturnKey("https://b", "u1"));
  EXPECT_EQ(workflowSetupReturnKey("https://a", "u1").rfind("workflow.setup.return.", 0), 0u);
  {
    WorkflowSetupReturn first(preferences, "https://a", "u1");
    first.remember(VC::liveCallNotes);
    // Live call notes are remembered as calling, so the value read back can differ from the one
    // passed in.
    EXPECT_EQ(first.current(), VC::calling);
    // Another user on the same service and the same preferences sees nothing of the first user's
    // entry.
    WorkflowSetupReturn second(preferences, "https://a", "u2");
    EXPECT_EQ(second.current(), std::nullopt);
  }
  EXPECT_EQ(preferences->getString(workflowSetupReturnKey("https://a", "u1")), "calling");
  // A new object reads the value back, so it lives in the preferences and not in the object that
  // stored it.
  EXPECT_EQ(WorkflowSetupReturn(preferences, "https://a", "u1").current(), VC::calling);
  // A stored name that no capability carries any more reads as nothing remembered and doesn't
  // throw.
  preferences->setString(workflowSetupReturnKey("https://a", "u1"), "withdrawn_capability");
  EXPECT_EQ(WorkflowSetupReturn(preferences, "https://a", "u1").current(), std::nullopt);
}

TEST(FirstRunRules, ThePrimaryIsAskedOnlyWhenTheChoiceLeavesItOpen) {
  struct Case {
    std::vector<VelmoraCapability> selected;
    std::optional<VelmoraCapability> primary;
    bool needsChoice;
    std::optional<VelmoraCapability> effective;
  };
  // One capability needs no question and becomes the primary itself. With {aiReceptionist, sms} a
  // primary of calling isn't among the selected, so it counts as none and the question is asked
  // again. Live call notes count as calling on both sides: as a primary they match a selected
  // calling, and {calling, liveCallNotes} shrinks to one choice.
  const std::vector<Case> cases = {
      {{}, std::nullopt, false, std::nullopt},
      {{VC::calling}, std::nullopt, false, VC::calling},
      {{VC::liveCallNotes}, std::nullopt, false, VC::calling},
      {{VC::aiReceptionist, VC::sms}, std::nullopt, true, std::nullopt},
      {{VC::aiReceptionist, VC::sms}, VC::sms, false, VC::sms},
      {{VC::aiReceptionist, VC::sms}, VC::calling, true, std::nullopt},
      {{VC::calling, VC::sms}, VC::liveCallNotes, false, VC::calling},
      {{VC::calling, VC::liveCallNotes}, std::nullopt, false, VC::calling},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(firstRunNeedsPrimaryChoice(c.selected, c.primary), c.needsChoice) << i;
    EXPECT_EQ(effectiveFirstRunPrimary(c.selected, c.primary), c.effective) << i;
  }
  EXPECT_EQ(firstRunWorkspacePath(VC::sms), "/build/sms");
  // The path is the place where live call notes stay distinct: they open the calling workspace
  // with notes=1 and aren't reduced to plain calling.
  EXPECT_EQ(firstRunWorkspacePath(VC::liveCallNotes), "/build/calling?notes=1");
}

TEST(FirstRunRules, TelemetryCarriesTheRunAndTheChoiceInOrder) {
  FirstRunTelemetryContext context;
  // No attempt id has been made yet and nothing is selected, so the payload has neither
  // first_run_attempt_id nor capability_ids. The comparison is on the dumped text, so the order of
  // the keys counts too.
  LogPayload start = firstRunTelemetryPayload(FirstRunEvent::startViewed, context, VC::sms, {});
  EXPECT_EQ(start.dump(),
            R"({"event":"first_run.start_viewed","first_run_variant":"question","flow_version":1,)"
            R"("selected_count":0,"primary_capability_id":"sms"})");
  // Creates the id and keeps it in the context, which is how the next payload comes to carry the
  // same one.
  const std::string attempt = context.ensureAttemptId();
  LogPayload submitted =
      firstRunTelemetryPayload(FirstRunEvent::outcomesSubmitted, context, VC::liveCallNotes,
                               {VC::sms, VC::liveCallNotes, VC::aiReceptionist});
  EXPECT_EQ(submitted["first_run_attempt_id"], attempt);
  // The choice was given as sms, live call notes, receptionist. It is sent as one comma-separated
  // text in the fixed order, with live call notes named calling.
  EXPECT_EQ(submitted["capability_ids"], "ai_receptionist,calling,sms");
  EXPECT_EQ(submitted["selected_count"], 3);
  EXPECT_EQ(submitted["primary_capability_id"], "calling");
}

// The current versions stay empty unless given, so the version a consent needs has to come from
// the client's own rule in the test below.
BasicProfile profileWith(const json& consents, const json& current = json::object()) {
  return BasicProfile::fromJson({{"consents", consents}, {"current_consent_versions", current}});
}

json accepted(const std::string& version) {
  return {{"version", version}, {"accepted_at", "2030-01-01T00:00:00Z"}};
}

TEST(ConsentRules, FeatureConsentsHoldByTheirOwnRule) {
  // Has a withdrawal time and no accepted_at, so it must not count even where the version doesn't
  // matter.
  const json withdrawn = {{"version", "2026-05-16"}, {"withdrawn_at", "2030-02-01T00:00:00Z"}};
  struct Case {
    const char* name;
    FeatureConsent consent;
    json entry;
    bool met;
  };
  // Biometric and recording consent hold for any version that can be read: "1" and "3" pass, "yes"
  // doesn't. Job calling needs exactly 2026-11-16, so an acceptance of 2026-05-16 is no longer
  // enough.
  const std::vector<Case> cases = {
      {"biometric any version", FeatureConsent::biometric, accepted("1"), true},
      {"biometric withdrawn", FeatureConsent::biometric, withdrawn, false},
      {"biometric missing", FeatureConsent::biometric, nullptr, false},
      {"job calling older version", FeatureConsent::jobCalling, accepted("2026-05-16"), false},
      {"job calling exact version", FeatureConsent::jobCalling, accepted("2026-11-16"), true},
      {"recording any version", FeatureConsent::recordingResponsibility, accepted("3"), true},
      {"recording unreadable", FeatureConsent::recordingResponsibility, accepted("yes"), false},
  };
  for (const Case& c : cases) {
    json consents = json::object();
    // The entry is stored under the type named by the rule. A null entry adds no key at all, which
    // is the case of a consent never given.
    if (!c.entry.is_null()) consents[std::string(featureConsentRule(c.consent).type)] = c.entry;
    EXPECT_EQ(featureConsentMet(c.consent, profileWith(consents)), c.met) << c.name;
  }
  // The version sent is the one the exact-version row accepts, so a consent given through this
  // update satisfies the rule.
  EXPECT_EQ(featureConsentUpdate(FeatureConsent::jobCalling).toJson(),
            json({{"consents", {{"outbound_calling", "2026-11-16"}}}}));
}

// Each step answers as told and notes that it was asked.
struct RecorderScript {
  bool ready = true;
  bool consent = true;
  bool startFails = false;
  std::vector<std::string> asked;
  int failures = 0;
  // Empty by default, in which case the consent step answers at once. A test sets it to hold a run
  // in the middle.
  std::function<engine::Task<void>()> waitInConsent;

  // The steps capture this, so the script must stay alive and in place until the launch that uses
  // them has ended.
  MeetingRecorderSteps steps() {
    return {.checkReady = [this]() -> engine::Task<bool> {
              asked.push_back("ready");
              co_return ready;
            },
            .acceptResponsibility = [this]() -> engine::Task<bool> {
              asked.push_back("consent");
              if (waitInConsent) co_await waitInConsent();
              co_return consent;
            },
            .microphoneGranted = [this]() -> engine::Task<bool> {
              asked.push_back("microphone");
              co_return true;
            },
            .startRecording = [this](bool) -> engine::Task<void> {
              // Noted before the throw, so a start that fails still appears among the steps asked.
              asked.push_back("start");
              if (startFails) throw StateError("busy");
              co_return;
            },
            .mounted = [] { return true; },
            .reportFailure = [this](std::exception_ptr) { ++failures; }};
  }
};

TEST(MeetingRecorderLaunch, RunsTheChecksInOrderAndStopsAtTheFirstNo) {
  struct Case {
    const char* name;
    bool ready;
    bool consent;
    bool startFails;
    std::vector<std::string> asked;
    int failures;
  };
  // A "no" and an error are treated differently: a check that answers false ends the run quietly
  // with no failure, while a start that throws is reported once.
  const std::vector<Case> cases = {
      {"all yes", true, true, false, {"ready", "consent", "microphone", "start"}, 0},
      {"not ready", false, true, false, {"ready"}, 0},
      {"consent declined", true, false, false, {"ready", "consent"}, 0},
      {"start fails", true, true, true, {"ready", "consent", "microphone", "start"}, 1},
  };
  for (const Case& c : cases) {
    RecorderLaunch launch;
    RecorderScript script{.ready = c.ready, .consent = c.consent, .startFails = c.startFails};
    // The run completes normally even when the start throws "busy"; the error goes to
    // reportFailure and doesn't reach the caller.
    runUntilDone(launch.run(script.steps()));
    EXPECT_EQ(script.asked, c.asked) << c.name;
    EXPECT_EQ(script.failures, c.failures) << c.name;
    // Checked for each ending, because a flag left set after a refusal or an error would block
    // later starts.
    EXPECT_FALSE(launch.inFlight()) << c.name;
  }
}

TEST(MeetingRecorderLaunch, TwoStartsAtOnceMakeOneCall) {
  RecorderLaunch launch;
  RecorderScript script;
  bool released = false;
  // Holds the first run in its second step until released is set, looking every 5 ms, so that the
  // second start surely meets a run in progress. The closure is stored in the script and so lives
  // as long as the coroutine that uses it.
  script.waitInConsent = [&]() -> engine::Task<void> {
    while (!released) co_await engine::sleepFor(std::chrono::milliseconds(5));
  };
  engine::AliveToken alive;
  engine::spawn(launch.run(script.steps()), alive, "first start");
  // True straight after spawn, before the main loop is run here, so no gap is left in which a
  // second press could slip through.
  EXPECT_TRUE(launch.inFlight());
  RecorderScript second;
  // The second run returns without waiting for the first and asks none of its steps, not even the
  // readiness check.
  runUntilDone(launch.run(second.steps()));
  EXPECT_TRUE(second.asked.empty());
  released = true;
  // The first run can go on only while the main loop turns, so the test drives the loop until the
  // flag clears.
  EXPECT_TRUE(testing::runMainLoopUntil([&] { return !launch.inFlight(); }));
  // The refused second start didn't disturb the first, which went on from consent through to the
  // start.
  EXPECT_EQ(script.asked, (std::vector<std::string>{"ready", "consent", "microphone", "start"}));
  // Once it ended, a new press starts again.
  RecorderScript third;
  runUntilDone(launch.run(third.steps()));
  EXPECT_EQ(third.asked.size(), 4u);
}

TEST(MeetingRecorderLaunch, WithoutACallEngineTheStartIsReportedAsFailed) {
  RecorderLaunch launch;
  RecorderScript script;
  MeetingRecorderSteps steps = script.steps();
  // Replaces just the last step. The other checks still say yes, so the launch gets as far as the
  // start.
  steps.startRecording = detail::noCallEngine;
  runUntilDone(launch.run(std::move(steps)));
  // Counted through the script's own reportFailure, the same way a start that throws is reported.
  EXPECT_EQ(script.failures, 1);
}

}  // namespace
}  // namespace velmora::onboarding
