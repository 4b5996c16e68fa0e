// The number records: the registered numbers with their limits and slots, one number's caller-id and rental
// facts, the AI numbers, the rental countries and the daily-code status.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/models/account/security_code_status.h"
#include "clientcore/core/models/numbers/ai_numbers.h"
#include "clientcore/core/models/numbers/registered_numbers.h"
#include "clientcore/core/models/numbers/rental_country.h"
#include "tests/clientcore/core/models/contract_test_support.h"

namespace velmora {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// A braced list of pairs that each start with a string becomes a JSON object, not an array of
// arrays. The entry carries no purchase flag, so it counts as the user's own number.
json callerId() { return {{"number", "+4930111"}, {"outbound_status", "verified"}}; }
// Has neither a release status nor a retention, so it counts as a held rental.
json rented() { return {{"number", "+4930222"}, {"is_purchased_did", true}}; }

TEST(RegisteredNumbersData, limitsAndSlotsFollowTheAnswer) {
  struct Case {
    const char* name;
    json answer;
    // The rows fill these fields by position, and neighbouring integers and flags convert without
    // complaint. Changing the order here means changing every row as well.
    std::int64_t remainingOutbound;
    bool canAddMore;
    std::int64_t remainingSlots;
    std::int64_t remainingDID;
    bool canBuyDID;
    bool attemptLimited;
  };
  // When did_orderable_slots is sent it wins and is not clamped: -2 stays -2 despite a limit of 5,
  // and 250 stays 250. Otherwise the rental slots come from the limit, clamped to 99, less the
  // count and the failed attempts: 2 - 1 - 1 = 0. That row is attempt-limited, while 2 - 2 = 0 is
  // not, as no attempt failed. In the mixed row, 2 outbound slots less one caller id leave 1, and
  // 10 phones less four numbers leave 6. A phone limit of 2.9 is cut to 2. In the last row a plain
  // subtraction of the two ends would overflow.
  const std::vector<Case> cases{
      {"an empty answer", json::object(), 1, true, 1, 0, false, false},
      {"orderable slots below zero stay as sent",
       {{"did_orderable_slots", -2}, {"did_limit", 5}},
       1,
       true,
       1,
       -2,
       false,
       false},
      {"orderable slots above the clamp stay as sent",
       {{"did_orderable_slots", 250}},
       1,
       true,
       1,
       250,
       true,
       false},
      {"a limit of 150 clamps to 99", {{"did_limit", 150}, {"did_count", 0}}, 1, true, 1, 99, true, false},
      {"a failed attempt uses up the last slot",
       {{"did_limit", 2}, {"did_count", 1}, {"failed_rental_attempts_this_month", 1}},
       1,
       true,
       1,
       0,
       false,
       true},
      {"a full rental limit is no attempt limit",
       {{"did_limit", 2}, {"did_count", 2}},
       1,
       true,
       1,
       0,
       false,
       false},
      {"two outbound slots, one caller id and three rented numbers",
       {{"outbound_limit", 2},
        {"phone_limit", 10},
        {"registered_numbers", {callerId(), rented(), rented(), rented()}}},
       1,
       true,
       6,
       0,
       false,
       false},
      {"a phone limit with a fraction", {{"phone_limit", 2.9}}, 1, true, 2, 0, false, false},
      {"limits past the range hold at the ends",
       {{"did_limit", INT64_MIN}, {"did_count", INT64_MAX}, {"outbound_limit", INT64_MIN}},
       0,
       false,
       1,
       0,
       false,
       false},
  };
  for (const Case& c : cases) {
    const RegisteredNumbersData d = RegisteredNumbersData::fromJson(c.answer);
    EXPECT_EQ(d.remainingOutboundSlots(), c.remainingOutbound) << c.name;
    // Follows the outbound slots and not remainingSlots(): the last row still has one slot left,
    // but no outbound slot, and nothing can be added.
    EXPECT_EQ(d.canAddMore(), c.canAddMore) << c.name;
    EXPECT_EQ(d.remainingSlots(), c.remainingSlots) << c.name;
    EXPECT_EQ(d.remainingDIDSlots(), c.remainingDID) << c.name;
    // In the rows above this is true exactly where the rental slots are above zero, so a negative
    // count sent by the service blocks buying just as zero does.
    EXPECT_EQ(d.canBuyDID(), c.canBuyDID) << c.name;
    EXPECT_EQ(d.attemptLimitedThisMonth(), c.attemptLimited) << c.name;
  }
  // Index 6 is the row with one caller id and three rented numbers. A row inserted before it
  // shifts the index and makes the counts below wrong.
  const RegisteredNumbersData three = RegisteredNumbersData::fromJson(cases[6].answer);
  EXPECT_EQ(three.nonDIDCount(), 1);
  EXPECT_EQ(three.heldRentedNumberCount(), 3);
  EXPECT_TRUE(three.ownsNumber());
}

TEST(RegisteredNumbersData, readsEveryKeyAndSkipsWhatIsNoNumber) {
  // The list holds a string, a number and null beside one object. Such entries are skipped, so
  // four entries give one registered number.
  const RegisteredNumbersData d = RegisteredNumbersData::fromJson(testing::parseJson(R"({
    "user_id": "U-1", "name": "Ada", "email": "ada@example.org", "did_cooling_slots": 2,
    "did_next_slot_available_at": "2025-06-01T12:00:00Z", "did_purchase_availability_unavailable": true,
    "registered_numbers": ["x", 5, null, {"number": "+4930111", "label": "Office"}]
  })"));
  EXPECT_EQ(d.userId, "U-1");
  EXPECT_EQ(d.didCoolingSlots, 2);
  // The calendar date converts to midnight UTC, and the twelve hours are added to reach the time
  // in the answer.
  EXPECT_EQ(d.didNextSlotAvailableAt,
            utils::UtcInstant(std::chrono::sys_days(std::chrono::year(2025) / 6 / 1)) + 12h);
  EXPECT_TRUE(d.didPurchaseUnavailable);
  // Stops the test on a wrong size, since the next line indexes the list.
  ASSERT_EQ(d.registeredNumbers.size(), 1u);
  EXPECT_EQ(d.registeredNumbers[0].label, "Office");

  struct Lenient {
    std::string json;
    bool nextSlot;
    bool unavailable;
  };
  // These two keys forgive any value shown here. A time that is unreadable, a number or empty
  // reads as absent, and the flag is true for a JSON true but not for "true" or 1. Turning them
  // strict would make such an answer fail as a whole.
  const std::vector<Lenient> lenient{
      {R"({"did_next_slot_available_at": "soon", "did_purchase_availability_unavailable": "true"})", false,
       false},
      {R"({"did_next_slot_available_at": 1700000000, "did_purchase_availability_unavailable": 1})", false,
       false},
      {R"({"did_next_slot_available_at": "", "did_purchase_availability_unavailable": null})", false, false},
  };
  for (const Lenient& c : lenient) {
    const RegisteredNumbersData read = RegisteredNumbersData::fromJson(testing::parseJson(c.json));
    EXPECT_EQ(read.didNextSlotAvailableAt.has_value(), c.nextSlot) << c.json;
    EXPECT_EQ(read.didPurchaseUnavailable, c.unavailable) << c.json;
  }
}

TEST(RegisteredNumbersData, aValueOfAnotherTypeFailsTheWholeAnswer) {
  // Compare the skipped entries above: an entry that is no object is passed over, but an object
  // with one field of the wrong type, such as a numeric "number", throws and takes the whole
  // answer with it. The slot count sent as "2" is not converted either.
  const std::vector<std::string> cases{
      R"([])",
      R"({"phone_limit": "3"})",
      R"({"user_id": 7})",
      R"({"email": false})",
      R"({"registered_numbers": {"number": "+1"}})",
      R"({"did_orderable_slots": "2"})",
      R"({"registered_numbers": [{"number": 4930111}]})",
      R"({"registered_numbers": [{"is_primary": "yes"}]})",
      R"({"registered_numbers": [{"release_id": 9}]})",
      R"({"registered_numbers": [{"phone_e164": ["+1"]}]})",
  };
  for (const std::string& text : cases) {
    EXPECT_THROW(RegisteredNumbersData::fromJson(testing::parseJson(text)), engine::JsonDecodeError) << text;
  }
}

TEST(ProfileRegisteredNumber, callerIdAndRentalFactsFollowStatusAndRetention) {
  struct Case {
    const char* name;
    json entry;
    bool releasing;
    bool outboundVerified;
    bool eligible;
    bool blocked;
    bool held;
  };
  // The single pair in double braces makes an object with one member, the shape that a retention
  // has in the answer.
  const json awaiting = {{"state", "awaiting_activation"}};
  // Releasing overrides the rest: a number that is releasing is not verified, eligible, blocked or
  // held, even with outbound_status "verified". It can come from the status, from the retention,
  // or from a release_status that is present but empty. Blocked means verified but not eligible.
  // An absent prepaid_caller_eligible counts as eligible, while null or "yes" does not, and
  // waiting for activation blocks a number without that key. A rented number is held unless it is
  // releasing or released, so an unknown retention state leaves it held.
  const std::vector<Case> cases{
      {"a verified caller id", callerId(), false, true, true, false, false},
      {"eligibility absent is eligible", {{"outbound_status", "verified"}}, false, true, true, false, false},
      {"eligibility null is not",
       {{"outbound_status", "verified"}, {"prepaid_caller_eligible", nullptr}},
       false,
       true,
       false,
       true,
       false},
      {"eligibility of another type is not",
       {{"outbound_status", "verified"}, {"prepaid_caller_eligible", "yes"}},
       false,
       true,
       false,
       true,
       false},
      {"an empty release status is releasing",
       {{"outbound_status", "verified"}, {"is_purchased_did", true}, {"release_status", ""}},
       true,
       false,
       false,
       false,
       false},
      {"a rented number waiting for activation",
       {{"outbound_status", "verified"}, {"is_purchased_did", true}, {"rental_retention", awaiting}},
       false,
       true,
       false,
       true,
       true},
      {"a rented number being released by its retention",
       {{"is_purchased_did", true}, {"rental_retention", {{"state", "releasing"}}}},
       true,
       false,
       false,
       false,
       false},
      {"a released rented number",
       {{"is_purchased_did", true}, {"status", "released"}},
       false,
       false,
       false,
       false,
       false},
      {"a releasing status",
       {{"status", "releasing"}, {"outbound_status", "verified"}},
       true,
       false,
       false,
       false,
       false},
      {"pending outbound", {{"outbound_status", "pending"}}, false, false, false, false, false},
      {"an unknown retention state is no retention",
       {{"is_purchased_did", true}, {"rental_retention", {{"state", "x"}}}},
       false,
       false,
       false,
       false,
       true},
  };
  for (const Case& c : cases) {
    const ProfileRegisteredNumber n = ProfileRegisteredNumber::fromJson(engine::JsonReader(c.entry));
    EXPECT_EQ(n.isReleasing(), c.releasing) << c.name;
    EXPECT_EQ(n.isOutboundVerified(), c.outboundVerified) << c.name;
    EXPECT_EQ(n.isOutboundEligible(), c.eligible) << c.name;
    EXPECT_EQ(n.isPrepaidCallerBlocked(), c.blocked) << c.name;
    EXPECT_EQ(n.isHeldRentedNumber(), c.held) << c.name;
  }
  // Index 7 is the released rented number, so new rows belong after it. The list is not empty
  // here, yet nothing is owned: ownsNumber() looks at the state of the entries and not at how many
  // there are.
  const RegisteredNumbersData released =
      RegisteredNumbersData::fromJson({{"registered_numbers", {cases[7].entry}}});
  EXPECT_FALSE(released.ownsNumber());
}

TEST(ProfileRegisteredNumber, aReleaseScheduleCountsOnlyForItsOwnNumberAndPurchase) {
  // Complete and valid by itself, so when the schedule disappears below, the purchase id of the
  // surrounding entry is the reason.
  const json schedule = {{"purchase_id", "P-1"},
                         {"phone_e164", "+4930222"},
                         {"status", "scheduled"},
                         {"can_keep", true},
                         {"preview_version", "v1"},
                         {"release_at", "2025-07-01T00:00:00Z"},
                         {"slot_reusable_at", "2025-08-01T00:00:00Z"},
                         {"generation", "g-1"}};
  json entry = {{"phone_e164", "+4930222"}, {"purchase_id", "P-1"}, {"release_schedule", schedule}};
  const ProfileRegisteredNumber own = ProfileRegisteredNumber::fromJson(engine::JsonReader(entry));
  ASSERT_TRUE(own.releaseSchedule.has_value());
  EXPECT_EQ(own.releaseSchedule->generation(), "g-1");

  // From here on the schedule stays as it was and the entry around it changes.
  entry["purchase_id"] = "P-2";
  EXPECT_FALSE(ProfileRegisteredNumber::fromJson(engine::JsonReader(entry)).releaseSchedule.has_value())
      << "a schedule of another purchase is no schedule, and the number still reads";
  // An entry without a purchase id has nothing to check the schedule against, so the schedule is
  // dropped in this case too.
  entry.erase("purchase_id");
  EXPECT_FALSE(ProfileRegisteredNumber::fromJson(engine::JsonReader(entry)).releaseSchedule.has_value());
}

TEST(ProfileRegisteredNumber, theDisplayLabelFallsBackOnTheCatalog) {
  const auto l10n = lookupAppLocalizations(i18n::Locale{"en", std::nullopt, std::nullopt});
  // A label of its own is shown unchanged. The empty default label is replaced by the text of the
  // English catalog, so the fallback depends on the locale passed in.
  EXPECT_EQ(ProfileRegisteredNumber{.label = "Office"}.displayLabel(*l10n), "Office");
  EXPECT_EQ(ProfileRegisteredNumber{}.displayLabel(*l10n), "Number");
}

TEST(AINumbersData, theDefaultNumberIsTheMarkedOneElseTheFirst) {
  // The marked number stands last, so picking the first would fail here. The bare "x" is skipped,
  // which leaves two numbers out of three entries.
  const AINumbersData marked =
      AINumbersData::fromJson(testing::parseJson(R"({"user_country": "US", "numbers": [
    {"country": "US", "number": "+14155550100", "type": "SPEAK_WITH_AI"}, "x",
    {"country": "US", "number": "+14155550199", "type": "RECORDING", "is_default": true}]})"));
  ASSERT_EQ(marked.numbers.size(), 2u);
  EXPECT_EQ(marked.defaultNumber()->number, "+14155550199");

  const AINumbersData unmarked =
      AINumbersData::fromJson(testing::parseJson(R"({"numbers": [{"number": "+1"}, {"number": "+2"}]})"));
  EXPECT_EQ(unmarked.defaultNumber()->number, "+1");
  // A null list reads as an empty one, and then there is no default number, so callers must check
  // the optional before using it.
  EXPECT_EQ(AINumbersData::fromJson(testing::parseJson(R"({"numbers": null})")).defaultNumber(),
            std::nullopt);

  // Null is accepted for the list, but an object in its place is not. Inside an entry, a mark sent
  // as "yes" throws instead of counting as unmarked.
  for (const char* text : {R"({"numbers": {}})", R"({"user_country": 1})",
                           R"({"numbers": [{"is_default": "yes"}]})", R"({"numbers": [{"type": 3}]})"}) {
    EXPECT_THROW(AINumbersData::fromJson(testing::parseJson(text)), engine::JsonDecodeError) << text;
  }
}

TEST(RentalCountry, theListKeepsCountriesWithACodeInTheServicesOrder) {
  // Six entries give three countries. The number 7, the empty code and the object without a code
  // are dropped silently, and US, DE and FR keep their order.
  const std::vector<RentalCountry> countries =
      RentalCountry::listFromJson(testing::parseJson(R"({"countries": [
    {"code": "US", "requires_documents": false, "phone_number_type": "local"},
    7, {"code": ""}, {"requires_documents": true},
    {"code": "DE", "documents_status": "approved"}, {"code": "FR", "requires_documents": null}]})"));
  ASSERT_EQ(countries.size(), 3u);
  // The expected value names no phone number type, and the "local" in the answer makes no
  // difference to the equality.
  EXPECT_EQ(countries[0], (RentalCountry{.code = "US", .requiresDocuments = false, .documentsStatus = ""}));
  EXPECT_TRUE(countries[1].documentsApproved());
  // DE does not send the key and FR below sends null; both come out as true. Reading either as
  // false would let a user skip documents that the service may ask for.
  EXPECT_TRUE(countries[1].requiresDocuments) << "documents are needed unless the service says otherwise";
  EXPECT_EQ(countries[2].code, "FR");
  EXPECT_TRUE(countries[2].requiresDocuments);
  EXPECT_TRUE(RentalCountry::listFromJson(json::object()).empty());
  // A missing code drops the entry, but a code of another type throws and loses the list. A
  // missing countries key gives an empty list, while text in its place throws.
  for (const char* text : {R"({"countries": [{"code": 49}]})", R"({"countries": [{"phone_number_type": 1}]})",
                           R"({"countries": "DE"})"}) {
    EXPECT_THROW(RentalCountry::listFromJson(testing::parseJson(text)), engine::JsonDecodeError) << text;
  }
}

TEST(SecurityCodeStatus, readsTheStatusStrictly) {
  // The time "earlier" is text but no date, and the status still reads. The 30.9 days are cut to
  // 30, not rounded to 31.
  const SecurityCodeStatus status = SecurityCodeStatus::fromJson(testing::parseJson(R"({
    "has_secret": true, "secret": "c2VjcmV0", "daily_code": "123456", "has_custom_password": true,
    "custom_password_expires_at": "2025-05-01T00:00:00Z", "custom_password_set_at": "earlier",
    "expiration_days": 30.9})"));
  EXPECT_TRUE(status.hasSecret);
  EXPECT_EQ(status.dailyCode, "123456");
  EXPECT_EQ(status.customPasswordExpiresAt,
            utils::UtcInstant(std::chrono::sys_days(std::chrono::year(2025) / 5 / 1)));
  EXPECT_EQ(status.expirationDays, 30);
  // An empty answer equals a default-built status, so the defaults of the type decide what is
  // shown when the service sends nothing.
  EXPECT_EQ(SecurityCodeStatus::fromJson(json::object()), SecurityCodeStatus{});
  EXPECT_EQ(SecurityCodeStatus::fromJson(testing::parseJson(R"({"custom_password_expires_at": "later"})"))
                .customPasswordExpiresAt,
            std::nullopt);
  // For the two times the type is strict and the content is not: "later" reads as absent, but 5
  // throws. This differs from did_next_slot_available_at, where a number also reads as absent.
  for (const char* text : {R"({"has_secret": 1})", R"({"secret": 5})", R"({"expiration_days": "30"})",
                           R"({"custom_password_set_at": 5})", R"({"custom_password_expires_at": 5})"}) {
    EXPECT_THROW(SecurityCodeStatus::fromJson(testing::parseJson(text)), engine::JsonDecodeError) << text;
  }
}

}  // namespace
}  // namespace velmora
