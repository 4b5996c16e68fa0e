/*
 * Checks the rules behind the security pages as plain functions and values, with no service,
 * container or main loop. JSON goes through the activity and deletion readers, which tolerate
 * missing and null members but refuse members of a wrong type and name their place. Form input
 * goes through the validators, which take the English texts shared by the tests here. The setup
 * flow is the one object with steps, and its calls have to come in order: next, verified, finish.
 * Most tests run a table of cases and name the failing one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/features/security/state/deletion_status.h"
#include "clientcore/features/security/state/mfa_setup_flow.h"
#include "clientcore/features/security/state/security_activity.h"
#include "clientcore/features/security/state/security_form_rules.h"
#include "engine/json/json_reader.h"

namespace velmora::security {
namespace {

using Clock = std::chrono::system_clock;
using nlohmann::json;

// Built on the first call and kept until the program ends, so the returned reference stays valid
// for every test.
const AppLocalizations& english() {
  static const std::unique_ptr<AppLocalizations> texts =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return *texts;
}

json event(const std::string& kind, const std::string& status, const std::string& at) {
  return {{"event_type", kind}, {"status", status}, {"created_at", at}};
}

// The statuses double as labels: "a" or "sent-1" in the expected list shows which of the events
// was kept.
struct PairCase {
  const char* name;
  std::vector<json> items;
  std::vector<std::string> keptStatuses;
};

// A pair folds when the two kinds differ, the rows are neighbours and the times are close in
// either direction: 10 s apart folds, 60 s does not. The first row is kept unless only the second
// one's alert was not sent. A new event is compared with the row last kept: with a, b, c and d, b
// folds into a, then c is compared with a, 2 s away and of the other kind, and folds too. Compared
// with b, of its own kind, it would have stayed. d is five minutes off and stays.
TEST(SecurityActivity, FoldsBothSidesOfOneAddressChange) {
  const std::vector<PairCase> cases{
      {"sent then skipped 10 s later keeps the skipped one",
       {event("email_address_changed_old", "sent", "2026-03-01T10:00:00Z"),
        event("email_address_changed_new", "skipped_quiet_hours", "2026-03-01T10:00:10Z")},
       {"skipped_quiet_hours"}},
      {"the same pair 60 s apart stays two rows",
       {event("email_address_changed_old", "sent", "2026-03-01T10:00:00Z"),
        event("email_address_changed_new", "skipped", "2026-03-01T10:01:00Z")},
       {"sent", "skipped"}},
      {"two events of the same kind stay",
       {event("email_address_changed_new", "sent", "2026-03-01T10:00:00Z"),
        event("email_address_changed_new", "sent", "2026-03-01T10:00:05Z")},
       {"sent", "sent"}},
      {"both alerts sent keeps the first",
       {event("email_address_changed_new", "sent-1", "2026-03-01T10:00:05Z"),
        event("email_address_changed_old", "sent-2", "2026-03-01T10:00:00Z")},
       {"sent-1"}},
      {"a failed first row stays against a sent second",
       {event("email_address_changed_old", "failed", "2026-03-01T10:00:00Z"),
        event("email_address_changed_new", "sent", "2026-03-01T10:00:01Z")},
       {"failed"}},
      {"another kind between them keeps all three",
       {event("email_address_changed_old", "a", "2026-03-01T10:00:00Z"),
        event("password_changed", "b", "2026-03-01T10:00:01Z"),
        event("email_address_changed_new", "c", "2026-03-01T10:00:02Z")},
       {"a", "b", "c"}},
      {"a third event only meets the row kept before it",
       {event("email_address_changed_old", "a", "2026-03-01T10:00:00Z"),
        event("email_address_changed_new", "b", "2026-03-01T10:00:01Z"),
        event("email_address_changed_new", "c", "2026-03-01T10:00:02Z"),
        event("email_address_changed_new", "d", "2026-03-01T10:05:00Z")},
       {"a", "d"}},
      // Nearly the clock's whole range apart, which its nanoseconds cannot count.
      {"a pair at the clock's two ends stays two rows",
       {event("email_address_changed_old", "a", "2262-04-11T23:47:16.854775Z"),
        event("email_address_changed_new", "b", "1677-09-21T00:12:43.145225Z")},
       {"a", "b"}},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The time passed in replaces dates that cannot be read. The pair at the clock's two ends also
    // shows that those dates are read: replaced by the same time, they would be no distance apart
    // and fold.
    const auto items = securityActivityFromJson(json{{"items", c.items}}, Clock::now());
    std::vector<std::string> statuses;
    for (const auto& item : items) statuses.push_back(item.status);
    EXPECT_EQ(statuses, c.keptStatuses);
  }
}

TEST(SecurityActivity, ReadsTolerantlyAndNamesEveryKind) {
  // Taken once, so that the replaced dates below can be compared for exact equality.
  const Clock::time_point now = Clock::now();
  EXPECT_TRUE(securityActivityFromJson(json::object(), now).empty());
  EXPECT_TRUE(securityActivityFromJson(json{{"items", nullptr}}, now).empty());
  const auto items = securityActivityFromJson(
      json{{"items",
            {1, "text", json{{"event_type", nullptr}}, json{{"created_at", "not a time"}},
             json{{"created_at", "1013-01-01T00:00:00Z"}}, json{{"created_at", "5387-04-01T00:00:00Z"}}}}},
      now);
  // Of the six elements the number and the text are dropped and the four objects stay, even those
  // with hardly any members.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].eventType, "");
  EXPECT_EQ(items[1].createdAt, now);
  EXPECT_EQ(items[2].createdAt, now) << "before what the clock holds";
  EXPECT_EQ(items[3].createdAt, now) << "past what the clock holds";
  // An array at the top gives an empty list here, while the request that uses the same answer
  // format refuses it.
  EXPECT_TRUE(securityActivityFromJson(json::array(), now).empty());
  // A member of another type is refused with its place, not read as its default.
  for (const auto& [wrong, path] :
       {std::pair{json{{"items", "none"}}, "$.items"},
        std::pair{
            json{{"items", json::array({json{{"event_type", "password_changed"}}, json{{"status", 1}}})}},
            "$.items[1].status"},
        std::pair{json{{"items", json::array({json{{"created_at", 1772359200}}})}},
                  "$.items[0].created_at"}}) {
    // Reading without an exception reaches ADD_FAILURE, and an exception of another type leaves
    // the try block and fails the test. The index in the path counts from 0, so the second element
    // is items[1].
    try {
      (void)securityActivityFromJson(wrong, now);
      ADD_FAILURE() << wrong.dump() << " was read";
    } catch (const engine::JsonDecodeError& error) {
      EXPECT_EQ(error.path(), path);
    }
  }

  struct Alert {
    const char* status;
    bool notSent;
  };
  // "skipped" counts with any ending, as in "skipped_rate". "failed" is matched with its case, so
  // "Failed" does not count, and neither does an empty status.
  for (const Alert& a : {Alert{"skipped", true}, Alert{"skipped_rate", true}, Alert{"failed", true},
                         Alert{"sent", false}, Alert{"", false}, Alert{"Failed", false}}) {
    SecurityActivityItem item{.eventType = "x", .status = a.status, .createdAt = now};
    EXPECT_EQ(item.alertNotSent(), a.notSent) << a.status;
  }

  struct Kind {
    const char* eventType;
    const char* title;
    SecurityEventIcon icon;
  };
  // The last kind is unknown and gets the general title and icon, so an event the client has no
  // entry for still shows as a row.
  for (const Kind& k : {
           Kind{"password_changed", "Password changed", SecurityEventIcon::password},
           Kind{"new_device_signin", "Sign-in from a new device", SecurityEventIcon::newDevice},
           Kind{"email_address_changed_old", "Email address changed", SecurityEventIcon::email},
           Kind{"passkey_removed", "Passkey removed", SecurityEventIcon::passkey},
           Kind{"mfa_disabled", "Two-factor authentication turned off", SecurityEventIcon::twoFactor},
           Kind{"mfa_recovery_code_used", "Backup code used", SecurityEventIcon::twoFactor},
           Kind{"api_key_revoked", "API key revoked", SecurityEventIcon::apiKey},
           Kind{"quantum_change", "Security change", SecurityEventIcon::other},
       }) {
    EXPECT_EQ(securityEventTitle(english(), k.eventType), k.title);
    EXPECT_EQ(securityEventIcon(k.eventType), k.icon) << k.eventType;
  }
}

TEST(ChangePasswordForm, ShowsEveryErrorAtOnce) {
  struct Case {
    const char* name;
    const char* current;
    const char* next;
    const char* confirmation;
    bool currentError, nextError, confirmationError;
  };
  // The confirmation is only compared with the new password. With both empty they match and there
  // is no error; with "x" against an empty one there is. "short" is confirmed correctly, so only
  // its weakness is reported.
  const std::vector<Case> cases{
      {"all empty", "", "", "", true, true, false},
      {"all empty but the confirmation", "", "", "x", true, true, true},
      {"a weak new password", "old", "short", "short", false, true, false},
      {"a confirmation differing in case", "old", "Abcdef1!", "abcdef1!", false, false, true},
      {"a current password of spaces counts as entered", "   ", "Abcdef1!", "Abcdef1!", false, false, false},
      {"all good", "old", "Str0ng#Pass", "Str0ng#Pass", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChangePasswordErrors errors = validateChangePassword(english(), c.current, c.next, c.confirmation);
    EXPECT_EQ(errors.current.has_value(), c.currentError);
    EXPECT_EQ(errors.next.has_value(), c.nextError);
    EXPECT_EQ(errors.confirmation.has_value(), c.confirmationError);
  }
  // The same input as the second case, which expects all three errors, so the optionals
  // dereferenced below are set.
  const ChangePasswordErrors all = validateChangePassword(english(), "", "", "x");
  EXPECT_EQ(*all.current, "Enter your current password.");
  EXPECT_EQ(*all.next, "Choose a password that meets every requirement.");
  EXPECT_EQ(*all.confirmation, "Passwords don’t match.");
}

TEST(SecurityCodes, ProofAndConfirmationForms) {
  struct Case {
    const char* code;
    bool backup;
    bool valid;
  };
  // An authenticator code is six digits after trimming. A backup code is eight ASCII letters or
  // digits in either case: "ab12-d34" has the right length and fails for its hyphen, and the one
  // starting with "Ä" fails because that letter is not ASCII.
  const std::vector<Case> cases{
      {"123456", false, true},   {" 123456 ", false, true}, {"12345", false, false},
      {"1234567", false, false}, {"12345a", false, false},  {"ab12CD34", true, true},
      {"ab12cd3", true, false},  {"ab12-d34", true, false}, {"ab12 d34", true, false},
      {"ÄB12CD34", true, false}, {"123456", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isProofCodeValid(c.code, c.backup), c.valid) << c.code << (c.backup ? " backup" : " totp");
  }
  // An empty password blocks the form but a single space does not: passwords are never trimmed,
  // since spaces can be part of them.
  EXPECT_FALSE(canSubmitProof("", "123456", false));
  EXPECT_TRUE(canSubmitProof(" ", "123456", false));

  // The code is trimmed and put in capitals while the password keeps its trailing space. The flag
  // decides which member carries the code, backup_code or totp_code.
  const MFAChangeProof backup = makeProof("pw ", " ab12cd34 ", true);
  EXPECT_EQ(backup.toJson(), (json{{"password", "pw "}, {"backup_code", "AB12CD34"}}));
  const MFAChangeProof totp = makeProof("pw", "123456", false);
  EXPECT_EQ(totp.toJson(), (json{{"password", "pw"}, {"totp_code", "123456"}}));

  EXPECT_TRUE(isSixCharacterCode(" 123456 "));
  // The literal is split because a hex escape takes in every hex digit that follows; joined, the
  // digits of the code would become part of the escape.
  EXPECT_TRUE(
      isSixCharacterCode("\xc2\xa0"
                         "123456\t"));  // a pasted no-break space is trimmed too
  // An ideographic space in front and a line break behind are both trimmed. The literal is split
  // for the same reason as above, as "a" is a hex digit.
  EXPECT_EQ(utils::trimmedCopy("\xe3\x80\x80"
                               "a@b.c\r\n"),
            "a@b.c");
  EXPECT_FALSE(isSixCharacterCode("12345"));
  // The address is trimmed before the check, so spaces alone count as empty. In the last call a
  // password of one space counts as entered.
  const ChangeEmailErrors email = validateChangeEmail(english(), "   ", "");
  EXPECT_EQ(*email.address, "Enter your new email address.");
  EXPECT_EQ(*email.password, "Enter your current password.");
  EXPECT_FALSE(validateChangeEmail(english(), " a@b.c ", " ").any());
}

TEST(DeletionStatusRules, ChoosesTheBodyByStatus) {
  struct Case {
    json body;
    DeletionStatus::Body expected;
  };
  // "completed" shares the body of a running deletion. A cancelled one and a missing status both
  // show that nothing is pending.
  const std::vector<Case> cases{
      {json{{"status", "pending"}}, DeletionStatus::Body::pending},
      {json{{"status", "in_progress"}}, DeletionStatus::Body::inProgress},
      {json{{"status", "completed"}}, DeletionStatus::Body::inProgress},
      {json{{"status", "cancelled"}}, DeletionStatus::Body::noPending},
      {json::object(), DeletionStatus::Body::noPending},
  };
  for (const Case& c : cases) EXPECT_EQ(DeletionStatus::fromJson(c.body).body(), c.expected) << c.body.dump();
  // Stricter than the activity reader, which takes a top-level array as an empty list.
  EXPECT_THROW(DeletionStatus::fromJson(json::array()), engine::JsonDecodeError);
  // A date that is text but cannot be read is left empty and the rest of the status is kept. The
  // activity list puts the current time in such a place instead.
  const DeletionStatus dated = DeletionStatus::fromJson(
      json{{"status", "pending"}, {"scheduled_for", "2026-04-01T00:00:00Z"}, {"requested_at", "soon"}});
  EXPECT_TRUE(dated.scheduledFor.has_value());
  EXPECT_FALSE(dated.requestedAt.has_value());
  const DeletionStatus farOff = DeletionStatus::fromJson(json{{"status", "pending"},
                                                              {"scheduled_for", "5387-04-01T00:00:00Z"},
                                                              {"requested_at", "1013-01-01T00:00:00Z"}});
  EXPECT_FALSE(farOff.scheduledFor.has_value()) << "past what the clock holds";
  EXPECT_FALSE(farOff.requestedAt.has_value()) << "before what the clock holds";
  // A date the clock cannot hold is shown as the text received, like any other text that does not
  // parse.
  EXPECT_EQ(deletionDateText("5387-04-01T00:00:00Z"), "5387-04-01T00:00:00Z");
  // A member of another type than text is refused where it is, not read as its default.
  for (const auto& [wrong, path] : {std::pair{json{{"status", 3}}, "$.status"},
                                    std::pair{json{{"scheduled_for", 1775001600}}, "$.scheduled_for"},
                                    std::pair{json{{"requested_at", json::array()}}, "$.requested_at"}}) {
    try {
      (void)DeletionStatus::fromJson(wrong);
      ADD_FAILURE() << wrong.dump() << " was read";
    } catch (const engine::JsonDecodeError& error) {
      EXPECT_EQ(error.path(), path);
    }
  }
  // Null members count as missing, so the result equals a default status.
  EXPECT_EQ(DeletionStatus::fromJson(json{{"status", nullptr}, {"scheduled_for", nullptr}}),
            DeletionStatus{});
  EXPECT_EQ(deletionDateText("next week"), "next week");
  EXPECT_EQ(deletionDateText(""), "");
  // Only checks that a readable date is rewritten, not how it then looks.
  EXPECT_NE(deletionDateText("2026-04-01T12:00:00Z"), "2026-04-01T12:00:00Z");
}

TEST(MFASetupSteps, BackDependsOnTheStep) {
  MFASetupFlow flow;
  EXPECT_EQ(flow.back(), MFASetupFlow::Back::close);
  flow.next();
  flow.setCodeError("Enter all 6 digits.");
  // back() also changes the flow: besides its return value it moves to the QR code step and clears
  // the code error, so the error does not reappear when the user comes forward again.
  EXPECT_EQ(flow.back(), MFASetupFlow::Back::toQrCode);
  EXPECT_EQ(flow.step(), MFASetupFlow::Step::qrCode);
  EXPECT_FALSE(flow.codeError());
  flow.next();
  // The accepted codes move the flow on to the backup codes step, and their number is what
  // issuedCount() gives.
  flow.verified({"A", "B", "C"});
  EXPECT_EQ(flow.step(), MFASetupFlow::Step::backupCodes);
  EXPECT_EQ(flow.back(), MFASetupFlow::Back::confirmLeave);
  flow.finish();
  EXPECT_EQ(flow.back(), MFASetupFlow::Back::close);
  // The count outlives finish(), so it can still be handed on after the flow has ended.
  EXPECT_EQ(flow.issuedCount(), 3u);
}

}  // namespace
}  // namespace velmora::security
