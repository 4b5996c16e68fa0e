// The numbers pages' rules and flows without a display: the status texts, what each number row shows, the
// AI numbers by capability, the add sheet's phone, the release dialogs' state, and keeping and restoring a
// rented number against the fake service through the real REST client.
#include "clientcore/features/numbers/state/registered_numbers_rules.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/default_formatting_locale.h"
#include "clientcore/core/providers/number_release_restore.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/features/numbers/state/ai_numbers_rules.h"
#include "clientcore/features/numbers/state/caller_id_verification_rules.h"
#include "clientcore/features/numbers/state/number_release_flows.h"
#include "engine/async/alive_token.h"
#include "engine/async/spawn.h"
#include "engine/http/http_error.h"
#include "engine/http/http_response.h"
#include "tests/clientcore/core/auth/auth_test_container.h"

namespace velmora::numbers {
namespace {

using nlohmann::json;
using testing::AuthTestContainer;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runUntilDone;

// The static pointer owns the texts for the whole run, so the returned reference stays valid in
// every test that uses it.
const AppLocalizations& en() {
  static const std::shared_ptr<const AppLocalizations> texts =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return *texts;
}

// A number that was added, not rented: it carries no purchase fields. Its own check is verified,
// while the caller id check is the parameter.
json callerId(const std::string& number, const std::string& outbound = "verified") {
  return {{"label", "Mobile"}, {"number", number}, {"status", "verified"}, {"outbound_status", outbound}};
}

// The extra fields are merged last and win over the defaults, so {"status": "releasing"} replaces
// "verified".
json rented(const std::string& purchase, json extra = json::object()) {
  json made{{"label", "Line"},        {"number", "+13125550190"},      {"phone_e164", "+13125550190"},
            {"status", "verified"},   {"outbound_status", "verified"}, {"is_purchased_did", true},
            {"purchase_id", purchase}};
  made.update(extra);
  return made;
}

// A generation makes this a scheduled release; without one it is a preview with status
// "available". Whether it can be kept is separate, so a scheduled release that can no longer be
// kept can be built too.
json schedule(const std::string& purchase, std::optional<std::string> generation, bool canKeep,
              const std::string& version = "v1", const std::string& reuse = "2031-03-02T10:00:00Z") {
  json made{{"purchase_id", purchase},
            {"phone_e164", "+13125550190"},
            {"status", generation ? "scheduled" : "available"},
            {"can_keep", canKeep},
            {"preview_version", version},
            {"release_at", "2031-02-01T10:00:00Z"},
            {"slot_reusable_at", reuse}};
  if (generation) made["generation"] = *generation;
  return made;
}

// Takes the base by value, so a JSON value shared between cases is not changed. The merge is
// shallow: a nested object in extra replaces the whole object under that key.
json with(json base, const json& extra) {
  base.update(extra);
  return base;
}

// Parses the number inside a one-entry list, so that a row is tested with what the list's own
// parser makes of it. The result is returned by value because the parsed list is a temporary.
ProfileRegisteredNumber entry(const json& value) {
  return RegisteredNumbersData::fromJson({{"registered_numbers", {value}}}).registeredNumbers.front();
}

TEST(RegisteredNumbersRules, TheStatusLineJoinsCallerIdAndRentalSlots) {
  struct Case {
    const char* name;
    json data;
    std::string line;
  };
  const AppLocalizations& t = en();
  // The counts come from the lists and limits: an outbound limit of 2 with one caller id leaves 1,
  // and a rental limit of 3 with a count of 1 leaves 2. With a limit of 2, one rented and one
  // failed attempt, the line says that no orders are left this month, although the count is still
  // below the limit. Unavailable ordering wins even with three free slots.
  const std::vector<Case> cases = {
      {"one caller-id slot left, no rentals",
       {{"outbound_limit", 2}, {"registered_numbers", {callerId("+13125550147")}}},
       "You can add 1 more number"},
      {"caller ids full, two rental slots",
       {{"outbound_limit", 1},
        {"did_limit", 3},
        {"did_count", 1},
        {"registered_numbers", {callerId("+13125550147")}}},
       t.profileNumbersStatusPair("Number limit reached", "You can get 2 more Velmora numbers")},
      {"no limits at all",
       {{"outbound_limit", 0}, {"did_limit", 0}},
       "Upgrade your plan to add more numbers."},
      {"ordering unavailable whatever the counts",
       {{"outbound_limit", 0}, {"did_limit", 3}, {"did_purchase_availability_unavailable", true}},
       "New numbers aren’t available right now."},
      {"attempts used up this month",
       {{"outbound_limit", 0}, {"did_limit", 2}, {"did_count", 1}, {"failed_rental_attempts_this_month", 1}},
       "No Velmora number orders left this month"},
      {"limit reached",
       {{"outbound_limit", 0}, {"did_limit", 2}, {"did_count", 2}},
       "Velmora number limit reached"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(registeredNumbersStatusText(t, RegisteredNumbersData::fromJson(c.data)), c.line);
  }
}

// With both slots taken and cooling, the line starts at the waiting period and gives no number of
// slots to get. With a limit of 5 and a count of 1, it starts with the 4 that can still be rented.
TEST(RegisteredNumbersRules, TheRentalPartNamesCoolingAndTheNextSlotInOrder) {
  const AppLocalizations& t = en();
  const RegisteredNumbersData data =
      RegisteredNumbersData::fromJson({{"did_limit", 2},
                                       {"did_count", 2},
                                       {"did_cooling_slots", 2},
                                       {"did_next_slot_available_at", "2031-02-01T10:00:00Z"}});
  // The expected date goes through the same formatter as the code under test, so the test checks
  // which parts appear and in what order, not how a date is written.
  const std::string next = t.numberRentalNextSlot(numbersDateTime(t, *data.didNextSlotAvailableAt));
  EXPECT_EQ(numberRentalSlotStatus(t, data),
            t.profileNumbersStatusPair("2 slots in their 30-day waiting period", next));
  EXPECT_EQ(numberRentalCooldownRefusal(t, data.didNextSlotAvailableAt), next);
  // Without a known date the refusal falls back to the general rule on renting a new number.
  EXPECT_EQ(numberRentalCooldownRefusal(t, std::nullopt),
            "You can rent one new number per slot every 30 days, even if you release it sooner.");
  const RegisteredNumbersData three =
      RegisteredNumbersData::fromJson({{"did_limit", 5},
                                       {"did_count", 1},
                                       {"did_cooling_slots", 1},
                                       {"did_next_slot_available_at", "2031-02-01T10:00:00Z"}});
  // Three parts are joined as a pair within a pair: free slots and cooling first, then the next
  // slot's date. The single cooling slot also checks the singular wording.
  EXPECT_EQ(numberRentalSlotStatus(t, three),
            t.profileNumbersStatusPair(t.profileNumbersStatusPair("You can get 4 more Velmora numbers",
                                                                  "1 slot in its 30-day waiting period"),
                                       next));
}

// Every row is run through all six rules, so a change to one of them shows when it alters what
// another kind of row displays.
TEST(RegisteredNumbersRules, EachRowShowsThePartsItsStateAllows) {
  struct Case {
    const char* name;
    json number;
    NumberRowTrailing trailing;
    // Nothing means that the row has no caller id line at all, which differs from a line saying
    // the number is not verified.
    std::optional<CallerIdLine> callerId;
    bool receptionist;
    ScheduleRowPart schedulePart;
    // May hold the placeholder "Starts on {date}", which the loop below replaces with the
    // formatted activation date.
    std::vector<std::string> retention;
    std::optional<std::string> restore;
  };
  const AppLocalizations& t = en();
  // A null prepaid_caller_eligible turns a verified caller id into blocked, while the restoring
  // rental with false shows no caller id line. Rented rows never offer removal; one being released
  // offers a status check instead. In the last case the retention could be restored, but the
  // schedule already offers to keep the number, so no second action is expected.
  const std::vector<Case> cases = {
      {"verified caller id",
       callerId("+13125550147"),
       NumberRowTrailing::remove,
       CallerIdLine::verified,
       false,
       ScheduleRowPart::none,
       {},
       std::nullopt},
      {"caller id not verified",
       callerId("+13125550147", "none"),
       NumberRowTrailing::remove,
       CallerIdLine::notVerified,
       false,
       ScheduleRowPart::none,
       {},
       std::nullopt},
      {"caller id code pending",
       callerId("+13125550147", "pending"),
       NumberRowTrailing::remove,
       CallerIdLine::pending,
       false,
       ScheduleRowPart::none,
       {},
       std::nullopt},
      {"verified but not for prepaid calls",
       with(callerId("+13125550147"), {{"prepaid_caller_eligible", nullptr}}),
       NumberRowTrailing::remove,
       CallerIdLine::blocked,
       false,
       ScheduleRowPart::none,
       {},
       std::nullopt},
      {"number's own check pending",
       with(callerId("+13125550147"), {{"status", "pending"}}),
       NumberRowTrailing::remove,
       std::nullopt,
       false,
       ScheduleRowPart::none,
       {},
       std::nullopt},
      {"rented, release to schedule",
       rented("pur_1", {{"release_schedule", schedule("pur_1", std::nullopt, false)}}),
       NumberRowTrailing::none,
       CallerIdLine::verified,
       true,
       ScheduleRowPart::scheduleAction,
       {},
       std::nullopt},
      {"rented and releasing",
       rented("pur_1", {{"status", "releasing"}}),
       NumberRowTrailing::checkStatus,
       std::nullopt,
       false,
       ScheduleRowPart::none,
       {},
       std::nullopt},
      {"awaiting activation",
       rented("pur_1", {{"rental_retention",
                         {{"state", "awaiting_activation"},
                          {"generation", "g1"},
                          {"activates_at", "2031-02-01T10:00:00Z"},
                          {"restore_by", "2031-03-01T10:00:00Z"}}}}),
       NumberRowTrailing::none,
       std::nullopt,
       false,
       ScheduleRowPart::none,
       {"Your number is reserved until your paid rental starts.", "Starts on {date}"},
       std::nullopt},
      {"reserved, can be kept",
       rented("pur_1",
              {{"rental_retention", {{"state", "reserved"}, {"generation", "g1"}, {"can_restore", true}}}}),
       NumberRowTrailing::none,
       CallerIdLine::verified,
       true,
       ScheduleRowPart::none,
       {"This number is reserved for you."},
       "Keep this number"},
      {"restoring, not eligible: restore",
       rented("pur_1",
              {{"prepaid_caller_eligible", false},
               {"rental_retention", {{"state", "restoring"}, {"generation", "g1"}, {"can_restore", true}}}}),
       NumberRowTrailing::none,
       std::nullopt,
       false,
       ScheduleRowPart::none,
       {"Waiting for a rental slot on your plan."},
       "Restore this number"},
      {"scheduled release with a restorable retention: only the schedule's keep",
       rented("pur_1",
              {{"release_schedule", schedule("pur_1", "g2", true)},
               {"rental_retention", {{"state", "scheduled"}, {"generation", "g2"}, {"can_restore", true}}}}),
       NumberRowTrailing::none,
       CallerIdLine::verified,
       true,
       ScheduleRowPart::scheduledDetails,
       {"Your coverage for this number is scheduled to end."},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProfileRegisteredNumber number = entry(c.number);
    EXPECT_EQ(numberRowTrailing(number), c.trailing);
    EXPECT_EQ(callerIdLine(number), c.callerId);
    EXPECT_EQ(showsReceptionistLine(number), c.receptionist);
    EXPECT_EQ(scheduleRowPart(number), c.schedulePart);
    // Copied because the case is const and its placeholder has to be replaced.
    std::vector<std::string> expected = c.retention;
    for (std::string& line : expected) {
      // The date is taken from the parsed row, so the expected line follows the row's own
      // activates_at. The restore_by date in the same case must not add a line.
      if (line == "Starts on {date}")
        line = t.planChangeStartsOn(numbersDateTime(t, *number.rentalRetention->activatesAt()));
    }
    EXPECT_EQ(retentionLines(t, number), expected);
    EXPECT_EQ(retentionActionLabel(t, number), c.restore);
  }
}

TEST(RegisteredNumbersRules, DatesAreInTheCatalogsLanguageWhateverTheProcessDefault) {
  // The app sets the default formatting locale at start; a page must not depend on that having happened.
  struct DefaultLocale {
    // Saved on construction and put back by the destructor, so the process-wide default is
    // restored even when an ASSERT leaves the test early.
    std::string saved = i18n::defaultFormattingLocale();
    ~DefaultLocale() { i18n::setDefaultFormattingLocale(saved); }
  } restore;
  const struct {
    const char* tag;
    const char* month;  // February, as the language writes it in the short form
  } cases[] = {{"ar", "\u0641\u0628\u0631\u0627\u064a\u0631"}, {"ja", "2\u6708"}, {"en", "Feb"}};
  // All the dates used here fall in February 2031, so one month name per language is enough to
  // recognise each of them.
  const json number = rented("pur_1", {{"rental_retention",
                                        {{"state", "scheduled"},
                                         {"coverage_ends_at", "2031-02-20T10:00:00Z"},
                                         {"restore_by", "2031-02-21T10:00:00Z"}}}});
  const RegisteredNumbersData data = RegisteredNumbersData::fromJson(
      {{"did_limit", 1}, {"did_count", 1}, {"did_next_slot_available_at", "2031-02-22T10:00:00Z"}});
  // Each default is combined with each catalog. Under the default "en", for example, the Japanese
  // texts must still write the month the Japanese way.
  for (const char* processDefault : {"", "en", "de"}) {
    i18n::setDefaultFormattingLocale(processDefault);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.tag) + " under the default '" + processDefault + "'");
      const std::shared_ptr<const AppLocalizations> texts =
          i18n::lookupAppLocalizations(i18n::parseLocaleTag(c.tag));
      const std::vector<std::string> lines = retentionLines(*texts, entry(number));
      // The loop below would check nothing on an empty list, so the number of lines is settled
      // first.
      ASSERT_EQ(lines.size(), 2u);
      for (const std::string& line : lines) {
        EXPECT_NE(line.find(c.month), std::string::npos) << line;
        // Catches an English month left beside the right one. English is skipped, as "Feb" is its
        // own short form; the string_view makes this a comparison of text and not of pointers.
        if (std::string_view(c.tag) != "en") {
          EXPECT_EQ(line.find("Feb"), std::string::npos) << line;
        }
      }
      // The rental slot texts take their date from the list data and not from a retention, so
      // their formatting is checked separately.
      const std::string next = numberRentalCooldownRefusal(*texts, data.didNextSlotAvailableAt);
      EXPECT_NE(next.find(c.month), std::string::npos) << next;
      EXPECT_NE(numberRentalSlotStatus(*texts, data).find(c.month), std::string::npos);
    }
  }
}

// A held number is offered through a restorable retention or through a scheduled release that can
// be kept. Numbers that are being released, already released or not rented are left out, whatever
// their retention says.
TEST(RegisteredNumbersRules, TheSearchPageOffersHeldNumbersThatCanStillBeKeptOrRestored) {
  const json restorable{{"state", "restoring"}, {"generation", "g1"}, {"can_restore", true}};
  const struct {
    const char* name;
    json number;
    // The last value chooses the wording: true offers to keep the number, false to restore it.
    // Nothing means that the number must not be offered.
    std::optional<RestorableNumber> offered;
  } cases[] = {
      {"restorable and eligible as caller id: keep", rented("pur_1", {{"rental_retention", restorable}}),
       RestorableNumber{"pur_1", "+1 312-555-0190", true}},
      {"restorable, not eligible as caller id: restore",
       rented("pur_2", {{"rental_retention", restorable}, {"prepaid_caller_eligible", false}}),
       RestorableNumber{"pur_2", "+1 312-555-0190", false}},
      {"a scheduled release that can be kept: keep, even when not eligible",
       rented("pur_3",
              {{"release_schedule", schedule("pur_3", "g2", true)}, {"prepaid_caller_eligible", false}}),
       RestorableNumber{"pur_3", "+1 312-555-0190", true}},
      {"a scheduled release that cannot be kept",
       rented("pur_4", {{"release_schedule", schedule("pur_4", "g2", false)}}), std::nullopt},
      {"a retention that allows no restore",
       rented("pur_5", {{"rental_retention", with(restorable, {{"can_restore", false}})}}), std::nullopt},
      {"being released", rented("pur_6", {{"rental_retention", restorable}, {"status", "releasing"}}),
       std::nullopt},
      {"released", rented("pur_7", {{"rental_retention", restorable}, {"status", "released"}}), std::nullopt},
      {"a purchase id outside the purchase id form", rented("pur 8/..", {{"rental_retention", restorable}}),
       std::nullopt},
      {"a caller-id number", with(callerId("+13125550147"), {{"rental_retention", restorable}}),
       std::nullopt},
      {"a national number read in the number's country",
       rented("pur_9", {{"rental_retention", restorable},
                        {"phone_e164", nullptr},
                        {"number", "030 1234567"},
                        {"country_code", "DE"}}),
       RestorableNumber{"pur_9", "+49 30 1234567", true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An ordinary caller id number stands beside each case's number, so the result must come from
    // filtering and not from taking the whole list. In the German case, 030 1234567 with country
    // DE loses its leading zero and becomes +49 30 1234567.
    const std::vector<RestorableNumber> found = restorableNumbers(
        RegisteredNumbersData::fromJson({{"registered_numbers", {c.number, callerId("+13125550147")}}}));
    if (c.offered) {
      // Comparing whole vectors also fails if the number is offered twice.
      EXPECT_EQ(found, std::vector<RestorableNumber>{*c.offered});
    } else {
      EXPECT_TRUE(found.empty());
    }
  }
}

TEST(RegisteredNumbersRules, ARequestedPurchaseComesFirstOnceOrIsNotedAsGone) {
  const RegisteredNumbersData data = RegisteredNumbersData::fromJson(
      {{"registered_numbers", {callerId("+13125550147"), rented("pur_a"), rented("pur_b")}}});
  // The requested purchase moves from last to first and the other two keep their order. Three rows
  // in all show that it was moved and not copied.
  const OrderedNumbers first = orderRegisteredNumbers(data, std::string("pur_b"));
  ASSERT_EQ(first.rows.size(), 3u);
  EXPECT_EQ(first.rows[0]->purchaseId, "pur_b");
  EXPECT_EQ(first.rows[1]->number, "+13125550147");
  EXPECT_EQ(first.rows[2]->purchaseId, "pur_a");
  EXPECT_FALSE(first.requestedUnavailable);
  const OrderedNumbers gone = orderRegisteredNumbers(data, std::string("pur_gone"));
  // A purchase that is not in the list sets the flag but costs no rows; asking for none, as in the
  // last check, leaves the flag unset.
  EXPECT_TRUE(gone.requestedUnavailable);
  EXPECT_EQ(gone.rows.size(), 3u);
  EXPECT_FALSE(orderRegisteredNumbers(data, std::nullopt).requestedUnavailable);
}

TEST(RegisteredNumbersRules, TheDisplayFormIsTheFormattedE164ElseTheRawNumber) {
  EXPECT_EQ(registeredNumberDisplay(entry(rented("pur_1"))), "+1 312-555-0190");
  // An empty phone_e164 and a national number without a country leave nothing to format, so the
  // text is shown as it came.
  EXPECT_EQ(registeredNumberDisplay(entry({{"number", "0312 555"}, {"phone_e164", ""}})), "0312 555");
}

TEST(AINumbersRules, EachCapabilityHasItsFirstDefaultAndTheOthers) {
  // The country code is appended to the number only to tell the entries apart; these are not
  // numbers that could be dialled.
  auto one = [](const char* country, const char* type, bool isDefault) {
    return json{{"country", country},
                {"number", std::string("+1212555") + country},
                {"type", type},
                {"is_default", isDefault}};
  };
  // US is the first default and CA the only other assistant entry. GB is a second default and DE
  // has its type in lower case, so neither appears. The recorder has no default, so AU and FR both
  // land among its others.
  const AINumbersSplit split = splitAINumbers(
      AINumbersData::fromJson({{"numbers",
                                {one("US", "SPEAK_WITH_AI", true), one("GB", "SPEAK_WITH_AI", true),
                                 one("CA", "SPEAK_WITH_AI", false), one("DE", "speak_with_ai", false),
                                 one("AU", "RECORDING", false), one("FR", "RECORDING", false)}}}));
  // The next line dereferences the default entry, so the test must stop here if there is none.
  ASSERT_TRUE(split.assistant.defaultEntry);
  EXPECT_EQ(split.assistant.defaultEntry->country, "US");
  ASSERT_EQ(split.assistant.others.size(), 1u) << "a second default and another type's entry are not shown";
  EXPECT_EQ(split.assistant.others[0].country, "CA");
  EXPECT_FALSE(split.recorder.defaultEntry) << "the first entry does not stand in for a default";
  EXPECT_EQ(split.recorder.others.size(), 2u);
  // One other for the assistant and two for the recorder; the default is not counted.
  EXPECT_EQ(split.otherCount(), 3u);
  const AINumbersSplit none = splitAINumbers(AINumbersData{});
  EXPECT_FALSE(none.assistant.defaultEntry);
  EXPECT_EQ(none.otherCount(), 0u);
}

TEST(CallerIdVerificationRules, ATypedNumberGetsItsDialCodeOnce) {
  struct Case {
    const char* typed;
    const char* dialCode;
    const char* phone;
  };
  // The dial code is added only where it is missing: 1 312 555 0147 already starts with the digit
  // of +1, so it gains just the plus sign. An empty field gives the bare dial code.
  const std::vector<Case> cases = {
      {"(312) 555-0147", "+1", "+13125550147"},
      {"1 312 555 0147", "+1", "+13125550147"},
      {"+1 312-555-0147", "+1", "+13125550147"},
      {"0412 345 678", "+61", "+610412345678"},
      {"", "+1", "+1"},
  };
  for (const Case& c : cases) EXPECT_EQ(addNumberPhone(c.typed, c.dialCode), c.phone) << c.typed;
  // Letters and spaces are dropped and the digits are cut at six: 12a3 45678 becomes 12345678,
  // then 123456.
  EXPECT_EQ(verificationCodeDigits("12a3 45678"), "123456");
}

// The release schedule dialog's state with scripted operations.
class ReleaseScheduleFlowTest : public ::testing::Test {
 protected:
  NumberReleaseTarget target = NumberReleaseTarget::create("+13125550190", "pur_1");
  // Each load takes the front entry and removes it, so a test must supply at least as many answers
  // as it causes loads.
  std::vector<json> previews;                      // answered in turn
  std::vector<std::optional<json>> confirmations;  // nothing: a failure
  std::vector<std::string> requestIds;
  int changes = 0;

  // Declared after the target and the scripts because members are initialised in declaration
  // order: the flow copies or binds the target here, and its callbacks reach the scripts through
  // this.
  NumberReleaseScheduleFlow flow{target,
                                 [this](NumberReleaseTarget which) -> engine::Task<NumberReleaseSchedule> {
                                   json next = previews.front();
                                   previews.erase(previews.begin());
                                   if (next.contains("fail")) throw std::runtime_error("offline");
                                   co_return NumberReleaseSchedule::fromJson(next, which);
                                 },
                                 [this](NumberReleaseTarget which, NumberReleaseSchedule,
                                        std::string requestId) -> engine::Task<NumberReleaseSchedule> {
                                   // Recorded before the outcome is decided, so failed
                                   // confirmations leave their request id behind as well.
                                   requestIds.push_back(requestId);
                                   std::optional<json> next = confirmations.front();
                                   confirmations.erase(confirmations.begin());
                                   // A plain runtime error carries no answer from the service, so
                                   // the flow has no service code to report for it.
                                   if (!next) throw std::runtime_error("offline");
                                   co_return NumberReleaseSchedule::fromJson(*next, which);
                                 },
                                 [this] { ++changes; }};
};

// update() loads a preview and update(true) confirms the one that is shown. The request id must
// stay the same while the preview version does, across a failure and a fresh load, and must change
// with a new version.
TEST_F(ReleaseScheduleFlowTest, AConfirmationOfTheSamePreviewReusesItsRequestId) {
  // The first two previews are both v1 and the third is v2. The confirmations fail, fail and then
  // succeed, which gives three request ids to compare.
  previews = {schedule("pur_1", std::nullopt, false), schedule("pur_1", std::nullopt, false),
              schedule("pur_1", std::nullopt, false, "v2")};
  confirmations = {std::nullopt, std::nullopt, schedule("pur_1", "g1", true, "v2")};
  runUntilDone(flow.update());
  EXPECT_TRUE(flow.showsPreview());
  EXPECT_FALSE(flow.result());
  runUntilDone(flow.update(true));
  EXPECT_FALSE(flow.schedule()) << "a failed confirmation clears the schedule";
  EXPECT_EQ(flow.errorCode(), std::nullopt);
  // The failed confirmation cleared the schedule, so a preview has to be loaded again before the
  // next attempt.
  runUntilDone(flow.update());
  runUntilDone(flow.update(true));
  runUntilDone(flow.update());
  runUntilDone(flow.update(true));
  // The ids are compared by index below, so a wrong count ends the test here.
  ASSERT_EQ(requestIds.size(), 3u);
  EXPECT_EQ(requestIds[0], requestIds[1]) << "the same preview again";
  EXPECT_NE(requestIds[1], requestIds[2]) << "another preview version";
  EXPECT_TRUE(flow.showsConfirmed());
  EXPECT_TRUE(flow.result());
  // A confirmed schedule is not confirmed again.
  runUntilDone(flow.update(true));
  // The count must stay at three. The scripted confirmations are used up by now, so another one
  // would have no answer to take.
  EXPECT_EQ(requestIds.size(), 3u);
  // Checks only that the flow reported changes at all, not how many times.
  EXPECT_GT(changes, 0);
}

TEST(ReleaseFlows, TheServiceCodeOfAFailureIsKeptForTheMessage) {
  // Wraps a service answer as the exception pointer that a failed request leaves behind, with the
  // body decoded from text and not handed over as ready JSON.
  auto answered = [](int status, json body) {
    engine::http::HttpResponse response;
    response.statusCode = status;
    // The body as the HTTP layer decodes a failure's answer.
    response.data = engine::http::decodeJsonOrText(body.dump());
    return std::make_exception_ptr(engine::http::HttpError(engine::http::HttpErrorKind::badResponse,
                                                           "refused", engine::http::HttpRequest{},
                                                           std::move(response)));
  };
  // Only a text under "code" in an object counts. The number 7, an array that merely contains the
  // word, and an error without any response all give nothing, and none of them may throw.
  EXPECT_EQ(serviceErrorCode(answered(409, {{"code", "NUMBER_NOT_RELEASABLE"}})), "NUMBER_NOT_RELEASABLE");
  EXPECT_EQ(serviceErrorCode(answered(409, {{"code", 7}})), std::nullopt);
  EXPECT_EQ(serviceErrorCode(answered(500, json::array({"code"}))), std::nullopt);
  EXPECT_EQ(serviceErrorCode(std::make_exception_ptr(std::runtime_error("offline"))), std::nullopt);
}

// Once a release has been shown, the flow holds on to its id. An answer about another release is a
// failure and must not replace the phase on display.
TEST(ReleaseFlows, TheStatusCheckKeepsToTheReleaseItShowed) {
  const NumberReleaseTarget target = NumberReleaseTarget::create("+13125550190", "pur_1");
  auto release = [](const char* purchase, const char* id, const char* phase) {
    return json{{"purchase_id", purchase}, {"release_id", id}, {"status", phase}};
  };
  // The two ids differ only in their last character, so a comparison of just the beginning would
  // not pass.
  const char* first = "0190a3c4-5e6f-7a8b-9c0d-1e2f3a4b5c6d";
  const char* other = "0190a3c4-5e6f-7a8b-9c0d-1e2f3a4b5c6e";
  // One answer for each run: no release yet, the first one draining, another one completed, then
  // the first one completed.
  std::vector<std::optional<json>> answers = {std::nullopt, release("pur_1", first, "draining"),
                                              release("pur_1", other, "completed"),
                                              release("pur_1", first, "completed")};
  NumberReleaseStatusFlow flow(
      target,
      [&](NumberReleaseTarget which) -> engine::Task<std::optional<NumberRelease>> {
        // The callback uses the local answers by reference; that holds because each run is driven
        // to its end inside this test.
        std::optional<json> next = answers.front();
        answers.erase(answers.begin());
        if (!next) co_return std::nullopt;
        co_return NumberRelease::fromJson(*next, which);
      },
      [] {});
  runUntilDone(flow.run());
  EXPECT_FALSE(flow.failed());
  // Having no release yet is a valid answer, so the flow has neither failed nor anything to show.
  EXPECT_FALSE(flow.release()) << "no release known yet";
  runUntilDone(flow.run());
  ASSERT_TRUE(flow.release());
  EXPECT_EQ(flow.release()->status(), NumberReleasePhase::draining);
  runUntilDone(flow.run());
  EXPECT_TRUE(flow.failed()) << "another release id";
  // The other release was completed, yet the one shown stays at draining and there is no positive
  // result.
  EXPECT_EQ(flow.release()->status(), NumberReleasePhase::draining);
  EXPECT_FALSE(flow.result());
  runUntilDone(flow.run());
  // The failure is not final: the next matching answer clears it and completes the flow.
  EXPECT_FALSE(flow.failed());
  EXPECT_TRUE(flow.completed());
  EXPECT_TRUE(flow.result());
}

// Keeping and restoring against the fake service: the numbers as loaded, the service's restore answer.
class NumberRestoreTest : public ::testing::Test {
 protected:
  // The access token is written before anything listens to the container, so the requests that
  // follow find the account signed in.
  NumberRestoreTest() {
    runUntilDone(wired.keyring->write(std::string(AuthTokens::kAccessTokenKey), "access-1"));
    service.onGet("/api/v1/me/numbers", [this](const RecordedRequest&, FakeReply& reply) {
      ++fetches;
      reply.json(numbers);
    });
    service.onPost("/api/v1/me/numbers/:purchase/restore", [this](const RecordedRequest& request,
                                                                  FakeReply& reply) {
      restores.push_back(request);
      // A 409 carries an error code in place of a purchase and status; every other status sends
      // restoreAnswer for the purchase named in the path.
      if (restoreStatus == 409) {
        reply.json({{"code", "rental_status_changed"}}, 409);
        return;
      }
      reply.json({{"purchase_id", request.params.at("purchase")}, {"status", restoreAnswer}}, restoreStatus);
    });
    watching_ = wired.container.listen(
        registeredNumbersProvider, [](const auto&, const auto&) {}, true);
    watchingRestore_ = wired.container.listen(
        numberRestoreProvider, [](const auto&, const auto&) {}, true);
  }

  testing::FakeService service;
  // Built from the service's address, so the service must be declared first. It is then also
  // destroyed after the container that talks to it.
  AuthTestContainer wired{service,
                          {engine::overrideWithValue(apiClientSettingsProvider,
                                                     std::make_shared<const ApiClientSettings>(
                                                         ApiClientSettings{service.baseUrl() + "/api/v1"}))}};
  // Read by the handler when a request arrives. Each test fills it before it first waits on
  // anything.
  json numbers;
  std::string restoreAnswer = "restored";
  int restoreStatus = 200;
  int fetches = 0;
  std::vector<RecordedRequest> restores;
  std::shared_ptr<const AppLocalizations> texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  NumberRestoreNotifier& restore() { return wired.container.read(numberRestoreProvider.notifier()); }
  bool idle() { return wired.container.read(numberRestoreProvider).idle(); }

 protected:
  // Owns the coroutines a test spawns. It is declared after the container and therefore ends
  // before it.
  engine::AliveToken alive_;

 private:
  // Kept as members so that both providers are listened to throughout the test; being last, the
  // subscriptions go before the container does.
  engine::Subscription watching_;
  engine::Subscription watchingRestore_;
};

TEST_F(NumberRestoreTest, EachRetentionStateAndAnswerEndsAsTheUserIsTold) {
  struct Case {
    const char* name;
    json retention;                       // of pur_1
    std::optional<json> releaseSchedule;  // of pur_1
    // The generation that the caller saw. It is compared with the one in the list, so a stale
    // request can be stopped before it is sent.
    std::string generation;               // asked for
    bool cancellingSchedule;
    std::string answer;
    int status;
    // False for the cases that must be settled from the loaded list alone, without a restore
    // request.
    bool sent;
    bool result;
    std::optional<std::string> notice;
  };
  // The same answer can end differently. slot_required for a reserved number asks for a slot and
  // gives no notice, while for a cancelled schedule it reports a changed status and asks for
  // nothing. A changed generation gives that same notice whether the list shows it (g2 against the
  // requested g1) or the service refuses with 409.
  const std::vector<Case> cases = {
      {"reserved, restored",
       {{"state", "reserved"}, {"generation", "g1"}, {"can_restore", true}},
       std::nullopt,
       "g1",
       false,
       "restored",
       200,
       true,
       false,
       "Your number is active again."},
      {"reserved, a slot is needed",
       {{"state", "reserved"}, {"generation", "g1"}, {"can_restore", true}},
       std::nullopt,
       "g1",
       false,
       "slot_required",
       200,
       true,
       true,
       std::nullopt},
      {"restoring, awaiting activation",
       {{"state", "restoring"}, {"generation", "g1"}, {"can_restore", true}},
       std::nullopt,
       "g1",
       false,
       "awaiting_activation",
       202,
       true,
       false,
       "Your number is reserved until your paid rental starts."},
      {"reserved, meanwhile releasing",
       {{"state", "reserved"}, {"generation", "g1"}, {"can_restore", true}},
       std::nullopt,
       "g1",
       false,
       "releasing",
       200,
       true,
       false,
       "Release in progress. Calling is off for this number."},
      {"generation changed in the list: nothing sent",
       {{"state", "reserved"}, {"generation", "g2"}, {"can_restore", true}},
       std::nullopt,
       "g1",
       false,
       "restored",
       200,
       false,
       false,
       "The status of this number has changed. Check your numbers for the latest details."},
      {"generation changed on the server",
       {{"state", "reserved"}, {"generation", "g1"}, {"can_restore", true}},
       std::nullopt,
       "g1",
       false,
       "restored",
       409,
       true,
       false,
       "The status of this number has changed. Check your numbers for the latest details."},
      {"scheduled release kept",
       {{"state", "scheduled"}, {"generation", "g3"}},
       schedule("pur_1", "g3", true),
       "g3",
       true,
       "restored",
       200,
       true,
       false,
       "Release cancelled. You’re keeping this number."},
      {"scheduled release needs a slot",
       {{"state", "scheduled"}, {"generation", "g3"}},
       schedule("pur_1", "g3", true),
       "g3",
       true,
       "slot_required",
       200,
       true,
       false,
       "The status of this number has changed. Check your numbers for the latest details."},
      {"scheduled release no longer kept",
       {{"state", "scheduled"}, {"generation", "g3"}},
       schedule("pur_1", "g3", false),
       "g3",
       true,
       "restored",
       200,
       false,
       false,
       "The status of this number has changed. Check your numbers for the latest details."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json number = rented("pur_1", {{"rental_retention", c.retention}});
    if (c.releaseSchedule) number["release_schedule"] = *c.releaseSchedule;
    numbers = {{"user_id", "user-1"}, {"registered_numbers", {number}}};
    // Makes the list load this case's numbers; otherwise the generation would be checked against
    // those of the case before.
    wired.container.invalidate(registeredNumbersProvider);
    restores.clear();
    restoreAnswer = c.answer;
    restoreStatus = c.status;
    const int fetchesBefore = fetches;
    const NumberRestoreAnswer answer =
        runUntilDone(restore().numberNeedsSlot(texts, "pur_1", c.generation, c.cancellingSchedule));
    EXPECT_EQ(answer.needsSlot, c.result);
    EXPECT_EQ(restores.size(), c.sent ? 1u : 0u);
    if (c.sent) {
      // The body holds the generation alone, as the purchase is already named in the path.
      EXPECT_EQ(restores.front().json(), json({{"generation", c.generation}}));
    }
    EXPECT_EQ(answer.notice, c.notice);
    // The notifier must be free again after every ending, including a refusal and a request that
    // was never sent, or the next case could not start.
    EXPECT_TRUE(idle());
    // Every answer fetches the numbers again.
    if (c.sent) {
      runUntilDone(wired.container.future(registeredNumbersProvider));
      // The load caused by the invalidation above accounts for one fetch, so only a count beyond
      // that proves a reload after the answer. From 4, the case's own load makes 5 and the reload
      // at least 6.
      EXPECT_GT(fetches, fetchesBefore + 1);
    }
  }
}

TEST_F(NumberRestoreTest, OneRequestAtATimeAndAnotherAccountsAnswerShowsNothing) {
  numbers = {{"user_id", "user-1"},
             {"registered_numbers",
              {rented("pur_1", {{"rental_retention",
                                 {{"state", "reserved"}, {"generation", "g1"}, {"can_restore", true}}}})}}};
  service.onPost("/api/v1/me/numbers/:purchase/restore",
                 [this](const RecordedRequest& request, FakeReply& reply) {
                   restores.push_back(request);
                   // Another account signs in meanwhile: its numbers arrive before the restore's answer does.
                   numbers["user_id"] = "user-2";
                   // The list is fetched again as user-2 while this request is still open. The 500
                   // ms delay lets those numbers arrive before the restore's answer does.
                   wired.container.invalidate(registeredNumbersProvider);
                   reply.delay(std::chrono::milliseconds(500));
                   reply.json({{"purchase_id", request.params.at("purchase")}, {"status", "restored"}});
                 });
  // Empty until the coroutine finishes, so the wait below can tell an unfinished request from one
  // that ended with an empty answer.
  std::optional<NumberRestoreAnswer> first;
  // Notifier, texts and target are passed as parameters because the closure is gone after this
  // statement, while its coroutine is still waiting.
  engine::spawn(
      [](NumberRestoreNotifier& on, std::shared_ptr<const AppLocalizations> texts,
         std::optional<NumberRestoreAnswer>& into) -> engine::Task<void> {
        into = co_await on.numberNeedsSlot(std::move(texts), "pur_1", "g1");
      }(restore(), texts, first),
      alive_, "first restore");
  // No main loop turn has run since the spawn, so the notifier must be marked busy before the
  // request first suspends.
  EXPECT_FALSE(idle());
  // The second call ends at once with an empty answer and is not queued; the count of one restore
  // further down confirms that it sent nothing.
  EXPECT_EQ(runUntilDone(restore().numberNeedsSlot(texts, "pur_1", "g1")), NumberRestoreAnswer{})
      << "a second request while one runs";
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return first.has_value(); }));
  // The service did answer "restored", but the list now belongs to user-2, so the notice must not
  // be shown.
  EXPECT_EQ(*first, NumberRestoreAnswer{}) << "the answer was for the account signed in before";
  EXPECT_EQ(restores.size(), 1u);
  EXPECT_TRUE(idle());
}

// The profile screen that asked closes while the service is answering: the restore still ends, the numbers
// are fetched again and the next keep or restore may start.
TEST_F(NumberRestoreTest, ARestoreLandsAfterTheScreenWent) {
  numbers = {{"user_id", "user-1"},
             {"registered_numbers",
              {rented("pur_1", {{"rental_retention",
                                 {{"state", "reserved"}, {"generation", "g1"}, {"can_restore", true}}}})}}};
  // With the list already loaded, a later fetch cannot be mistaken for the first one.
  runUntilDone(wired.container.future(registeredNumbersProvider));
  // Held by pointer so that the handler can end the screen's lifetime in the middle of the
  // request.
  auto screen = std::make_unique<engine::AliveToken>();
  service.onPost("/api/v1/me/numbers/:purchase/restore",
                 [this, &screen](const RecordedRequest& request, FakeReply& reply) {
                   restores.push_back(request);
                   // The token ends before the reply is given, so the answer can only arrive after
                   // the screen has gone.
                   screen.reset();
                   reply.json({{"purchase_id", request.params.at("purchase")}, {"status", "restored"}});
                 });
  const int fetchesBefore = fetches;
  bool shown = false;
  engine::spawn(
      [](NumberRestoreNotifier& on, std::shared_ptr<const AppLocalizations> texts,
         bool& shown) -> engine::Task<void> {
        co_await on.numberNeedsSlot(std::move(texts), "pur_1", "g1");
        shown = true;
      }(restore(), texts, shown),
      *screen, "screen's restore");
  // Both conditions are needed: a new fetch shows that the answer was acted on, and idle shows
  // that the next restore may start.
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return fetches > fetchesBefore && idle(); }))
      << "the numbers were not fetched again after the answer";
  EXPECT_EQ(restores.size(), 1u);
  // The flag is set after the co_await, so it would turn true only if the screen's coroutine had
  // been resumed.
  EXPECT_FALSE(shown) << "nothing is shown by a screen that went";
}

}  // namespace
}  // namespace velmora::numbers
