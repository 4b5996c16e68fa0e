// The records of a rented number's release, retention and restore, and the purchase-id functions: a table
// per rule, each refused row with its exact message.

#include "clientcore/core/models/numbers/number_release.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/numbers/number_purchase_ids.h"
#include "clientcore/core/models/numbers/number_release_schedule.h"
#include "clientcore/core/models/numbers/number_release_target.h"
#include "clientcore/core/models/numbers/number_restore_status.h"
#include "clientcore/core/models/numbers/rental_retention.h"
#include "tests/clientcore/core/models/protocol_test_support.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using std::chrono::sys_days;

// Refused rows compare the entire message, so a change of wording in the models breaks these
// tables. An empty outcome in a row means that the call is accepted.
constexpr const char* kUnverifiedSchedule = "Unverified number release schedule";
constexpr const char* kUnavailable = "Original number purchase unavailable";

// Carries the same number and purchase id as preview(), so a refusal in the tables below comes
// from what the row changes and not from a mismatch in the fixtures.
NumberReleaseTarget target() { return NumberReleaseTarget::create("+4930123456", "pur_1"); }

// A valid preview has no generation and cannot be kept. Its release time is written with an offset
// on purpose: 02:00 at +02:00 is midnight UTC on 1 April, which tells a reader that applies the
// offset from one that drops it.
json preview() {
  return parseJson(R"({"purchase_id": "pur_1", "phone_e164": "+4930123456", "status": "available",
      "can_keep": false, "preview_version": "v3", "release_at": "2025-04-01T02:00:00+02:00",
      "slot_reusable_at": "2025-05-01T00:00:00Z"})");
}

// Starts from preview() and changes what separates a confirmed release from a preview: the status
// and a generation. The keep flag is set to true because that value is refused on a preview and
// accepted here.
json scheduled() {
  json body = preview();
  body["status"] = "scheduled";
  body["generation"] = "g7";
  body["can_keep"] = true;
  return body;
}

TEST(NumberReleaseTarget, takesANumberAndAPurchaseId) {
  struct Case {
    const char* name;
    std::string phone;
    std::string purchaseId;
    std::string outcome;
  };
  // The rows sit on both sides of each limit: 7 to 15 digits after the plus sign, and 1 to 128
  // characters in the purchase id. "+0234567" has seven digits, so its leading zero alone is what
  // gets it refused. A bad number and a bad id give the same message, so a caller cannot tell from
  // the text which of them was wrong.
  const std::vector<Case> cases{
      {"seven digits", "+1234567", "pur_1", ""},
      {"fifteen digits", "+123456789012345", "pur_1", ""},
      {"six digits", "+123456", "pur_1", kUnavailable},
      {"sixteen digits", "+1234567890123456", "pur_1", kUnavailable},
      {"a first digit 0", "+0234567", "pur_1", kUnavailable},
      {"no plus sign", "4930123456", "pur_1", kUnavailable},
      {"a purchase id of 128 characters", "+4930123456", std::string(128, 'p'), ""},
      {"a purchase id of 129 characters", "+4930123456", std::string(129, 'p'), kUnavailable},
      {"an empty purchase id", "+4930123456", "", kUnavailable},
      {"a purchase id with a slash", "+4930123456", "pur/1", kUnavailable},
      {"a purchase id with dots", "+4930123456", "..", kUnavailable},
  };
  for (const Case& c : cases) {
    // The lambda delays the call until outcomeOf runs it, so that a refusal becomes text to
    // compare and the loop goes on to the next row.
    EXPECT_EQ(outcomeOf([&] { (void)NumberReleaseTarget::create(c.phone, c.purchaseId); }), c.outcome)
        << c.name;
  }
  // The plus sign is percent-encoded as %2B inside the path segment. The purchase id appears in
  // neither path.
  EXPECT_EQ(target().path(), "/me/numbers/%2B4930123456/releases");
  EXPECT_EQ(target().schedulePath(), "/me/numbers/%2B4930123456/release-schedule");
}

TEST(NumberReleaseSchedule, takesAPreviewOrAConfirmedReleaseOfTheTarget) {
  const NumberReleaseSchedule read = NumberReleaseSchedule::fromJson(preview(), target());
  EXPECT_EQ(read.purchaseId(), "pur_1");
  EXPECT_EQ(read.phoneE164(), "+4930123456");
  // The text keeps the offset as it was sent, while releaseAt() holds the instant: 02:00 less two
  // hours is 00:00 UTC on 1 April. Comparing the texts of two schedules would therefore not
  // compare their times.
  EXPECT_EQ(read.releaseAtText(), "2025-04-01T02:00:00+02:00");
  EXPECT_EQ(read.releaseAt(), utils::UtcInstant(sys_days(2025y / 4 / 1)));
  EXPECT_EQ(read.slotReusableAt(), utils::UtcInstant(sys_days(2025y / 5 / 1)));
  EXPECT_EQ(read.previewVersion(), "v3");
  EXPECT_EQ(read.generation(), std::nullopt);
  EXPECT_FALSE(read.canKeep());
  EXPECT_EQ(NumberReleaseSchedule::fromJson(scheduled(), target()).generation(), "g7");

  struct Case {
    const char* name;
    json body;
    std::string outcome;
  };
  // Apart from the list, a row alters one field of a valid body. The third argument of with() is
  // JSON text, which is why strings carry their own quotes while null, true and 7 stand bare. The
  // status decides the rule for the generation: a preview must have none, absent or null, and a
  // confirmed release needs a text that is not empty. A preview must have can_keep false; a
  // confirmed release may have either value.
  const std::vector<Case> cases{
      {"another purchase", with(preview(), "purchase_id", R"("pur_2")"), kUnverifiedSchedule},
      {"another number", with(preview(), "phone_e164", R"("+4930123457")"), kUnverifiedSchedule},
      {"an unknown status", with(preview(), "status", R"("pending")"), kUnverifiedSchedule},
      {"no keep flag", without(preview(), "can_keep"), kUnverifiedSchedule},
      {"a keep flag as text", with(preview(), "can_keep", R"("false")"), kUnverifiedSchedule},
      {"an empty preview version", with(preview(), "preview_version", R"("")"), kUnverifiedSchedule},
      {"no preview version", without(preview(), "preview_version"), kUnverifiedSchedule},
      {"a release time without a zone", with(preview(), "release_at", R"("2025-04-01T00:00:00")"),
       kUnverifiedSchedule},
      {"a slot time without a zone", with(preview(), "slot_reusable_at", R"("2025-05-01T00:00:00")"),
       kUnverifiedSchedule},
      {"a preview with a generation", with(preview(), "generation", R"("g7")"), kUnverifiedSchedule},
      {"a preview with a null generation", with(preview(), "generation", "null"), ""},
      {"a preview that can be kept", with(preview(), "can_keep", "true"), kUnverifiedSchedule},
      {"a release without a generation", without(scheduled(), "generation"), kUnverifiedSchedule},
      {"a release with an empty generation", with(scheduled(), "generation", R"("")"), kUnverifiedSchedule},
      {"a release with a numeric generation", with(scheduled(), "generation", "7"), kUnverifiedSchedule},
      {"a release that cannot be kept", with(scheduled(), "can_keep", "false"), ""},
      {"an answer that is a list", json::array(), kUnverifiedSchedule},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcomeOf([&] { (void)NumberReleaseSchedule::fromJson(c.body, target()); }), c.outcome)
        << c.name;
  }
  // Both forms must survive writing and reading back. For the preview this means that toJson() may
  // not write a generation text, since fromJson() would then refuse its own output.
  for (const json& body : {preview(), scheduled()}) {
    const NumberReleaseSchedule schedule = NumberReleaseSchedule::fromJson(body, target());
    EXPECT_EQ(NumberReleaseSchedule::fromJson(schedule.toJson(), target()), schedule);
  }
}

// Uses the same bodies as the strict reader above, but a failure here yields an empty optional, so
// one bad schedule does not cost the caller the rest of the profile.
TEST(NumberReleaseSchedule, aProfileNumberWithoutAValidScheduleHasNone) {
  struct Case {
    const char* name;
    // All three inputs are raw JSON instead of strings, which lets a row pass a number or null
    // where text is expected.
    json value;
    json phone;
    json purchaseId;
    bool read;
  };
  // The schedule itself is valid in the rows that spoil the number or the purchase id. This shows
  // that the profile's own values are checked too, and that a sound schedule is dropped when it
  // belongs to "pur_2".
  const std::vector<Case> cases{
      {"a valid schedule", scheduled(), "+4930123456", "pur_1", true},
      {"no schedule", nullptr, "+4930123456", "pur_1", false},
      {"a schedule that is a list", json::array(), "+4930123456", "pur_1", false},
      {"a number that is not E.164", scheduled(), "030123456", "pur_1", false},
      {"a number that is no text", scheduled(), 4930123456, "pur_1", false},
      {"a purchase id that is no text", scheduled(), "+4930123456", nullptr, false},
      {"a schedule of another purchase", scheduled(), "+4930123456", "pur_2", false},
      {"a broken schedule", without(scheduled(), "release_at"), "+4930123456", "pur_1", false},
  };
  for (const Case& c : cases) {
    // There is no outcomeOf around this call: an exception would fail the test, so the rows also
    // prove that nothing is thrown.
    EXPECT_EQ(NumberReleaseSchedule::forProfile(c.value, c.phone, c.purchaseId).has_value(), c.read)
        << c.name;
  }
}

TEST(NumberRelease, takesAReleaseOfThePurchaseInAKnownPhase) {
  // The third group of the release id starts with 7, the UUID version digit. The version-4 row
  // below changes just that digit to 4 and is refused.
  const json release =
      parseJson(R"({"purchase_id": "pur_1", "release_id": "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b",
      "status": "dispatched"})");
  const NumberRelease read = NumberRelease::fromJson(release, target());
  EXPECT_EQ(read.status(), NumberReleasePhase::dispatched);
  EXPECT_EQ(read.releaseId(), "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b");
  // The round trip needs toJson() to write the service's word for the phase, because the text that
  // toString() gives is refused as a status.
  EXPECT_EQ(NumberRelease::fromJson(read.toJson(), target()), read);

  struct Case {
    const char* name;
    json body;
    std::string outcome;
  };
  constexpr const char* kUnverified = "Unverified number release response";
  // Matching of the phase is exact: "Draining" fails on its capital letter, and
  // "NumberReleasePhase.draining" fails although toString() produces it. The release id is
  // likewise taken in lower case and refused in upper case.
  const std::vector<Case> cases{
      {"every phase", with(release, "status", R"("completed")"), ""},
      {"another purchase", with(release, "purchase_id", R"("pur_2")"), kUnverified},
      {"a release id in upper case", with(release, "release_id", R"("0190A0B2-7C3D-7E4F-8A5B-6C7D8E9F0A1B")"),
       kUnverified},
      {"a version-4 release id", with(release, "release_id", R"("0190a0b2-7c3d-4e4f-8a5b-6c7d8e9f0a1b")"),
       kUnverified},
      {"a phase in another case", with(release, "status", R"("Draining")"), kUnverified},
      {"the text form of a phase", with(release, "status", R"("NumberReleasePhase.draining")"), kUnverified},
      {"no phase", without(release, "status"), kUnverified},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcomeOf([&] { (void)NumberRelease::fromJson(c.body, target()); }), c.outcome) << c.name;
  }
  EXPECT_EQ(toString(NumberReleasePhase::draining), "NumberReleasePhase.draining");
  EXPECT_EQ(toString(NumberReleasePhase::completed), "NumberReleasePhase.completed");
}

TEST(RentalRetention, readsWhatItUnderstandsAndNeverFails) {
  struct Case {
    const char* name;
    std::string json;
    // An empty state means that parse() returns nothing for the row. The two fields after it have
    // defaults, so such rows can stop here.
    std::optional<RentalRetentionState> state;
    bool canRestore = false;
    std::optional<std::string> generation = std::nullopt;
  };
  // A true can_restore from the service is not enough. The flag must be a real boolean, the
  // generation must be present and not empty, and the state must allow it: with "g7" and true,
  // restoring gives true, while releasing and awaiting_activation give false. An empty generation
  // reads as none. The waiting state is accepted as awaiting_activation and as awaitingActivation,
  // but "Reserved" with a capital is unknown.
  const std::vector<Case> cases{
      {"restorable", R"({"state": "restoring", "generation": "g7", "can_restore": true})",
       RentalRetentionState::restoring, true, "g7"},
      {"being released", R"({"state": "releasing", "generation": "g7", "can_restore": true})",
       RentalRetentionState::releasing, false, "g7"},
      {"waiting for activation",
       R"({"state": "awaiting_activation", "generation": "g7", "can_restore": true})",
       RentalRetentionState::awaitingActivation, false, "g7"},
      {"the member name of a state", R"({"state": "awaitingActivation"})",
       RentalRetentionState::awaitingActivation},
      {"reserved without a generation", R"({"state": "reserved", "can_restore": true})",
       RentalRetentionState::reserved, false},
      {"an empty generation", R"({"state": "scheduled", "generation": "", "can_restore": true})",
       RentalRetentionState::scheduled, false},
      {"a restore flag as text", R"({"state": "scheduled", "generation": "g1", "can_restore": "true"})",
       RentalRetentionState::scheduled, false, "g1"},
      {"an unknown state", R"({"state": "archived", "generation": "g1"})", std::nullopt},
      {"a state in another case", R"({"state": "Reserved"})", std::nullopt},
      {"no state", R"({"generation": "g1"})", std::nullopt},
      {"no object", R"(["reserved"])", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<RentalRetention> read = RentalRetention::parse(parseJson(c.json));
    // Must be an assertion that stops the test, because the lines after it dereference both
    // optionals. Once the two agree, the check on read alone covers the rows without a state.
    ASSERT_EQ(read.has_value(), c.state.has_value()) << c.name;
    if (!read) continue;
    EXPECT_EQ(read->state(), *c.state) << c.name;
    EXPECT_EQ(read->canRestore(), c.canRestore) << c.name;
    EXPECT_EQ(read->generation(), c.generation) << c.name;
    // The restore flag read back must equal the one worked out the first time, also where it
    // differs from the flag in the row's JSON.
    EXPECT_EQ(RentalRetention::parse(read->toJson()), read) << c.name;
  }

  // A bad time costs its own field and no more: restore_by lacks a zone and activates_at is a
  // number, so both come out empty while the state and coverage_ends_at are still read.
  const std::optional<RentalRetention> times = RentalRetention::parse(parseJson(
      R"({"state": "reserved", "coverage_ends_at": "2025-04-01T00:00:00Z", "restore_by": "2025-04-02T00:00:00",
          "activates_at": 5})"));
  ASSERT_TRUE(times.has_value());
  EXPECT_EQ(times->coverageEndsAt(), utils::UtcInstant(sys_days(2025y / 4 / 1)));
  EXPECT_EQ(times->restoreBy(), std::nullopt);
  EXPECT_EQ(times->activatesAt(), std::nullopt);
  EXPECT_EQ(toString(RentalRetentionState::awaitingActivation), "RentalRetentionState.awaitingActivation");
}

TEST(NumberPurchaseIds, checkKeyAndLocateAPurchase) {
  EXPECT_TRUE(validNumberPurchaseId("pur_1-A"));
  EXPECT_TRUE(validNumberPurchaseId(std::string(128, 'a')));
  EXPECT_FALSE(validNumberPurchaseId(std::string(129, 'a')));
  EXPECT_FALSE(validNumberPurchaseId(""));
  EXPECT_FALSE(validNumberPurchaseId("pur 1"));
  // Values that are not text give false instead of an exception, so a raw JSON field can be tested
  // without looking at its type first.
  EXPECT_FALSE(validNumberPurchaseId(7));
  EXPECT_FALSE(validNumberPurchaseId(nullptr));

  // The version-5 UUID of "velmora:did-restore:pur_1:g7" in the URL namespace, as every RFC 4122 library
  // derives it.
  EXPECT_EQ(numberRestoreKey("pur_1", "g7"), "c5a636c8-eeb8-5bc1-a3e0-7c1f6606b5f5");
  // The key is derived from its inputs and not drawn at random, so repeating a restore of the same
  // generation gives the same key, and a new generation gives a different one.
  EXPECT_EQ(numberRestoreKey("pur_1", "g7"), numberRestoreKey("pur_1", "g7"));
  EXPECT_NE(numberRestoreKey("pur_1", "g8"), numberRestoreKey("pur_1", "g7"));

  EXPECT_EQ(numberPurchaseLocation("pur_1"), "/profile?tab=2&purchase_id=pur_1");
  // Without the encoding, "a&b=c" would read as purchase_id=a followed by a second parameter b=c.
  EXPECT_EQ(numberPurchaseLocation("a&b=c"), "/profile?tab=2&purchase_id=a%26b%3Dc");
}

TEST(NumberRestoreStatus, readsTheServicesWords) {
  struct Case {
    std::string wire;
    std::optional<NumberRestoreStatus> status;
    std::string text;
  };
  // Unlike the retention states above, the member name is not accepted as a wire word here:
  // "slot_required" is read and "slotRequired" is not. Unknown and empty words give no status
  // instead of an exception.
  const std::vector<Case> cases{
      {"restored", NumberRestoreStatus::restored, "NumberRestoreStatus.restored"},
      {"slot_required", NumberRestoreStatus::slotRequired, "NumberRestoreStatus.slotRequired"},
      {"awaiting_activation", NumberRestoreStatus::awaitingActivation,
       "NumberRestoreStatus.awaitingActivation"},
      {"releasing", NumberRestoreStatus::releasing, "NumberRestoreStatus.releasing"},
      {"slotRequired", std::nullopt, ""},
      {"", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numberRestoreStatusFromWire(c.wire), c.status) << c.wire;
    // Rows without a status have no text to compare, and dereferencing the empty optional would be
    // undefined.
    if (c.status) {
      EXPECT_EQ(toString(*c.status), c.text);
    }
  }
}

}  // namespace
}  // namespace velmora::testing
