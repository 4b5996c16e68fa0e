/*
 * Checks the life of a credit hold's snapshot: a target says which hold is asked for, fromJson
 * reads a body against that target, and accept decides whether a later snapshot may replace the
 * current one. Reading refuses in two stages, first for shape and identity, then for amounts and
 * state that do not fit together, and each stage has its own message. Most bodies are made by
 * laying small changes over a valid active or settled call, so a row shows just what differs. The
 * wallet snapshot is tested last.
 */
#include "clientcore/core/models/billing/billing_reservation_status.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/billing/billing_wallet.h"
#include "tests/clientcore/core/models/contract_test_support.h"

namespace velmora {
namespace {

using nlohmann::json;

// A version 7 UUID in lower case: the third group starts with 7 and the fourth with 9, one of the
// digits the standard variant allows. The JSON bodies below spell the same id out, so they have to
// change together with it.
constexpr const char* kId = "0190a3c4-5b6d-7e8f-9a0b-1c2d3e4f5a6b";
// Expected when a snapshot has a missing or wrongly typed member, or belongs to another hold than
// the target.
constexpr const char* kUnverified = "Unverified billing status";
// Expected when the members are well formed and match the target, but the amounts, flags, deadline
// and state contradict one another.
constexpr const char* kInconsistent = "Inconsistent billing accounting";
constexpr const char* kTargetUnavailable = "Original billing authorization unavailable";
// 2^53 - 1, the end of the range in which a double holds every integer exactly. It is the upper
// bound for credits and revisions in these tests.
constexpr std::int64_t kMaxSafe = 9007199254740991;

using testing::formatErrorOf;

json parse(const std::string& text) { return testing::parseJson(text); }
// The rows give a member the value "<absent>" when it is to be missing from the body. That differs
// from null, which the reader refuses even for optional members.
json with(json base, const json& changes) { return testing::withChanges(std::move(base), changes); }
// Gives the message of the format error raised by the call, or an empty string when it succeeds,
// so tables can use "" for "accepted". Bodies that are no JSON object raise JsonTypeError and are
// tested with EXPECT_THROW instead.
template <typename Read>
std::string outcome(Read read) {
  return formatErrorOf(read);
}

// Built once on first use and shared by reference. Its session, its service and its 100 credits
// have to agree with activeCall, or every row based on that body would fail before reaching its
// own point.
const BillingReservationTarget& callTarget() {
  static const BillingReservationTarget target(kId, "call_1", 100, "pstn_outbound");
  return target;
}

// An active call: 100 authorised, 40 charged, 60 still held.
json activeCall() {
  // The optional members (initial authorisation, ceiling, pay-as-used charge, analysis charge and
  // stop reason) are left out, so a row that needs one adds it.
  return parse(R"({"reservation_id":"0190a3c4-5b6d-7e8f-9a0b-1c2d3e4f5a6b","session_id":"call_1",
      "service":"pstn_outbound","state":"active","wallet_revision":7,"authorized_credits":100,"reserved_credits":60,
      "credits_charged":40,"released_credits":0,"customer_charge_final":false,"termination_confirmed":false,
      "price_version":"pv-2025-01","deadline":"2025-01-01T10:05:00Z"})");
}

// The same call settled: 55 charged, 45 released.
json settledCall() {
  // The deadline and price version carry over from the active call. The sum still holds, 55 + 45 =
  // 100, with nothing held, and the revision moves from 7 to 9.
  return with(activeCall(), parse(R"({"state":"settled","wallet_revision":9,"reserved_credits":0,
      "credits_charged":55,"released_credits":45,"customer_charge_final":true,"termination_confirmed":true})"));
}

TEST(BillingReservationTarget, validatesItsParts) {
  struct Case {
    const char* name;
    std::string id;
    std::string session;
    std::int64_t credits;
    std::optional<std::string> service;
    bool valid;
  };
  // Identity texts count characters: an emoji is one, though it takes two UTF-16 code units.
  const std::string emoji = "\xf0\x9f\x98\x80";
  std::string session512;
  // 512 emoji are 2048 bytes and 1024 UTF-16 units, so a limit of 512 counted in either of those
  // would wrongly refuse this text.
  for (int i = 0; i < 512; ++i) session512 += emoji;
  // A hold of zero credits is valid for the services sms, ai_text and audio_upload, but not for a
  // call or when no service is given. The id must be lower case, of version 7 and of the standard
  // variant: a fourth group starting with c falls outside it. The byte 0xff cannot occur in UTF-8.
  // An absent service is fine, an empty one is not.
  for (const Case& c : std::vector<Case>{
           {"a call", kId, "call_1", 1, "pstn_outbound", true},
           {"no service", kId, "job_e1", 100, std::nullopt, true},
           {"the largest hold", kId, "call_1", kMaxSafe, std::nullopt, true},
           {"a zero SMS hold", kId, "sms_1", 0, "sms", true},
           {"a zero AI text hold", kId, "t", 0, "ai_text", true},
           {"a zero upload hold", kId, "u", 0, "audio_upload", true},
           {"512 characters of session", kId, session512, 1, std::nullopt, true},
           {"a zero call hold", kId, "call_1", 0, "pstn_outbound", false},
           {"a zero hold without service", kId, "call_1", 0, std::nullopt, false},
           {"a negative hold", kId, "sms_1", -1, "sms", false},
           {"past 2^53 - 1", kId, "call_1", kMaxSafe + 1, std::nullopt, false},
           {"an upper-case id", "0190A3C4-5B6D-7E8F-9A0B-1C2D3E4F5A6B", "call_1", 1, std::nullopt, false},
           {"a version-4 id", "0190a3c4-5b6d-4e8f-9a0b-1c2d3e4f5a6b", "call_1", 1, std::nullopt, false},
           {"an id of another variant", "0190a3c4-5b6d-7e8f-ca0b-1c2d3e4f5a6b", "call_1", 1, std::nullopt,
            false},
           {"an empty id", "", "call_1", 1, std::nullopt, false},
           {"an empty session", kId, "", 1, std::nullopt, false},
           {"513 characters of session", kId, session512 + "x", 1, std::nullopt, false},
           {"a session that is no UTF-8", kId, "\xff", 1, std::nullopt, false},
           {"an empty service", kId, "call_1", 1, "", false},
       }) {
    // The object is thrown away at once, because the constructor itself does the checking.
    const std::string result =
        outcome([&] { BillingReservationTarget(c.id, c.session, c.credits, c.service); });
    // One message covers every bad part, so the row's name is what tells the failures apart.
    EXPECT_EQ(result, c.valid ? "" : kTargetUnavailable) << c.name;
  }
  EXPECT_EQ(callTarget().path(), std::string("/me/billing/reservations/") + kId);
}

TEST(BillingReservationStatus, readsAVerifiedSnapshot) {
  const BillingReservationStatus active = BillingReservationStatus::fromJson(activeCall(), callTarget());
  EXPECT_EQ(active.target(), callTarget());
  EXPECT_EQ(active.sessionId(), "call_1");
  EXPECT_EQ(active.service(), "pstn_outbound");
  EXPECT_EQ(active.state(), BillingReservationState::active);
  EXPECT_EQ(active.walletRevision(), 7);
  EXPECT_EQ(active.authorizedCredits(), 100);
  // The body has no initial authorisation, yet the accessor still answers with 100, equal to the
  // amount authorised.
  EXPECT_EQ(active.initialAuthorizedCredits(), 100);
  EXPECT_EQ(active.holdCeilingCredits(), std::nullopt);
  EXPECT_EQ(active.reservedCredits(), 60);
  EXPECT_EQ(active.creditsCharged(), 40);
  // Analysis and pay-as-used charges that are missing from the body read as 0, not as nothing.
  EXPECT_EQ(active.analysisCharged(), 0);
  EXPECT_EQ(active.payAsUsedCharged(), 0);
  EXPECT_EQ(active.releasedCredits(), 0);
  EXPECT_EQ(active.callCharge(), 40);
  EXPECT_FALSE(active.customerChargeFinal());
  EXPECT_FALSE(active.terminationConfirmed());
  EXPECT_EQ(active.priceVersion(), "pv-2025-01");
  EXPECT_EQ(active.deadline(), utils::parseUtcInstant("2025-01-01T10:05:00Z"));
  EXPECT_EQ(active.stopReason(), std::nullopt);

  // The hold has grown from 100 to 150 under a ceiling of 300. Of the 80 credits charged, 15 were
  // charged as used and do not draw on the hold, which leaves 65 for the call, and 65 + 85 still
  // held = 150.
  const json grown = with(activeCall(), parse(R"({"initial_authorized_credits":100,"hold_ceiling_credits":300,
      "authorized_credits":150,"reserved_credits":85,"pay_as_used_charged":15,"credits_charged":80,
      "stop_reason":"user_hangup","deadline":"2025-01-01T11:05:00+01:00"})"));
  const BillingReservationStatus withCeiling = BillingReservationStatus::fromJson(grown, callTarget());
  EXPECT_EQ(withCeiling.holdCeilingCredits(), 300);
  EXPECT_EQ(withCeiling.initialAuthorizedCredits(), 100);
  // The total charge less the pay-as-used part: 80 - 15 = 65.
  EXPECT_EQ(withCeiling.callCharge(), 65);
  EXPECT_EQ(withCeiling.stopReason(), "user_hangup");
  // 11:05 at +01:00 is the same moment as 10:05 UTC, so deadlines compare as instants and not as
  // text.
  EXPECT_EQ(withCeiling.deadline(), active.deadline());
}

TEST(BillingReservationStatus, refusesSnapshotsOfAnotherHoldOrShape) {
  struct Case {
    const char* name;
    const char* changes;
    const char* message;
  };
  // A target without a service, for the checks after the table.
  const BillingReservationTarget anyService(kId, "call_1", 100);
  // Integers must be written as integers: 7.0 and 7e0 are refused although they equal 7. Revisions
  // start at 1 and end at 2^53 - 1. The ceiling and the initial authorisation come together or not
  // at all. An optional member may be missing, but if it is present it must be valid, so null is
  // refused. A deadline needs a zone. Zero authorised for a call already fails here, not in the
  // later accounting.
  for (const Case& c : std::vector<Case>{
           {"the active call itself", "{}", ""},
           {"another reservation", R"({"reservation_id":"0190a3c4-5b6d-7e8f-9a0b-1c2d3e4f5a6c"})",
            kUnverified},
           {"the reservation in upper case", R"({"reservation_id":"0190A3C4-5B6D-7E8F-9A0B-1C2D3E4F5A6B"})",
            kUnverified},
           {"no reservation", R"({"reservation_id":"<absent>"})", kUnverified},
           {"no session", R"({"session_id":"<absent>"})", kUnverified},
           {"a session that is a number", R"({"session_id":1})", kUnverified},
           {"an empty session", R"({"session_id":""})", kUnverified},
           {"another session", R"({"session_id":"call_2"})", kUnverified},
           {"no service", R"({"service":"<absent>"})", kUnverified},
           {"another service", R"({"service":"in_app_call"})", kUnverified},
           {"a null service", R"({"service":null})", kUnverified},
           {"an unknown state", R"({"state":"done"})", kUnverified},
           {"a state in capitals", R"({"state":"ACTIVE"})", kUnverified},
           {"no state", R"({"state":"<absent>"})", kUnverified},
           {"wallet revision 0", R"({"wallet_revision":0})", kUnverified},
           {"wallet revision 7.0", R"({"wallet_revision":7.0})", kUnverified},
           {"wallet revision 7e0", R"({"wallet_revision":7e0})", kUnverified},
           {"wallet revision as text", R"({"wallet_revision":"7"})", kUnverified},
           {"wallet revision true", R"({"wallet_revision":true})", kUnverified},
           {"wallet revision past 2^53 - 1", R"({"wallet_revision":9007199254740992})", kUnverified},
           {"wallet revision 2^53 - 1", R"({"wallet_revision":9007199254740991})", ""},
           {"no wallet revision", R"({"wallet_revision":"<absent>"})", kUnverified},
           {"zero authorised for a call", R"({"authorized_credits":0})", kUnverified},
           {"authorised 100.0", R"({"authorized_credits":100.0})", kUnverified},
           {"a ceiling of null", R"({"hold_ceiling_credits":null,"initial_authorized_credits":100})",
            kUnverified},
           {"an initial authorisation without ceiling", R"({"initial_authorized_credits":100})", kUnverified},
           {"a ceiling without initial authorisation", R"({"hold_ceiling_credits":200})", kUnverified},
           {"a ceiling of 0", R"({"hold_ceiling_credits":0,"initial_authorized_credits":100})", kUnverified},
           {"reserved -1", R"({"reserved_credits":-1})", kUnverified},
           {"charged 40.5", R"({"credits_charged":40.5})", kUnverified},
           {"no released credits", R"({"released_credits":"<absent>"})", kUnverified},
           {"analysis charge null", R"({"analysis_charged":null})", kUnverified},
           {"pay-as-used charge as text", R"({"pay_as_used_charged":"0"})", kUnverified},
           {"a final flag as text", R"({"customer_charge_final":"false"})", kUnverified},
           {"a termination flag of 0", R"({"termination_confirmed":0})", kUnverified},
           {"no price version", R"({"price_version":"<absent>"})", kUnverified},
           {"an empty price version", R"({"price_version":""})", kUnverified},
           {"a stop reason", R"({"stop_reason":"user_hangup"})", ""},
           {"a null stop reason", R"({"stop_reason":null})", kUnverified},
           {"an empty stop reason", R"({"stop_reason":""})", kUnverified},
           {"a deadline with an offset", R"({"deadline":"2025-01-01T12:05:00.5+02:00"})", ""},
           {"a deadline without zone", R"({"deadline":"2025-01-01T10:00:00"})", kUnverified},
           {"a null deadline", R"({"deadline":null})", kUnverified},
           {"a deadline that is no date", R"({"deadline":"soon"})", kUnverified},
           {"a deadline that is a number", R"({"deadline":1735725600})", kUnverified},
       }) {
    const json body = with(activeCall(), parse(c.changes));
    EXPECT_EQ(outcome([&] { BillingReservationStatus::fromJson(body, callTarget()); }), c.message) << c.name;
  }
  // Without a service in the target any service is taken, but the member is still required.
  EXPECT_EQ(
      outcome([&] {
        // The same service that is refused for callTarget in the table above.
        BillingReservationStatus::fromJson(with(activeCall(), {{"service", "in_app_call"}}), anyService);
      }),
      "");
  EXPECT_EQ(outcome([&] {
              BillingReservationStatus::fromJson(with(activeCall(), {{"service", "<absent>"}}), anyService);
            }),
            kUnverified);
  // Identity texts are bounded in characters, not in UTF-16 code units or bytes.
  std::string emoji512;
  for (int i = 0; i < 512; ++i) emoji512 += "\xf0\x9f\x98\x80";
  EXPECT_EQ(
      outcome([&] {
        // Exactly 512 characters pass, which shows that the limit is inclusive.
        BillingReservationStatus::fromJson(with(activeCall(), {{"price_version", emoji512}}), callTarget());
      }),
      "");
  EXPECT_EQ(outcome([&] {
              // One character more, 513, is refused, here on the stop reason to show that it has
              // the same bound.
              BillingReservationStatus::fromJson(with(activeCall(), {{"stop_reason", emoji512 + "x"}}),
                                                 callTarget());
            }),
            kUnverified);
  // A body that is no object is an error of another type than a bad member, so callers can tell
  // the two apart.
  EXPECT_THROW(BillingReservationStatus::fromJson(json::array(), callTarget()), JsonTypeError);
  EXPECT_THROW(BillingReservationStatus::fromJson(json("active"), callTarget()), JsonTypeError);
}

// The central sum is call charge + reserved + released = authorised, where the call charge is the
// total charged less the analysis and pay-as-used parts. The states then add their own demands on
// the flags, the deadline and the amounts.
TEST(BillingReservationStatus, refusesAccountsThatDoNotAddUp) {
  struct Case {
    const char* name;
    json base;
    const char* changes;
    const char* message;
  };
  // This hold of zero credits needs its own target, since session, service and amount all differ
  // from the call's.
  const BillingReservationTarget smsTarget(kId, "sms_1", 0, "sms");
  const json smsReserved =
      parse(R"({"reservation_id":"0190a3c4-5b6d-7e8f-9a0b-1c2d3e4f5a6b","session_id":"sms_1",
      "service":"sms","state":"reserved","wallet_revision":3,"authorized_credits":0,"reserved_credits":0,
      "credits_charged":0,"released_credits":0,"customer_charge_final":false,"termination_confirmed":false,
      "price_version":"pv"})");
  // Several rows keep the sum intact so that another rule has to refuse them. A call charge of 10
  // - 20 = -10 with 110 reserved still gives 100, but is negative. Releasing 10 with 40 charged
  // and 50 held also gives 100, but the charge is not final. Settled needs a final charge, nothing
  // held, confirmed termination and a deadline. Cancelled needs a zero call charge and may lack
  // the deadline. Reserved allows no charge, confirmed termination or deadline. Settling needs
  // confirmed termination.
  const std::vector<Case> cases{
      {"a zero SMS hold", smsReserved, "{}", ""},
      {"a zero SMS hold with a ceiling", smsReserved,
       R"({"initial_authorized_credits":0,"hold_ceiling_credits":5})", kUnverified},
      {"another initial authorisation", activeCall(),
       R"({"initial_authorized_credits":90,"hold_ceiling_credits":200})", kInconsistent},
      {"a grown hold under its ceiling", activeCall(),
       R"({"initial_authorized_credits":100,"hold_ceiling_credits":200,"authorized_credits":150,"reserved_credits":110})",
       ""},
      {"a hold at its ceiling", activeCall(),
       R"({"initial_authorized_credits":100,"hold_ceiling_credits":150,"authorized_credits":150,"reserved_credits":110})",
       ""},
      {"a hold above its ceiling", activeCall(),
       R"({"initial_authorized_credits":100,"hold_ceiling_credits":140,"authorized_credits":150,"reserved_credits":110})",
       kInconsistent},
      {"an initial authorisation at the ceiling", activeCall(),
       R"({"initial_authorized_credits":100,"hold_ceiling_credits":100})", kInconsistent},
      {"authorised below the initial authorisation", activeCall(),
       R"({"initial_authorized_credits":100,"hold_ceiling_credits":200,"authorized_credits":90,"reserved_credits":50})",
       kInconsistent},
      {"a negative call charge", activeCall(),
       R"({"credits_charged":10,"pay_as_used_charged":20,"reserved_credits":110})", kInconsistent},
      {"an analysis charge while active", activeCall(), R"({"credits_charged":41,"analysis_charged":1})",
       kInconsistent},
      {"a call charge above the authorisation", activeCall(),
       R"({"credits_charged":101,"reserved_credits":0})", kInconsistent},
      {"more reserved than is left", activeCall(), R"({"reserved_credits":61})", kInconsistent},
      {"credits unaccounted for", activeCall(), R"({"reserved_credits":50})", kInconsistent},
      {"released while the charge is open", activeCall(), R"({"reserved_credits":50,"released_credits":10})",
       kInconsistent},
      {"a final charge while active", activeCall(),
       R"({"customer_charge_final":true,"reserved_credits":0,"released_credits":60})", kInconsistent},
      {"settled", settledCall(), "{}", ""},
      {"settled with an analysis charge", settledCall(), R"({"credits_charged":60,"analysis_charged":5})",
       ""},
      {"settled with a charge still open", settledCall(),
       R"({"customer_charge_final":false,"reserved_credits":45,"released_credits":0})", kInconsistent},
      {"settled with credits still held", settledCall(), R"({"reserved_credits":5,"released_credits":40})",
       kInconsistent},
      {"settled without confirmed termination", settledCall(), R"({"termination_confirmed":false})",
       kInconsistent},
      {"settled without deadline", settledCall(), R"({"deadline":"<absent>"})", kInconsistent},
      {"cancelled", settledCall(),
       R"({"state":"cancelled","credits_charged":0,"released_credits":100,"termination_confirmed":false})",
       ""},
      {"cancelled without deadline", settledCall(),
       R"({"state":"cancelled","credits_charged":0,"released_credits":100,"deadline":"<absent>"})", ""},
      {"cancelled with a charge", settledCall(), R"({"state":"cancelled"})", kInconsistent},
      {"reserved", activeCall(),
       R"({"state":"reserved","credits_charged":0,"reserved_credits":100,"deadline":"<absent>"})", ""},
      {"reserved with a charge", activeCall(), R"({"state":"reserved","deadline":"<absent>"})",
       kInconsistent},
      {"reserved with confirmed termination", activeCall(),
       R"({"state":"reserved","credits_charged":0,"reserved_credits":100,"deadline":"<absent>",
           "termination_confirmed":true})",
       kInconsistent},
      {"reserved with a deadline", activeCall(),
       R"({"state":"reserved","credits_charged":0,"reserved_credits":100})", kInconsistent},
      {"active without deadline", activeCall(), R"({"deadline":"<absent>"})", kInconsistent},
      {"starting", activeCall(), R"({"state":"starting"})", ""},
      {"stopping", activeCall(), R"({"state":"stopping"})", ""},
      {"needing reconciliation", activeCall(), R"({"state":"reconciliation_required"})", ""},
      {"reconciliation without deadline", activeCall(),
       R"({"state":"reconciliation_required","deadline":"<absent>"})", kInconsistent},
      {"settling", activeCall(), R"({"state":"settling","termination_confirmed":true})", ""},
      {"settling without confirmed termination", activeCall(), R"({"state":"settling"})", kInconsistent},
  };
  for (const Case& c : cases) {
    const json body = with(c.base, parse(c.changes));
    // The target is picked by comparing the row's base body with the SMS one by value. A row with
    // a new base is read against callTarget unless this choice is extended, and would then be
    // refused for identity before its amounts were looked at.
    const BillingReservationTarget& target = c.base == smsReserved ? smsTarget : callTarget();
    EXPECT_EQ(outcome([&] { BillingReservationStatus::fromJson(body, target); }), c.message) << c.name;
  }
}

TEST(BillingReservationStatus, writesWhatItReads) {
  // The third body adds what the first two lack: a ceiling, a pay-as-used charge, a stop reason,
  // and a deadline with an offset and microseconds. Dropping one of these or rounding the deadline
  // would break the comparison.
  for (const json& body :
       {activeCall(), settledCall(),
        with(activeCall(), parse(R"({"initial_authorized_credits":100,"hold_ceiling_credits":300,
            "authorized_credits":150,"reserved_credits":85,"pay_as_used_charged":15,"credits_charged":80,
            "stop_reason":"user_hangup","deadline":"2025-01-01T11:05:00.123456+01:00"})"))}) {
    const BillingReservationStatus read = BillingReservationStatus::fromJson(body, callTarget());
    // The snapshots are compared, not the JSON, so the written form may differ from the body as
    // long as it reads back to equal values.
    EXPECT_EQ(BillingReservationStatus::fromJson(read.toJson(), callTarget()), read) << body.dump();
  }
}

// Identity is compared first: a changed price version is an error even at revision 1, where an
// older snapshot would otherwise be ignored. After that the revision decides. An older one keeps
// the current snapshot, the same one must be identical, and a newer one may replace it if nothing
// has moved backwards.
TEST(BillingReservationStatus, acceptKeepsTheAccountingMovingForward) {
  struct Case {
    const char* name;
    json current;
    const char* next;     // changes over `current`
    const char* outcome;  // "current", "next" or the message
  };
  // A hold that grew to 150 of its ceiling of 300.
  const json grown = with(activeCall(), parse(R"({"initial_authorized_credits":100,"hold_ceiling_credits":300,
      "authorized_credits":150,"reserved_credits":110})"));
  // A call that has not been charged yet.
  const json starting =
      with(activeCall(), parse(R"({"state":"starting","credits_charged":0,"reserved_credits":100})"));
  // At a newer revision, charges and authorisation may not fall, a final charge or a confirmed
  // termination may not be withdrawn, and a deadline may move earlier but not later or vanish. The
  // hold may grow along with the authorisation: 150 to 200 authorised with 110 to 160 reserved
  // passes. Once settled the split is fixed too: 60 charged with 5 for analysis leaves the call
  // charge at 55, yet is refused. For the identical snapshot "current" and "next" are equal, so
  // either word would match.
  const std::vector<Case> cases{
      {"an older revision is ignored", activeCall(),
       R"({"wallet_revision":6,"credits_charged":30,"reserved_credits":70})", "current"},
      {"an older revision that regressed is ignored too", activeCall(),
       R"({"wallet_revision":1,"credits_charged":0,"reserved_credits":100})", "current"},
      {"the same snapshot again", activeCall(), "{}", "next"},
      {"a newer revision with more charged", activeCall(),
       R"({"wallet_revision":8,"credits_charged":50,"reserved_credits":50})", "next"},
      {"a newer revision, settled", activeCall(),
       R"({"wallet_revision":9,"state":"settled","reserved_credits":0,
           "credits_charged":55,"released_credits":45,"customer_charge_final":true,"termination_confirmed":true})",
       "next"},
      {"the same revision with one more credit charged", activeCall(),
       R"({"credits_charged":41,"reserved_credits":59})", "Conflicting billing snapshot"},
      {"the same revision in another state", activeCall(), R"({"state":"stopping"})",
       "Conflicting billing snapshot"},
      {"the same revision with another deadline", activeCall(), R"({"deadline":"2025-01-01T10:04:00Z"})",
       "Conflicting billing snapshot"},
      {"the same revision with a stop reason", activeCall(), R"({"stop_reason":"user_hangup"})",
       "Conflicting billing snapshot"},
      {"a newer revision with fewer credits charged", activeCall(),
       R"({"wallet_revision":8,"credits_charged":30,"reserved_credits":70})", "Billing status regressed"},
      {"a settled snapshot that charged less", activeCall(), R"({"wallet_revision":9,"state":"settled",
           "reserved_credits":0,"credits_charged":30,"released_credits":70,"customer_charge_final":true,
           "termination_confirmed":true})",
       "Billing status regressed"},
      {"a final charge opened again", settledCall(),
       R"({"wallet_revision":10,"state":"active","credits_charged":100,
           "released_credits":0,"customer_charge_final":false})",
       "Billing status regressed"},
      {"a newer revision with more authorised", grown, R"({"wallet_revision":8,"authorized_credits":200,
           "reserved_credits":160})",
       "next"},
      {"a newer revision with less authorised", grown, R"({"wallet_revision":8,"authorized_credits":120,
           "reserved_credits":80})",
       "Billing status regressed"},
      {"a newer revision with less charged as used",
       with(activeCall(), {{"pay_as_used_charged", 10}, {"credits_charged", 50}}),
       R"({"wallet_revision":8,"pay_as_used_charged":5,"credits_charged":45})", "Billing status regressed"},
      {"a newer revision whose hold grew more than its authorisation", activeCall(),
       R"({"wallet_revision":8,"reserved_credits":61,"credits_charged":39})", "Billing status regressed"},
      {"a newer revision with a later deadline", activeCall(),
       R"({"wallet_revision":8,"deadline":"2025-01-01T10:06:00Z"})", "Billing status regressed"},
      {"a newer revision with an earlier deadline", activeCall(),
       R"({"wallet_revision":8,"deadline":"2025-01-01T10:04:00Z"})", "next"},
      {"a newer revision without deadline", starting, R"({"wallet_revision":8,"state":"cancelled",
           "reserved_credits":0,"released_credits":100,"customer_charge_final":true,"deadline":"<absent>"})",
       "Billing status regressed"},
      {"a newer revision, cancelled with its deadline", starting, R"({"wallet_revision":8,"state":"cancelled",
           "reserved_credits":0,"released_credits":100,"customer_charge_final":true})",
       "next"},
      {"a settled charge reopened", settledCall(),
       R"({"wallet_revision":10,"state":"active","reserved_credits":45,
           "released_credits":0,"customer_charge_final":false,"termination_confirmed":true})",
       "Billing status regressed"},
      {"a confirmed termination withdrawn",
       with(activeCall(), {{"state", "settling"}, {"termination_confirmed", true}}),
       R"({"wallet_revision":8,"state":"active","termination_confirmed":false})", "Billing status regressed"},
      {"a settled charge that changes its analysis part", settledCall(),
       R"({"wallet_revision":10,"credits_charged":60,"analysis_charged":5})", "Billing status regressed"},
      {"a settled charge seen again later", settledCall(), R"({"wallet_revision":10})", "next"},
      {"another price version", activeCall(), R"({"wallet_revision":8,"price_version":"pv-2025-02"})",
       "Billing response identity changed"},
      {"another price version at an older revision", activeCall(),
       R"({"wallet_revision":1,"price_version":"x"})", "Billing response identity changed"},
      {"another service", activeCall(), R"({"service":"in_app_call"})", "Billing response identity changed"},
      {"a ceiling that appeared", activeCall(),
       R"({"wallet_revision":8,"initial_authorized_credits":100,"hold_ceiling_credits":300})",
       "Billing response identity changed"},
      {"a ceiling that changed", grown, R"({"wallet_revision":8,"hold_ceiling_credits":400})",
       "Billing response identity changed"},
  };
  const BillingReservationTarget anyService(kId, "call_1", 100);
  for (const Case& c : cases) {
    // The row about another service needs a target that names none, otherwise fromJson would
    // already refuse the changed body and accept would not be reached. The row is found by its
    // name, so renaming it means changing this text too.
    const BillingReservationTarget& target =
        std::string(c.name) == "another service" ? anyService : callTarget();
    const BillingReservationStatus current = BillingReservationStatus::fromJson(c.current, target);
    const json nextBody = with(c.current, parse(c.next));
    // Both snapshots are read outside outcome, so every row's bodies must be valid in themselves.
    // For example, the row with 61 reserved lowers the charge to 39 to keep the sum at 100. An
    // exception here would end the whole test.
    const BillingReservationStatus next = BillingReservationStatus::fromJson(nextBody, target);
    // A copy taken before the call, compared at the end of the loop to show that accept leaves its
    // object unchanged whether it returns or throws.
    const BillingReservationStatus before = current;
    const std::string result = outcome([&] {
      const BillingReservationStatus kept = current.accept(next);
      // The words "current" and "next" stand for the snapshot that accept must return. Any other
      // text in the row is the message of the error it must raise, and then these comparisons are
      // not reached.
      if (std::string(c.outcome) == "current") {
        EXPECT_EQ(kept, current) << c.name;
      } else if (std::string(c.outcome) == "next") {
        EXPECT_EQ(kept, next) << c.name;
      }
    });
    const bool kept = std::string(c.outcome) == "current" || std::string(c.outcome) == "next";
    // When a snapshot is expected back the message must be empty, so an unexpected error in such a
    // row shows up with its text.
    EXPECT_EQ(result, kept ? "" : c.outcome) << c.name;
    EXPECT_EQ(current, before) << c.name;
  }
}

TEST(BillingWallet, readsTheAuthoritativeWallet) {
  struct Case {
    const char* json;
    bool valid;
  };
  // All three members are required integers from 0 to 2^53 - 1, and the revision starts at 1. As
  // with the reservation, 5.0 and 1e0 are refused although they are whole numbers.
  for (const Case& c : std::vector<Case>{
           {R"({"available_credits":5,"reserved_credits":0,"revision":1})", true},
           {R"({"available_credits":0,"reserved_credits":9007199254740991,"revision":9007199254740991})",
            true},
           {R"({"available_credits":5,"reserved_credits":0,"revision":0})", false},
           {R"({"available_credits":5.0,"reserved_credits":0,"revision":1})", false},
           {R"({"available_credits":-1,"reserved_credits":0,"revision":1})", false},
           {R"({"available_credits":5,"reserved_credits":-1,"revision":1})", false},
           {R"({"available_credits":5,"reserved_credits":"0","revision":1})", false},
           {R"({"available_credits":5,"revision":1})", false},
           {R"({"available_credits":5,"reserved_credits":0})", false},
           {R"({"reserved_credits":0,"revision":1})", false},
           {R"({"available_credits":9007199254740992,"reserved_credits":0,"revision":1})", false},
           {R"({"available_credits":5,"reserved_credits":0,"revision":1e0})", false},
           {R"({"available_credits":null,"reserved_credits":0,"revision":1})", false},
       }) {
    const std::string result = outcome([&] { BillingWallet::fromJson(parse(c.json)); });
    // Every bad member gives the same message, so the body is printed to identify the row.
    EXPECT_EQ(result, c.valid ? "" : "Invalid authoritative wallet snapshot") << c.json;
  }
  const BillingWallet wallet =
      BillingWallet::fromJson(parse(R"({"available_credits":5,"reserved_credits":3,"revision":2})"));
  EXPECT_EQ(wallet.availableCredits(), 5);
  EXPECT_EQ(wallet.revision(), 2);
  // The reserved credits are checked on reading but not written back. Since fromJson requires that
  // member, this output cannot be read again as a wallet snapshot.
  EXPECT_EQ(wallet.toJson(), parse(R"({"available_credits":5,"revision":2})"));
  EXPECT_THROW(BillingWallet::fromJson(json::array()), JsonTypeError);
}

}  // namespace
}  // namespace velmora
