// The account-security screens in a real window against the fake service: what each shows for the service's
// answers, what it sends, and the pictures of each in both palettes (build/screenshots/security/).

#include <gtest/gtest.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <nlohmann/json.hpp>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/text_direction.h"
#include "clientcore/core/models/account/passkey_info.h"
#include "clientcore/core/navigation/route_extra.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "clientcore/core/widgets/qr_code_view.h"
#include "clientcore/features/security/state/devices_notifier.h"
#include "tests/clientcore/features/security/security_screen_fixture.h"
#include "tests/support/fake_service/held_reply.h"
#include "tests/support/modal_lifetime.h"

namespace velmora::security {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::reallyVisible;
using testing::RecordedRequest;

class SecurityHub : public testing::SecurityScreensTest {};

TEST_F(SecurityHub, EmailRowWaitsForTheServiceAndRowsPushTheirPages) {
  testing::HeldReply identities;
  // The handler keeps a copy of the held reply while the test answers through its own, so the two
  // must share state. Holding the answer back makes the hub's look before the service has spoken
  // observable.
  service.onGet("/api/v1/auth/identities",
                [identities](const RecordedRequest&, FakeReply& reply) { identities.hold(reply); });
  open("/settings/security");
  ASSERT_NE(byName("security.hub"), nullptr);
  // Until an answer arrives the row counts as unavailable. The same text is checked again once the
  // request has reached the service, which proves that sending it does not switch the row on
  // early.
  EXPECT_TRUE(showsText("Email address changes are temporarily unavailable."));
  waitFor([&] { return identities.arrived(); });
  EXPECT_TRUE(showsText("Email address changes are temporarily unavailable.")) << "until the answer";
  identities.answer({{"email_change_available", true}});
  // The row changes some time after the answer is sent, so the test waits for the text to go
  // before it takes pictures or clicks the row.
  waitFor([&] { return !showsText("Email address changes are temporarily unavailable."); });
  screenshots("security-hub");
  clickName("security.hub.email");
  EXPECT_EQ(router->location(), "/settings/change-email");
  // Each visit is popped again because the next row can be clicked only with the hub back on top.
  router->pop();
  settle();
  struct Row {
    const char* name;
    const char* location;
  };
  // The location is compared right after the click, without a wait: a row has to push its page at
  // once, not after some request.
  for (const Row& row :
       {Row{"security.hub.password", "/settings/change-password"}, Row{"security.hub.mfa", "/settings/mfa"},
        Row{"security.hub.devices", "/settings/devices"},
        Row{"security.hub.developer", "/settings/developer"},
        Row{"security.hub.activity", "/settings/security/activity"}}) {
    clickName(row.name);
    EXPECT_EQ(router->location(), row.location);
    router->pop();
    settle();
  }
}

TEST_F(SecurityHub, EmailRowStaysUnavailableWhenTheServiceRefuses) {
  // The second answer carries a string where a boolean belongs. A wrongly typed value must count
  // as a refusal, so that only a real true opens the row.
  for (const json& answer :
       {json{{"email_change_available", false}}, json{{"email_change_available", "yes"}}}) {
    // The path is registered anew in each round, and the test relies on the latest handler being
    // the one that answers.
    service.onGet("/api/v1/auth/identities",
                  [answer](const RecordedRequest&, FakeReply& reply) { reply.json(answer); });
    open("/settings/security");
    // The unavailable text is on screen before the answer as well, so checking it straight away
    // would prove nothing. The test first sees the request arrive, then settles to let the answer
    // reach the row.
    waitFor([&] { return !requestsTo("GET", "/api/v1/auth/identities").empty(); });
    settle();
    EXPECT_TRUE(showsText("Email address changes are temporarily unavailable.")) << answer.dump();
    clickName("security.hub.email");
    // The unavailable row is still there to be clicked, but the click must lead nowhere.
    EXPECT_EQ(router->location(), "/settings/security");
    // Without this the second round's wait would be met at once by the first round's request, and
    // the old state would be checked instead of the new answer.
    service.clearRequests();
  }
}

class SecurityActivityList : public testing::SecurityScreensTest {};

TEST_F(SecurityActivityList, ShowsEventsAlertsAndTheEmptyAndFailedStates) {
  // The list is asked for with a fixed limit and category; the query is compared as raw text, so a
  // change in the order of its parameters fails here too. The answers mix known kinds, a kind the
  // client does not know and several delivery states.
  service.onGet("/api/v1/me/notifications/recent", [](const RecordedRequest& request, FakeReply& reply) {
    EXPECT_EQ(request.rawQuery, "limit=50&category=security");
    reply.json(
        {{"items",
          {{{"event_type", "new_device_signin"}, {"status", "sent"}, {"created_at", "2019-03-01T10:00:00Z"}},
           {{"event_type", "email_address_changed_old"},
            {"status", "sent"},
            {"created_at", "2019-03-01T09:00:00Z"}},
           {{"event_type", "email_address_changed_new"},
            {"status", "skipped_no_address"},
            {"created_at", "2019-03-01T09:00:10Z"}},
           {{"event_type", "mfa_enabled"}, {"status", "failed"}, {"created_at", "2019-02-01T09:00:00Z"}},
           {{"event_type", "brand_new_kind"}, {"status", ""}, {"created_at", "2019-01-01T09:00:00Z"}}}}});
  });
  open("/settings/security/activity");
  waitFor([&] { return showsText("Sign-in from a new device"); });
  // Five events must give four rows. The old-address and new-address events, ten seconds apart,
  // stand for one change and take a single row, beside the new device, the two-factor change and
  // the unknown kind.
  EXPECT_EQ(testing::findAll(screen(), [](Gtk::Widget& w) { return w.get_name() == "security.activity.row"; })
                .size(),
            4u);
  EXPECT_TRUE(showsText("Email address changed"));
  EXPECT_TRUE(showsText("Two-factor authentication turned on"));
  // This is the row of the event type the client has no title for: it gets a general title instead
  // of being dropped or showing the raw type.
  EXPECT_TRUE(showsText("Security change"));
  // A text lookup would be content with one label, so the labels are counted: the five events must
  // give exactly two of them.
  EXPECT_EQ(testing::findAll(screen(),
                             [](Gtk::Widget& w) {
                               auto* label = dynamic_cast<Gtk::Label*>(&w);
                               return label && label->get_text() == "Alert not sent";
                             })
                .size(),
            2u);
  screenshots("security-activity");

  // A failed refresh keeps the list under the error block.
  service.onGet("/api/v1/me/notifications/recent", [](const RecordedRequest&, FakeReply& reply) {
    // The new handler replaces the successful one for the next read, while the rows on screen
    // still come from the first answer.
    reply.json({{"error", "down"}}, 500);
  });
  clickName("security.activity.refresh");
  waitFor([&] { return showsText("Couldn’t load recent activity"); });
  EXPECT_TRUE(showsText("Sign-in from a new device"));

  // Retry with nothing to show: the empty state.
  service.onGet("/api/v1/me/notifications/recent",
                [](const RecordedRequest&, FakeReply& reply) { reply.json(json::object()); });
  // The button is dereferenced on the next line, so its absence has to end the test here rather
  // than crash it.
  ASSERT_NE(testing::findButton(screen(), "Retry"), nullptr);
  click(*testing::findButton(screen(), "Retry"));
  // The answer is an object without an items field. It has to read as an empty list, not as a
  // malformed answer, and it takes away both the error and the rows kept from before.
  waitFor([&] { return showsText("No recent activity"); });
  EXPECT_TRUE(showsText("Sign-ins from new devices and changes to your security settings appear here."));
  EXPECT_FALSE(showsText("Sign-in from a new device"));
}

// Inherits the fixture's constructors so that a derived fixture can choose another locale. Its
// tests share status_ as the service's memory: handlers for changes write it and the handler for
// the status reads it.
class TwoFactor : public testing::SecurityScreensTest {
 protected:
  using SecurityScreensTest::SecurityScreensTest;

  // Replaces the whole text in one step instead of pressing keys, then settles so that filters,
  // error clearing and button states have caught up. A missing entry ends only this helper; the
  // calling test goes on with a recorded failure.
  void type(const std::string& name, const std::string& text) {
    auto* entry = dynamic_cast<Gtk::Entry*>(byName(name));
    ASSERT_NE(entry, nullptr) << name;
    entry->set_text(text);
    settle();
  }
  // False for a missing widget as well as for a disabled one, so expecting false does not prove
  // that the widget is there.
  bool sensitive(const std::string& name) {
    Gtk::Widget* found = byName(name);
    return found && found->is_sensitive();
  }
  // Runs the main loop until the asynchronous read is done, so that tests can compare the real
  // clipboard's content in one expression. The result is optional; callers that expect the text to
  // be gone turn an empty one into an empty string.
  std::optional<std::string> clipboardText() { return testing::runUntilDone(clipboard->readText()); }

  // What the status handlers serve. They read it at request time, so a change made by another
  // handler shows up in the next status answer without registering anything again.
  json status_ = {{"totp_enabled", false}};
};

TEST_F(TwoFactor, SetUpShowsTheCodeConfirmsItAndHandsOverTheBackupCodes) {
  service.onGet("/api/v1/auth/mfa/status",
                [this](const RecordedRequest&, FakeReply& reply) { reply.json(status_); });
  service.onPost("/api/v1/auth/mfa/totp/setup", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"secret", "JBFHX9CSUMMI2IFV"},
                {"provisioning_uri", "otpauth://totp/Velmora:ada@example.com?secret=JBFHX9CSUMMI2IFV"}});
  });
  const std::vector<std::string> codes{"AAAA1111", "BBBB2222", "CCCC3333"};
  // Takes the test's locals by reference, which works because they live until the test body ends.
  // The state is switched on before the reply is written, so a status read that follows this
  // answer already finds two-factor on.
  service.onPost("/api/v1/auth/mfa/totp/verify-setup", [&](const RecordedRequest& request, FakeReply& reply) {
    EXPECT_EQ(request.json(), (json{{"totp_code", "123456"}}));
    status_ = {{"totp_enabled", true}, {"backup_codes_remaining", 3}};
    reply.json({{"backup_codes", codes}});
  });
  open("/settings/mfa");
  waitFor([&] { return showsText("Two-factor authentication is off"); });
  screenshots("mfa-settings-off");
  clickName("security.mfa.setup");
  // The page opens first and the code comes with the setup answer, so the wait is for the code's
  // own widget and not for the location.
  waitFor([&] { return byName("security.mfa-setup.qr") != nullptr; });
  EXPECT_EQ(router->location(), "/settings/mfa/setup");
  auto* qr = dynamic_cast<widgets::QrCodeView*>(byName("security.mfa-setup.qr"));
  ASSERT_NE(qr, nullptr);
  // The smallest QR code has 21 modules on a side, so more than 20 means that a real code was
  // built from the address and not an empty view.
  EXPECT_GT(qr->modules(), 20);
  EXPECT_EQ(testing::accessibleName(*qr), "QR code for your authenticator app");
  // The key is shown as text too, for those who cannot scan the picture.
  EXPECT_TRUE(showsText("JBFHX9CSUMMI2IFV"));
  screenshots("mfa-setup-qr");
  clickName("security.mfa-setup.copy-key");
  EXPECT_EQ(clipboardText(), "JBFHX9CSUMMI2IFV");
  EXPECT_TRUE(noticed("Setup key copied"));

  // Back from the code step returns to the QR code, from the title bar's back in a wide window (the page's
  // own back button hides under it) as from the page's own in a compact one; five digits are refused
  // without a request.
  clickName("security.mfa-setup.next");
  // Asserted rather than expected: the back button checked next belongs to this step and is
  // dereferenced without a test of its own.
  ASSERT_NE(byName("security.mfa-setup.code"), nullptr);
  EXPECT_FALSE(reallyVisible(*byName("security.mfa-setup.back")));
  // True means that a hidden back button was there and its action ran. It must step back inside
  // the page: the code returns while the location stays the same, so no route was popped.
  EXPECT_TRUE(widgets::runHiddenPageBackAction());
  settle();
  EXPECT_NE(byName("security.mfa-setup.qr"), nullptr);
  EXPECT_EQ(router->location(), "/settings/mfa/setup");
  resize(480, 720);
  EXPECT_TRUE(reallyVisible(*byName("security.mfa-setup.back")));
  EXPECT_FALSE(widgets::runHiddenPageBackAction()) << "the page's own back button is shown";
  clickName("security.mfa-setup.next");
  clickName("security.mfa-setup.back");
  EXPECT_NE(byName("security.mfa-setup.qr"), nullptr);
  // Back to the wide layout for the steps and pictures that follow; the narrow size was needed
  // only for the page's own back button.
  resize(1024, 720);
  clickName("security.mfa-setup.next");
  type("security.mfa-setup.code", "12345");
  clickName("security.mfa-setup.verify");
  EXPECT_TRUE(showsText("Enter all 6 digits."));
  // The refusal has to come from the form itself. If five digits reached the service, its
  // handler's check of the body would fail as well.
  EXPECT_TRUE(requestsTo("POST", "/api/v1/auth/mfa/totp/verify-setup").empty());
  type("security.mfa-setup.code", "123456");
  // Typing alone takes the message away; no second submit is needed.
  EXPECT_FALSE(showsText("Enter all 6 digits."));
  screenshots("mfa-setup-verify");
  // Enter submits the step just as the button does, so both ways are covered: the button by the
  // refused code, the key by the accepted one.
  key(GDK_KEY_Return);
  waitFor([&] { return byName("security.mfa-setup.codes") != nullptr; });
  expectBackupCodeGrid("security.mfa-setup.codes", {"AAAA1111", "BBBB2222", "CCCC3333"});
  screenshots("mfa-setup-codes");
  // The narrow pictures are taken while the codes are still on screen, since leaving this step
  // would ask for a confirmation first.
  resize(420, 760);
  screenshots("mfa-setup-codes-compact");
  resize(1024, 720);

  // The codes go on the clipboard and off it again a minute later.
  clickName("security.mfa-setup.copy-codes");
  // One code to a line in the order of the grid, with no line break after the last.
  EXPECT_EQ(clipboardText(), "AAAA1111\nBBBB2222\nCCCC3333");
  EXPECT_TRUE(noticed("Backup codes copied"));
  // The two advances meet the limit from both sides: after 59 seconds the codes must still be
  // there, and one second more must remove them. Settling in between gives a timer that fires too
  // early the chance to show itself.
  clock.advance(std::chrono::seconds(59));
  settle();
  EXPECT_EQ(clipboardText(), "AAAA1111\nBBBB2222\nCCCC3333");
  clock.advance(std::chrono::seconds(1));
  // Clearing a desktop clipboard takes a few turns of the main loop, hence the wait. It asks only
  // that the codes are gone, whatever the clipboard holds then.
  waitFor([&] { return clipboardText().value_or("") != "AAAA1111\nBBBB2222\nCCCC3333"; });

  // Back asks first; leaving reports the codes issued, and the settings page shows them at once.
  clickName("security.mfa-setup.back");
  // The codes are shown on this step alone, so back does not leave at once as it does on the
  // earlier steps.
  ASSERT_TRUE(showsText("Leave without saving your codes?"));
  click(*testing::findButton(screen(), "Leave"));
  waitFor([&] { return router->location() == "/settings/mfa"; });
  waitFor([&] { return showsText("Two-factor authentication is on"); });
  // Three codes were issued, so three are left.
  EXPECT_TRUE(showsText("3 left"));
}

TEST_F(TwoFactor, TurningOffNeedsAProofOfTheRightForm) {
  status_ = {{"totp_enabled", true}, {"backup_codes_remaining", 1}};
  service.onGet("/api/v1/auth/mfa/status",
                [this](const RecordedRequest&, FakeReply& reply) { reply.json(status_); });
  service.onDelete("/api/v1/auth/mfa/totp", [this](const RecordedRequest& request, FakeReply& reply) {
    // Checks what the dialog makes of its input: the backup code typed in small letters further
    // down arrives in capitals, under backup_code and not totp_code, while the password passes
    // unchanged with its inner space.
    EXPECT_EQ(request.json(), (json{{"password", "hunter 2"}, {"backup_code", "AB12CD34"}}));
    status_ = {{"totp_enabled", false}};
    // The state was switched off before this reply, so the status read afterwards shows two-factor
    // as off.
    reply.status(204);
  });
  open("/settings/mfa");
  // The page shows its real state only after the status answer, and the button that turns
  // two-factor off belongs to the state shown here.
  waitFor([&] { return showsText("1 left"); });
  screenshots("mfa-settings-on");
  clickName("security.mfa.disable");
  ASSERT_TRUE(showsText("Turn off two-factor authentication?"));
  screenshots("mfa-proof-dialog");
  struct Step {
    const char* password;
    const char* code;
    bool enabled;
  };
  // Each step breaks one condition: no password, one digit too few, a letter among the digits. In
  // the third the letter is dropped from the field, which leaves 12456, five digits, so the button
  // stays off. Only the last step meets both conditions.
  for (const Step& step : {Step{"", "123456", false}, Step{"hunter 2", "12345", false},
                           Step{"hunter 2", "12a456", false}, Step{"hunter 2", "123456", true}}) {
    type("security.mfa.proof.password", step.password);
    type("security.mfa.proof.code", step.code);
    EXPECT_EQ(sensitive("security.mfa.proof.confirm"), step.enabled) << step.password << "/" << step.code;
  }
  // Seven characters with one letter become six digits. Letters are therefore removed before the
  // length is limited: cutting to six first would leave 12a456 and then 12456.
  type("security.mfa.proof.code", "12a4567");
  EXPECT_EQ(dynamic_cast<Gtk::Entry*>(byName("security.mfa.proof.code"))->get_text(),
            "124567");  // digits only

  // The backup mode empties the field and takes eight letters or digits.
  clickName("security.mfa.proof.switch");
  // Six digits left over from the other mode would be a false start for a backup code, so
  // switching clears the field. The password is kept, as the steps below type only the code.
  EXPECT_EQ(dynamic_cast<Gtk::Entry*>(byName("security.mfa.proof.code"))->get_text(), "");
  EXPECT_TRUE(showsText("Enter one of your saved backup codes."));
  // Seven characters are too few, and a dash does not count towards the eight: the second entry is
  // eight characters long but has only seven letters and digits. The third enables the button.
  for (const Step& step : {Step{"hunter 2", "ab12cd3", false}, Step{"hunter 2", "ab12-d34", false},
                           Step{"hunter 2", "ab12cd34", true}}) {
    type("security.mfa.proof.code", step.code);
    EXPECT_EQ(sensitive("security.mfa.proof.confirm"), step.enabled) << step.code;
  }
  // Eleven characters are cut to the first eight. The field keeps the small letters as typed; the
  // capitals appear in the request alone.
  type("security.mfa.proof.code", "ab12cd34xyz");
  EXPECT_EQ(dynamic_cast<Gtk::Entry*>(byName("security.mfa.proof.code"))->get_text(), "ab12cd34");
  clickName("security.mfa.proof.confirm");
  // The notice and the page's new state arrive separately, the latter from a status read, so each
  // has its own wait.
  waitFor([&] { return noticed("Two-factor authentication turned off"); });
  waitFor([&] { return showsText("Two-factor authentication is off"); });
  // One click, one request: neither the changes of mode nor the refused entries sent anything.
  EXPECT_EQ(requestsTo("DELETE", "/api/v1/auth/mfa/totp").size(), 1u);
}

TEST_F(TwoFactor, NewBackupCodesUpdateTheCountAtOnce) {
  status_ = {{"totp_enabled", true}, {"backup_codes_remaining", 0}};
  // The first status answers at once; the reload after new codes hangs for the rest of the test, so that
  // the screen is seen while it runs.
  int statusRequests = 0;
  // The counter is raised before it is compared: the first request makes it 1 and is answered at
  // once, the second makes it 2 and gets the delay. The screen can therefore not owe its new count
  // to the second answer.
  service.onGet("/api/v1/auth/mfa/status", [this, &statusRequests](const RecordedRequest&, FakeReply& reply) {
    reply.json(status_);
    if (++statusRequests > 1) reply.delay(std::chrono::minutes(5));
  });
  service.onPost("/api/v1/auth/mfa/backup-codes/regenerate",
                 [](const RecordedRequest& request, FakeReply& reply) {
                   // In the default mode the proof goes out as totp_code beside the password, the
                   // counterpart of the backup_code sent when the dialog was switched.
                   EXPECT_EQ(request.json(), (json{{"password", "pw"}, {"totp_code", "654321"}}));
                   reply.json({{"backup_codes", {"Q1", "Q2", "Q3", "Q4", "Q5"}}});
                 });
  open("/settings/mfa");
  waitFor([&] { return showsText("None left"); });
  clickName("security.mfa.regenerate");
  type("security.mfa.proof.password", "pw");
  type("security.mfa.proof.code", "654321");
  clickName("security.mfa.proof.confirm");
  waitFor([&] { return byName("security.mfa.codes") != nullptr; });
  // Comes from the five codes just issued. The service's own status still says 0 and its next
  // answer is held back, so a count taken from there would read none.
  EXPECT_TRUE(showsText("5 left"));
  expectBackupCodeGrid("security.mfa.codes.list", {"Q1", "Q2", "Q3", "Q4", "Q5"});
  screenshots("mfa-backup-codes-dialog");
  // The copy button of this dialog has to give the same form as the setup page: the codes in
  // order, one to a line.
  clickName("security.mfa.codes.copy");
  EXPECT_EQ(clipboardText(), "Q1\nQ2\nQ3\nQ4\nQ5");
  // A reload runs meanwhile: the buttons stay but do nothing.
  EXPECT_FALSE(sensitive("security.mfa.regenerate"));
  clickName("security.mfa.codes.saved");
  EXPECT_EQ(byName("security.mfa.codes"), nullptr);
}

TEST_F(TwoFactor, ClosedBackupCodesDialogEndsItsOwnWorkAndTheClipboardStillForgets) {
  status_ = {{"totp_enabled", true}, {"backup_codes_remaining", 2}};
  service.onGet("/api/v1/auth/mfa/status",
                [this](const RecordedRequest&, FakeReply& reply) { reply.json(status_); });
  // Numbers the batches so that no two openings of the dialog hand out equal codes: the first
  // gives R1A and R1B, the second R2A and R2B. Clipboard content from an earlier round can then
  // not pass for that of a later one.
  int issued = 0;
  service.onPost("/api/v1/auth/mfa/backup-codes/regenerate",
                 [&issued](const RecordedRequest&, FakeReply& reply) {
                   const std::string n = std::to_string(++issued);
                   reply.json({{"backup_codes", {"R" + n + "A", "R" + n + "B"}}});
                 });
  open("/settings/mfa");
  waitFor([&] { return showsText("2 left"); });
  // One case names the dialog, how to open it and bring it into a working state, and how to close
  // it, along with the path of the status request. The lambdas act on this fixture and on the
  // local counter, so they must run before the test returns.
  const testing::ModalLifetimeCase cases[] = {
      // The copy puts the codes on the clipboard, whose forgetting a minute later belongs to the session's
      // clipboard, and shows its notice; the dialog closed meanwhile must leave nothing of its own behind.
      {"backup codes dialog closed after a copy",
       "security.mfa.codes",
       [&] {
         // New codes start a reload of the status, during which this button does nothing. An
         // opening that follows an earlier one has to wait until that reload is over, or its click
         // would be lost.
         waitFor([&] { return sensitive("security.mfa.regenerate"); });
         clickName("security.mfa.regenerate");
         type("security.mfa.proof.password", "pw");
         type("security.mfa.proof.code", "654321");
         clickName("security.mfa.proof.confirm");
         waitFor([&] { return byName("security.mfa.codes") != nullptr; });
         clickName("security.mfa.codes.copy");
         // Read only now, after the codes are on screen, so that it is the number of the batch
         // this opening was given.
         const std::string n = std::to_string(issued);
         EXPECT_EQ(clipboardText(), "R" + n + "A\nR" + n + "B");
       },
       [this] { clickName("security.mfa.codes.saved"); },
       {"/api/v1/auth/mfa/status"}},
  };
  // The fake clock is handed over because the timers under test run on it: unless it is advanced,
  // neither a notice nor the clipboard's minute would ever come to an end.
  testing::expectClosedModalsEndTheirWork(*this, service, clock, cases);
  // The clipboard forgot the last codes a minute after their copy, though the dialog that copied them had
  // gone long before.
  EXPECT_NE(clipboardText().value_or(""), "R2A\nR2B");
  // Each opening issues one batch, so two batches mean that the case was opened twice. The
  // comparison above depends on it: R2A and R2B are the last codes copied only if there was a
  // second round and no third.
  EXPECT_EQ(issued, 2);
}

// Same tests' helpers, but with the Arabic catalog and the reading direction turned round before
// anything is built.
class TwoFactorInArabic : public TwoFactor {
 protected:
  // The direction is set before the window is built.
  TwoFactorInArabic() : TwoFactor(rightToLeft("ar")) {}
  // Sets the direction back to that of English so that it does not carry over into tests run later
  // in the same process. This body runs before the base destructor takes the window down.
  ~TwoFactorInArabic() override { widgets::applyTextDirection(i18n::parseLocaleTag("en")); }

  // Returns the locale it was given so that the call can stand as the base constructor's argument,
  // which is evaluated before the base builds and shows the window. It is static because no object
  // exists yet at that point.
  static std::string rightToLeft(const char* locale) {
    widgets::applyTextDirection(i18n::parseLocaleTag(locale));
    return locale;
  }
};

// The backup codes read in the grid's reading direction: the first column at the right in Arabic, each code
// still left to right.
TEST_F(TwoFactorInArabic, BackupCodesFollowTheReadingDirection) {
  status_ = {{"totp_enabled", true}, {"backup_codes_remaining", 0}};
  service.onGet("/api/v1/auth/mfa/status",
                [this](const RecordedRequest&, FakeReply& reply) { reply.json(status_); });
  service.onPost("/api/v1/auth/mfa/backup-codes/regenerate", [](const RecordedRequest&, FakeReply& reply) {
    // Four codes fill two rows of two, enough for the grid check to compare places both across a
    // row and down a column.
    reply.json({{"backup_codes", {"K7M2Q9X4", "P3D8W1Z6", "H5N0R2T7", "B9C4F6J1"}}});
  });
  open("/settings/mfa");
  // The button has to exist and be usable; a click before the status has arrived would have no
  // effect.
  waitFor(
      [&] { return byName("security.mfa.regenerate") != nullptr && sensitive("security.mfa.regenerate"); });
  clickName("security.mfa.regenerate");
  type("security.mfa.proof.password", "pw");
  type("security.mfa.proof.code", "654321");
  clickName("security.mfa.proof.confirm");
  waitFor([&] { return byName("security.mfa.codes") != nullptr; });
  // The helper reads the grid's own direction. Here it expects the first code to lie to the right
  // of the second, and the third under the first.
  expectBackupCodeGrid("security.mfa.codes.list", {"K7M2Q9X4", "P3D8W1Z6", "H5N0R2T7", "B9C4F6J1"});
  EXPECT_EQ(byName("security.mfa.codes.list")->get_direction(), Gtk::TEXT_DIR_RTL);
  // The grid is mirrored but a code is not: letters and digits keep their left-to-right order, as
  // they have to be typed.
  EXPECT_EQ(byName("security.mfa.codes.list.0")->get_direction(), Gtk::TEXT_DIR_LTR);
  screenshots("mfa-backup-codes-dialog-ar");
}

// Serves the password and e-mail forms. Both report problems beside their fields, and the tests
// compare the complete list of visible messages rather than look for one.
class CredentialForms : public testing::SecurityScreensTest {
 protected:
  void type(const std::string& name, const std::string& text) {
    auto* entry = dynamic_cast<Gtk::Entry*>(byName(name));
    ASSERT_NE(entry, nullptr) << name;
    entry->set_text(text);
    settle();
  }
  // Lists the known messages that can really be seen, in the order of the array below and not in
  // that of the screen. A message shown by two labels is listed twice. A new message on a form has
  // to be added here, or it goes unnoticed.
  std::vector<std::string> fieldErrors() {
    std::vector<std::string> found;
    for (const char* text : {"Enter your current password.",
                             "Choose a password that meets every requirement.", "Passwords don’t match.",
                             "Enter your new email address.", "Enter the 6-digit code from the email."}) {
      // Hidden error labels may keep their text, so a label counts only if it is really visible as
      // well.
      for (Gtk::Widget* label : testing::findAll(screen(), [text](Gtk::Widget& w) {
             auto* l = dynamic_cast<Gtk::Label*>(&w);
             return l && l->get_text() == text && testing::reallyVisible(w);
           })) {
        (void)label;
        found.push_back(text);
      }
    }
    return found;
  }
};

TEST_F(CredentialForms, PasswordChangeRulesAndRefusals) {
  // Index of the refusal the service gives next. The test raises it after each notice; once it
  // reaches the number of refusals, 3, the service accepts.
  int answer = 0;
  struct Refusal {
    int status;
    json body;
    std::string message;
  };
  // The first two have the same status and differ in their code, so the message must follow the
  // code. The third has no code at all and falls back to the general message.
  const std::vector<Refusal> refusals{
      {400, {{"code", "invalid_credentials"}, {"error", "wrong"}}, texts->authErrorInvalidCredentials()},
      {400, {{"code", "weak_password"}}, texts->authErrorWeakPassword()},
      {500, json::object(), texts->authErrorRequestFailed()},
  };
  service.onPost("/api/v1/auth/change-password", [&](const RecordedRequest&, FakeReply& reply) {
    if (answer < static_cast<int>(refusals.size())) {
      reply.json(refusals[answer].body, refusals[answer].status);
    } else {
      reply.status(204);
    }
  });
  open("/settings/change-password");
  ASSERT_NE(byName("security.change-password"), nullptr);
  // The list of rules is hidden while the new password is empty, appears with the first text typed
  // and goes again when the field is emptied; the checks further down follow it through all three.
  EXPECT_FALSE(byName("security.password.rules")->get_visible());

  struct Form {
    const char* name;
    const char* current;
    const char* next;
    const char* confirmation;
    std::vector<std::string> errors;
  };
  // The first form gives the confirmation a letter because two empty fields would match each other
  // and hide the third message. The last one shows that letters are compared with their case.
  const std::vector<Form> forms{
      {"everything empty",
       "",
       "",
       "x",
       {"Enter your current password.", "Choose a password that meets every requirement.",
        "Passwords don’t match."}},
      {"a weak new password", "old", "abc", "abc", {"Choose a password that meets every requirement."}},
      {"a confirmation differing in case", "old", "Str0ng#Pass", "str0ng#pass", {"Passwords don’t match."}},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    type("security.change-password.current", form.current);
    type("security.change-password.new", form.next);
    type("security.change-password.confirmation", form.confirmation);
    clickName("security.change-password.submit");
    // Compared as a whole list, so a message left over from the previous form fails the test just
    // as a missing one does.
    EXPECT_EQ(fieldErrors(), form.errors);
  }
  // Holds for all three forms together: none of the invalid entries may reach the service.
  EXPECT_TRUE(requestsTo("POST", "/api/v1/auth/change-password").empty());
  EXPECT_TRUE(byName("security.password.rules")->get_visible());
  // Typing in one field clears only its error.
  type("security.change-password.current", "");
  // The confirmation still holds the text of the last form, so an empty new password is both too
  // weak and different from it. With the empty current password the submit below yields three
  // messages.
  type("security.change-password.new", "");
  clickName("security.change-password.submit");
  // Removes the first of the three messages and must leave the other two as they are.
  type("security.change-password.current", "x");
  EXPECT_EQ(fieldErrors(), (std::vector<std::string>{"Choose a password that meets every requirement.",
                                                     "Passwords don’t match."}));
  EXPECT_FALSE(byName("security.password.rules")->get_visible());

  // A current password of spaces counts as entered; each refusal shows its message and keeps the form.
  type("security.change-password.current", "   ");
  type("security.change-password.new", "Str0ng#Pass");
  type("security.change-password.confirmation", "Str0ng#Pass");
  screenshots("change-password");
  // The submit button has to be usable again after each refusal, since every round clicks it once
  // more with the same entries.
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.message);
    clickName("security.change-password.submit");
    waitFor([&] { return noticed(refusal.message); });
    EXPECT_EQ(dynamic_cast<Gtk::Entry*>(byName("security.change-password.current"))->get_text(), "   ");
    // Raised only after the notice was seen, because the handler reads the index when the request
    // arrives; raising it sooner could skip a refusal.
    ++answer;
  }
  const std::vector<RecordedRequest> sent = requestsTo("POST", "/api/v1/auth/change-password");
  ASSERT_EQ(sent.size(), 3u);
  // The spaces go out as typed, since a password must not be trimmed. The confirmation is a matter
  // for the form and is not part of the request.
  EXPECT_EQ(sent[0].json(), (json{{"current_password", "   "}, {"new_password", "Str0ng#Pass"}}));
  // The fourth submit finds the index at 3, past the last refusal, and is accepted with 204.
  clickName("security.change-password.submit");
  waitFor([&] { return noticed("Password changed. Sign in with your new password."); });
  EXPECT_EQ(router->location(), "/settings");
}

TEST_F(CredentialForms, EmailChangeSendsTheTrimmedAddressAndConfirmsTheCode) {
  bool available = false;
  service.onGet("/api/v1/auth/identities", [&](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"email_change_available", available}});
  });
  service.onPost("/api/v1/auth/change-email", [](const RecordedRequest& request, FakeReply& reply) {
    // The address is typed below with spaces at both ends and has to arrive without them; the
    // handler's check is where the trimming is proved.
    EXPECT_EQ(request.json(), (json{{"new_email", "new@example.com"}, {"password", "pw"}}));
    reply.status(204);
  });
  service.onPost("/api/v1/auth/confirm-email-change", [](const RecordedRequest& request, FakeReply& reply) {
    EXPECT_EQ(request.json(), (json{{"code", "123456"}}));
    // With reauthenticate false the user stays signed in, and the flow ends on the settings page.
    reply.json({{"reauthenticate", false}});
  });
  open("/settings/change-email");
  waitFor([&] { return !requestsTo("GET", "/api/v1/auth/identities").empty(); });
  EXPECT_NE(byName("security.email-unavailable"), nullptr);
  EXPECT_TRUE(showsText("Email address changes are temporarily unavailable."));
  screenshots("change-email-unavailable");

  available = true;
  // Opening goes through the settings page first, so the form is entered afresh and has to ask the
  // service again; only then can the changed answer take effect.
  open("/settings/change-email");
  waitFor([&] { return byName("security.change-email") != nullptr; });
  type("security.change-email.address", "   ");
  clickName("security.change-email.submit");
  // Spaces alone count as no address. The password message comes first because the helper lists
  // messages in its own order, though the address was the field typed into.
  EXPECT_EQ(fieldErrors(),
            (std::vector<std::string>{"Enter your current password.", "Enter your new email address."}));
  type("security.change-email.address", "  new@example.com ");
  type("security.change-email.password", "pw");
  screenshots("change-email");
  clickName("security.change-email.submit");
  // The page changes only after the service has accepted the request, so this is a wait and not a
  // direct check.
  waitFor([&] { return router->location() == "/settings/confirm-email-change"; });
  EXPECT_TRUE(noticed("Code sent"));
  waitFor([&] { return byName("security.confirm-email") != nullptr; });
  auto* intro = dynamic_cast<Gtk::Label*>(byName("security.confirm-email.intro"));
  ASSERT_NE(intro, nullptr);
  // The address is wrapped so that it keeps its left-to-right order inside text of the other
  // direction. The expected text needs the same wrapping, or the comparison fails on characters
  // that cannot be seen.
  EXPECT_EQ(intro->get_text(), texts->confirmEmailCodeSentTo(i18n::isolateLeftToRight("new@example.com")));
  type("security.confirm-email.code", "12345");
  clickName("security.confirm-email.submit");
  EXPECT_EQ(fieldErrors(), (std::vector<std::string>{"Enter the 6-digit code from the email."}));
  EXPECT_TRUE(requestsTo("POST", "/api/v1/auth/confirm-email-change").empty());
  screenshots("confirm-email");
  type("security.confirm-email.code", "123456");
  clickName("security.confirm-email.submit");
  waitFor([&] { return noticed("Email address changed"); });
  waitFor([&] { return router->location() == "/settings"; });
}

class SignedInDevicesList : public testing::SecurityScreensTest {};

TEST_F(SignedInDevicesList, SignsOutOneDeviceAndKeepsTheListThroughFailures) {
  // Each entry has its part: D1 is the device in use, D2 can be removed, D3 is inactive and has no
  // name, and the id of D4 contains slashes and dots, which must survive in the widget names.
  json devices = json::array({
      {{"device_id", "D1"},
       {"platform", "linux"},
       {"device_name", "Work desktop"},
       {"active", true},
       {"is_current", true},
       {"last_login", "2019-05-02T08:30:00Z"}},
      {{"device_id", "D2"}, {"platform", "ios"}, {"device_name", "Ada’s phone"}, {"active", true}},
      {{"device_id", "D3"}, {"platform", "web"}, {"active", false}},
      {{"device_id", "D4/../x"}, {"platform", "android"}, {"device_name", "Tablet"}, {"active", true}},
  });
  // Must outlive the handler, which keeps a reference to it: setting it to 500 makes the next read
  // fail and setting it back to 200 mends the service.
  int status = 200;
  serveUnlessFailing("/api/v1/me/devices", status, [&] {
    return json{{"devices", devices}, {"device_limit", 3}, {"active_count", 2}};
  });
  testing::HeldReply removal;
  service.onDelete("/api/v1/me/devices/:id",
                   [&devices, removal](const RecordedRequest& request, FakeReply& reply) {
                     // The entry is erased when the request arrives, not when it is answered. A
                     // list read after the answer therefore no longer has D2, which stood at index
                     // 1.
                     EXPECT_EQ(request.params.at("id"), "D2");
                     devices.erase(1);
                     removal.hold(reply);
                   });
  open("/settings/devices");
  waitFor([&] { return byName("security.devices.usage") != nullptr; });
  // The number is the service's own: three of the four entries are marked active, yet active_count
  // says 2 and the page must show that.
  EXPECT_TRUE(showsText("2 of 3 in use"));
  EXPECT_TRUE(showsText("This device"));
  EXPECT_TRUE(showsText("Inactive"));
  // A device without a name is called after its platform.
  EXPECT_TRUE(showsText("Web device"));
  // The device in use and the inactive one offer no removal, so their buttons are absent and not
  // just disabled.
  EXPECT_EQ(byName("security.devices.remove.D1"), nullptr);
  EXPECT_EQ(byName("security.devices.remove.D3"), nullptr);
  screenshots("devices");

  // An assertion inside the helper ends only the helper. This wrapper ends the test as well, so
  // that a dialog left open does not confuse the steps after it.
  ASSERT_NO_FATAL_FAILURE(
      cancelRemoval("security.devices.remove.D2", "Remove this device?", "/api/v1/me/devices/D2"));

  // While D2 goes, only its row is busy; the notice follows the new list.
  clickName("security.devices.remove.D2");
  click(*testing::findButton(screen(), "Remove device"));
  waitFor([&] { return removal.arrived(); });
  ASSERT_NE(byName("security.devices.remove.D2"), nullptr);
  EXPECT_FALSE(byName("security.devices.remove.D2")->is_sensitive());
  EXPECT_TRUE(byName("security.devices.remove.D4/../x")->is_sensitive());
  removal.answer(json::object());
  waitFor([&] { return noticed("Device removed"); });
  // No wait is needed here, as the notice appears only once the new list is in place.
  EXPECT_EQ(byName("security.devices.row.D2"), nullptr);
  EXPECT_NE(byName("security.devices.row.D4/../x"), nullptr);

  status = 500;
  refreshFailsKeeping("Couldn’t load your devices", "security.devices.row.D1");
  screenshots("devices-refresh-failed");

  status = 200;
  // The list is emptied and the service mended before the click, so that the retry finds both: the
  // error must go and the empty state must take the place of the rows.
  devices = json::array();
  click(*testing::findButton(screen(), "Retry"));
  waitFor([&] { return showsText("No signed-in devices"); });
  EXPECT_FALSE(showsText("Couldn’t load your devices"));
}

// A removal confirmed while another runs is not lost: its row is busy at once and it follows the first.
TEST_F(SignedInDevicesList, ARemovalConfirmedWhileAnotherRunsWaitsItsTurnWithItsRowBusy) {
  json devices = json::array({
      {{"device_id", "D1"}, {"platform", "linux"}, {"active", true}, {"is_current", true}},
      {{"device_id", "D2"}, {"platform", "ios"}, {"device_name", "Phone"}, {"active", true}},
      {{"device_id", "D5"}, {"platform", "android"}, {"device_name", "Tablet"}, {"active", true}},
  });
  service.onGet("/api/v1/me/devices", [&](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"devices", devices}, {"device_limit", 3}, {"active_count", devices.size()}});
  });
  std::shared_ptr<testing::FakeStream> held;
  service.onDelete("/api/v1/me/devices/:id", [&](const RecordedRequest& request, FakeReply& reply) {
    const std::string id = request.params.at("id");
    // Looks the device up by its id, since places move: once D2 is gone D5 stands at index 1 and
    // no longer at 2.
    for (std::size_t i = 0; i < devices.size(); ++i) {
      if (devices[i]["device_id"] == id) devices.erase(i);
    }
    // The first removal's answer waits for the test.
    if (id == "D2") {
      // An open stream keeps the first removal unfinished until the test ends it; other removals
      // are answered at once.
      held = reply.stream("application/json");
    } else {
      reply.json(json::object());
    }
  });
  open("/settings/devices");
  waitFor([&] { return byName("security.devices.remove.D5") != nullptr; });
  clickName("security.devices.remove.D2");
  click(*testing::findButton(screen(), "Remove device"));
  waitFor([&] { return held != nullptr; });

  clickName("security.devices.remove.D5");
  // The dialog must open although a removal is running: the wait concerns the requests, not the
  // use of the other rows.
  ASSERT_NE(testing::findButton(screen(), "Remove device"), nullptr) << "the other row is still usable";
  click(*testing::findButton(screen(), "Remove device"));
  ASSERT_NE(byName("security.devices.remove.D5"), nullptr);
  EXPECT_FALSE(byName("security.devices.remove.D5")->is_sensitive()) << "waiting shows busy";
  EXPECT_FALSE(byName("security.devices.remove.D2")->is_sensitive());
  // The second removal is confirmed and its row is busy, but its request must not go out before
  // the first has been answered.
  EXPECT_TRUE(requestsTo("DELETE", "/api/v1/me/devices/D5").empty()) << "one removal at a time";

  // Completes the first answer; ending the stream is what lets the waiting removal start.
  held->push("{}");
  held->end();
  waitFor([&] { return byName("security.devices.row.D5") == nullptr; });
  // Waiting in line must neither lose the request nor send it twice.
  EXPECT_EQ(requestsTo("DELETE", "/api/v1/me/devices/D5").size(), 1u);
  EXPECT_EQ(byName("security.devices.row.D2"), nullptr);
  EXPECT_NE(byName("security.devices.row.D1"), nullptr);
  waitFor([&] { return noticed("Device removed"); });
}

// A removal is the session's: the page that started it goes while the answer is on its way, and the removal
// still lands: the devices' notifier holds it (its row busy) until the answer, reads the list again after it,
// and lets go once that is done.
TEST_F(SignedInDevicesList, ARemovalLandsAfterThePageWent) {
  json devices = json::array({
      {{"device_id", "D1"}, {"platform", "linux"}, {"active", true}, {"is_current", true}},
      {{"device_id", "D2"}, {"platform", "ios"}, {"device_name", "Phone"}, {"active", true}},
  });
  service.onGet("/api/v1/me/devices", [&](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"devices", devices}, {"device_limit", 3}, {"active_count", devices.size()}});
  });
  std::shared_ptr<testing::FakeStream> held;
  service.onDelete("/api/v1/me/devices/:id", [&](const RecordedRequest&, FakeReply& reply) {
    devices.erase(1);
    held = reply.stream("application/json");
  });
  open("/settings/devices");
  waitFor([&] { return byName("security.devices.remove.D2") != nullptr; });
  clickName("security.devices.remove.D2");
  click(*testing::findButton(screen(), "Remove device"));
  waitFor([&] { return held != nullptr; });
  // Counted before the page is left, so that any later read of the list can be told from those the
  // page itself made.
  const std::size_t reads = requestsTo("GET", "/api/v1/me/devices").size();
  open("/settings");
  waitFor([&] { return byName("security.devices") == nullptr; });
  settle();
  // With the page gone nothing on screen needs the notifier; it has to be kept by the running
  // removal alone. Asserted, because the state read next has a meaning only if it is still held.
  ASSERT_TRUE(wired.container.holds(devicesProvider)) << "the removal went with the page";
  EXPECT_TRUE(wired.container.read(devicesProvider).list.removalBusy("D2"));
  EXPECT_EQ(requestsTo("GET", "/api/v1/me/devices").size(), reads) << "read again before the answer";
  held->push("{}");
  held->end();
  // The list is read again after the answer even though no page shows it.
  waitFor([&] { return requestsTo("GET", "/api/v1/me/devices").size() > reads; });
  // The notifier must not stay for the rest of the session: once the second read is done, nothing
  // may keep it.
  waitFor([&] { return !wired.container.holds(devicesProvider); }, "the notifier to let go");
  EXPECT_EQ(requestsTo("DELETE", "/api/v1/me/devices/D2").size(), 1u);
}

TEST_F(SignedInDevicesList, AnEmptyListUsesTheDefaultCounts) {
  service.onGet("/api/v1/me/devices", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"devices", json::array()}});
  });
  open("/settings/devices");
  waitFor([&] { return showsText("No signed-in devices"); });
  // With neither active_count nor device_limit in the answer, the page falls back to 0 in use and
  // a limit of 1.
  EXPECT_TRUE(showsText("0 of 1 in use"));
}

class AccountDeletion : public testing::SecurityScreensTest {};

TEST_F(AccountDeletion, TheNoticeNamesTheDateAndKeepsTheAccount) {
  struct Date {
    std::string scheduledFor;
    std::string shown;
  };
  const std::string iso = "2031-06-15T12:00:00Z";
  // A readable timestamp is shown as a long date, a text that is not one is shown unchanged, and
  // an empty one leaves the date empty. In no case may the page fail, as the value comes with the
  // route.
  for (const Date& date : {Date{iso, i18n::formatLongDate(*parseIsoTimestamp(iso))},
                           Date{"next Tuesday", "next Tuesday"}, Date{"", ""}}) {
    // Goes straight to the page instead of using open(), so there is no settings page underneath.
    // The date travels in the route's extra map.
    router->go("/account-deletion", RouteExtraMap{{"scheduled_for", date.scheduledFor}});
    settle();
    auto* details = dynamic_cast<Gtk::Label*>(byName("security.deletion-notice.details"));
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->get_text(), texts->accountDeletionScreenDeletionDetails(date.shown))
        << date.scheduledFor;
  }
  router->go("/account-deletion", RouteExtraMap{{"scheduled_for", iso}});
  settle();
  screenshots("account-deletion-notice");

  int attempts = 0;
  testing::HeldReply cancelled;
  service.onPost("/api/v1/auth/account/cancel-deletion",
                 [&attempts, cancelled](const RecordedRequest&, FakeReply& reply) {
                   // The first attempt fails and the second is held, so that one handler serves
                   // both the way back from an error and the busy state.
                   if (++attempts == 1) {
                     reply.json({{"code", "auth_request_failed"}}, 500);
                   } else {
                     cancelled.hold(reply.status(204));
                   }
                 });
  clickName("security.deletion-notice.keep");
  waitFor([&] { return noticed(texts->authErrorRequestFailed()); });
  EXPECT_EQ(router->location(), "/account-deletion");
  // After a failure the button must work again, or the account could not be kept from this page.
  EXPECT_TRUE(byName("security.deletion-notice.keep")->is_sensitive());
  clickName("security.deletion-notice.keep");
  // Checked before the request is known to have arrived: both buttons have to be disabled by the
  // click itself, so that signing out cannot cross the running request.
  EXPECT_FALSE(byName("security.deletion-notice.keep")->is_sensitive());
  EXPECT_FALSE(byName("security.deletion-notice.sign-out")->is_sensitive());
  waitFor([&] { return cancelled.arrived(); });
  EXPECT_FALSE(byName("security.deletion-notice.keep")->is_sensitive()) << "until the answer";
  EXPECT_FALSE(byName("security.deletion-notice.sign-out")->is_sensitive()) << "until the answer";
  cancelled.answer();
  waitFor([&] { return noticed("Your account won’t be deleted."); });
  EXPECT_EQ(router->location(), "/actions");
}

TEST_F(AccountDeletion, RestoreShowsTheStatusAndCancelsAPendingDeletion) {
  json status;
  service.onGet("/api/v1/auth/account/deletion-status",
                [&](const RecordedRequest&, FakeReply& reply) { reply.json(status); });
  struct Case {
    json body;
    const char* body_name;
    std::vector<std::string> texts;
  };
  // Completed and in_progress share one view, and so do cancelled and an answer without a status.
  // A body that is not an object counts as a failed check, which must not be taken for an account
  // with no deletion.
  const std::vector<Case> cases{
      {{{"status", "pending"}},
       "security.restore.pending",
       {"Account scheduled for deletion", "Keep my account", "Back to settings"}},
      {{{"status", "completed"}}, "security.restore.in-progress", {"Deletion in progress", "Email support"}},
      {{{"status", "in_progress"}}, "security.restore.in-progress", {"Deletion in progress"}},
      {{{"status", "cancelled"}}, "security.restore.none", {"Your account isn’t scheduled for deletion"}},
      {json::object(), "security.restore.none", {"Your account isn’t scheduled for deletion"}},
      {json::array({1}), "", {"Couldn’t check your account’s deletion status"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.dump());
    status = c.body;
    // Every case waits for a request of its own; one left from the case before would end that wait
    // too early.
    service.clearRequests();
    open("/settings/restore");
    waitFor([&] { return !requestsTo("GET", "/api/v1/auth/account/deletion-status").empty(); });
    settle();
    // An empty name marks the case that has no view of its own and is checked by its text alone.
    if (*c.body_name) {
      EXPECT_NE(byName(c.body_name), nullptr);
    }
    for (const std::string& text : c.texts) EXPECT_TRUE(showsText(text)) << text;
    // This answer has no requested_at, so the line with the request date must be left out and not
    // shown with an empty date.
    if (c.body == json{{"status", "pending"}}) {
      EXPECT_FALSE(showsText(texts->restoreRequestedOn("")));
    }
    if (c.body == json{{"status", "completed"}}) {
      screenshots("restore-in-progress");
      clickName("security.restore.support");
      // Just one of the cases clicks the support button, so there is exactly one launch; the fake
      // launcher records it and no mail program opens.
      ASSERT_EQ(launcher->launched().size(), 1u);
      EXPECT_EQ(launcher->launched()[0], "mailto:support@velmora.app");
    }
  }

  // The full answer replaces the bare one of the first case, so that the line with the request
  // date can be checked too.
  status = {{"status", "pending"},
            {"scheduled_for", "2031-06-15T12:00:00Z"},
            {"requested_at", "2031-05-16T12:00:00Z"}};
  service.onPost("/api/v1/auth/account/cancel-deletion",
                 [](const RecordedRequest&, FakeReply& reply) { reply.status(204); });
  open("/settings/restore");
  waitFor([&] { return byName("security.restore.pending") != nullptr; });
  EXPECT_TRUE(
      showsText(texts->restoreRequestedOn(i18n::formatLongDate(*parseIsoTimestamp("2031-05-16T12:00:00Z")))));
  screenshots("restore-pending");
  clickName("security.restore.keep");
  waitFor([&] { return noticed("Your account won’t be deleted."); });
  EXPECT_EQ(router->location(), "/settings");
  EXPECT_EQ(requestsTo("POST", "/api/v1/auth/account/cancel-deletion").size(), 1u);
}

class Passkeys : public testing::SecurityScreensTest {};

TEST_F(Passkeys, ListsRemovesAndCannotAddOnThisDesktop) {
  // The three entries cover the three subtitles: c1 was used and shows that date, c2 was not and
  // shows when it was created, and c3 has a date that cannot be read and shows none.
  json passkeys = json::array({
      {{"credential_id", "c1"},
       {"display_name", "Work laptop"},
       {"created_at", "2031-01-05T10:00:00Z"},
       {"last_used_at", "2031-02-07T10:00:00Z"}},
      {{"credential_id", "c2"}, {"display_name", "Old key"}, {"created_at", "2031-01-05T10:00:00Z"}},
      {{"credential_id", "c3"}, {"display_name", "Odd one"}, {"created_at", "soon"}},
  });
  int status = 200;
  serveUnlessFailing("/api/v1/auth/passkeys", status, [&] { return json{{"passkeys", passkeys}}; });
  service.onDelete("/api/v1/auth/passkeys", [&](const RecordedRequest& request, FakeReply& reply) {
    // The key to remove is named in the body, because the path is the same for the whole list.
    EXPECT_EQ(request.json(), (json{{"credential_id", "c2"}}));
    passkeys.erase(1);
    reply.status(204);
  });
  testing::HeldReply begin;
  service.onPost("/api/v1/auth/passkey/register/begin", [begin](const RecordedRequest&, FakeReply& reply) {
    // Headers and body are set before the reply is held, so that answering it later needs no
    // arguments.
    begin.hold(reply.header("x-webauthn-session", "S-1").json({{"publicKey", {{"challenge", "abc"}}}}));
  });
  open("/settings/passkeys");
  waitFor([&] { return byName("security.passkeys.row.c1") != nullptr; });
  const std::string day = "2031-01-05T10:00:00Z";
  EXPECT_TRUE(showsText(texts->passkeysScreenLastUsed(
      i18n::formatShortDateWithYear(*parseIsoTimestamp("2031-02-07T10:00:00Z")))));
  EXPECT_TRUE(
      showsText(texts->passkeysScreenCreated(i18n::formatShortDateWithYear(*parseIsoTimestamp(day)))));
  auto* odd = dynamic_cast<widgets::AppListTile*>(byName("security.passkeys.row.c3"));
  ASSERT_NE(odd, nullptr);
  // An unreadable date must leave no subtitle at all, rather than an empty line or the raw text.
  EXPECT_EQ(odd->subtitleView(), nullptr);
  screenshots("passkeys");

  ASSERT_NO_FATAL_FAILURE(cancelRemoval("security.passkeys.remove.c2",
                                        "You won’t be able to sign in with “Old key” anymore.",
                                        "/api/v1/auth/passkeys"));
  // The cancelled attempt just before must have left the row usable, so the same button is clicked
  // again.
  clickName("security.passkeys.remove.c2");
  click(*testing::findButton(screen(), "Remove passkey"));
  waitFor([&] { return noticed("Passkey removed"); });
  waitFor([&] { return byName("security.passkeys.row.c2") == nullptr; });

  // Adding sends the start request once, then says this desktop cannot.
  clickName("security.passkeys.add");
  // The button changes with the click, before the service has answered, and stays disabled so that
  // a second click cannot start another request.
  EXPECT_TRUE(showsText("Adding passkey…"));
  EXPECT_FALSE(byName("security.passkeys.add")->is_sensitive());
  waitFor([&] { return begin.arrived(); });
  EXPECT_TRUE(showsText("Adding passkey…")) << "until the answer";
  begin.answer();
  waitFor([&] { return showsText("Add a passkey"); });
  EXPECT_EQ(requestsTo("POST", "/api/v1/auth/passkey/register/begin").size(), 1u);
  // The fake clock stands still, so the notice of the removal is still up beside the new one.
  // Exactly two means that the refusal was announced once.
  EXPECT_EQ(notices().size(), 2u);
  EXPECT_TRUE(noticed(texts->passkeyErrorDeviceNotSupported()));
  EXPECT_TRUE(byName("security.passkeys.add")->is_sensitive());

  status = 500;
  refreshFailsKeeping("Couldn’t load your passkeys", "security.passkeys.row.c1");
  // A failed refresh takes away neither the rows nor the means of adding one.
  EXPECT_NE(byName("security.passkeys.add"), nullptr) << "the add button stays too";

  status = 200;
  passkeys = json::array();
  click(*testing::findButton(screen(), "Retry"));
  // The row's disappearance is the sign that the empty list has arrived; the add button and the
  // missing error are then checked on that state.
  waitFor([&] { return byName("security.passkeys.row.c1") == nullptr; });
  EXPECT_NE(byName("security.passkeys.add"), nullptr);
  EXPECT_FALSE(showsText("Couldn’t load your passkeys"));
}

class SecurityKeyboard : public testing::SecurityScreensTest {};

TEST_F(SecurityKeyboard, EveryHubRowIsReachedByTabAndOpensWithEnter) {
  service.onGet("/api/v1/auth/identities", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"email_change_available", true}});
  });
  open("/settings/security");
  // The e-mail row is built again once the service says changes are available; Tab follows the rows' places,
  // so the new row must be laid out before the first Tab.
  waitFor([&] {
    // The widget is looked up afresh on every turn, since the row is replaced. In GTK 3 a widget
    // without an allocation reports a height of 1, so more than 1 means that it has been laid out.
    Gtk::Widget* email = byName("security.hub.email");
    return !showsText("Email address changes are temporarily unavailable.") && email && email->get_mapped() &&
           email->get_allocated_height() > 1;
  });
  activate();
  // The window may start on the first row already (the page's back button hides under the title bar).
  std::vector<std::string> reached;
  // Records rows in the order they are first reached. Other widgets and the back button are passed
  // over, and a row met again is not added, so that a full round of Tab does no harm.
  auto note = [&] {
    const std::string name = focusName();
    if (name.starts_with("security.hub.") && name != "security.hub.back" &&
        std::find(reached.begin(), reached.end(), name) == reached.end())
      reached.push_back(name);
  };
  note();
  // Twelve presses are enough for six rows and some stops in between, and they bound the loop if a
  // row cannot be reached. It ends as soon as the sixth row is noted, which leaves the focus on
  // that row.
  for (int i = 0; i < 12 && reached.size() < 6; ++i) {
    key(GDK_KEY_Tab);
    note();
  }
  EXPECT_EQ(reached, (std::vector<std::string>{"security.hub.password", "security.hub.email",
                                               "security.hub.mfa", "security.hub.devices",
                                               "security.hub.developer", "security.hub.activity"}));
  // The focus is still on the activity row, where the loop stopped, so Enter must open that page.
  key(GDK_KEY_Return);
  EXPECT_EQ(router->location(), "/settings/security/activity");
}

TEST_F(SecurityKeyboard, EscapeClosesTheProofDialogWithoutSending) {
  service.onGet("/api/v1/auth/mfa/status", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"totp_enabled", true}, {"backup_codes_remaining", 4}});
  });
  open("/settings/mfa");
  waitFor([&] { return showsText("4 left"); });
  activate();
  clickName("security.mfa.disable");
  ASSERT_NE(byName("security.mfa.proof"), nullptr);
  key(GDK_KEY_Escape);
  EXPECT_EQ(byName("security.mfa.proof"), nullptr);
  // Closing with Escape counts as cancelling; two-factor stays on because nothing was sent.
  EXPECT_TRUE(requestsTo("DELETE", "/api/v1/auth/mfa/totp").empty());
}

// Each security form puts the cursor in its first field when it is shown, not on its back button; the
// two-factor proof dialog in its password field.
TEST_F(SecurityKeyboard, EachFormFocusesItsFirstFieldWhenShown) {
  service.onGet("/api/v1/auth/identities", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"email_change_available", true}});
  });
  service.onGet("/api/v1/auth/mfa/status", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"totp_enabled", true}, {"backup_codes_remaining", 4}});
  });
  // The extra is what the route carries: the confirmation page is given the new address, the other
  // two need nothing.
  const struct {
    std::string location;
    std::any extra;
    std::string ready;  // a widget that is there once the form is
    std::string field;
  } cases[] = {
      {"/settings/change-password",
       {},
       "security.change-password.current",
       "security.change-password.current"},
      {"/settings/change-email", {}, "security.change-email.address", "security.change-email.address"},
      {"/settings/confirm-email-change", std::string("new@example.com"), "security.confirm-email.code",
       "security.confirm-email.code"},
  };
  // Both widths matter because the page's own back button hides under the title bar in a wide
  // window and is shown in a compact one, where it could take the focus first.
  for (const int width : {1024, 420}) {
    resize(width, 760);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.location + " at " + std::to_string(width));
      open(c.location, c.extra);
      waitFor([&] { return byName(c.ready) != nullptr; });
      // The focus is looked at only in an active window and after settling, since a form may set
      // it once it has been laid out.
      activate();
      settle();
      EXPECT_EQ(focusName(), c.field);
    }
  }
  open("/settings/mfa");
  waitFor([&] { return showsText("4 left"); });
  activate();
  clickName("security.mfa.disable");
  ASSERT_NE(byName("security.mfa.proof"), nullptr);
  settle();
  EXPECT_EQ(focusName(), "security.mfa.proof.password");
}

// The texts on screen that a compact window cuts: a label shortened with an ellipsis, one whose text is wider
// than the room it was given, or one that reaches past the window's sides. `seen` counts the texts looked at.
std::vector<std::string> cutTexts(Gtk::Widget& window, int& seen) {
  std::vector<std::string> cut;
  seen = 0;
  for (Gtk::Label* label : testing::findAllOf<Gtk::Label>(window)) {
    // Labels that are hidden or empty are neither judged nor counted, so the count stands for
    // texts a user can read.
    if (!label->get_mapped() || !testing::reallyVisible(*label) || label->get_text().empty()) continue;
    ++seen;
    Glib::RefPtr<Pango::Layout> layout = label->get_layout();
    int textWidth = 0, textHeight = 0;
    // The size the text needs, to be compared with the width the label was given.
    layout->get_pixel_size(textWidth, textHeight);
    int x = 0, y = 0;
    // Gives the label's left edge in the window's coordinates. In a window 420 wide, a label at
    // 300 with a width of 150 would end at 450 and so count as cut, although its text fits the
    // label.
    label->translate_coordinates(window, 0, 0, x, y);
    const int width = label->get_allocated_width();
    if (layout->is_ellipsized() || textWidth > width || x < 0 || x + width > window.get_allocated_width()) {
      cut.push_back(label->get_text());
    }
  }
  return cut;
}

TEST_F(SecurityKeyboard, CompactWindowsKeepEveryScreenReadable) {
  // Made narrow before any screen opens, so that each one is built and laid out at this width from
  // the start.
  resize(420, 760);
  service.onGet("/api/v1/auth/identities", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"email_change_available", false}});
  });
  service.onGet("/api/v1/auth/mfa/status", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"totp_enabled", true}, {"backup_codes_remaining", 1}});
  });
  open("/settings/security");
  waitFor([&] { return !requestsTo("GET", "/api/v1/auth/identities").empty(); });
  // Compares with an empty list so that a failure prints the texts that were cut. The least number
  // of texts guards against a blank or unfinished screen, on which nothing could be cut either.
  const auto expectReadable = [&](const std::string& what, std::size_t texts) {
    SCOPED_TRACE(what);
    int seen = 0;
    EXPECT_EQ(cutTexts(screen(), seen), std::vector<std::string>{});
    EXPECT_GE(seen, static_cast<int>(texts)) << "the screen's texts are on screen";
  };
  expectReadable("security hub", 8);
  screenshots("security-hub-compact");
  open("/settings/mfa");
  // The count comes only with the status answer, so by then the page shows its full set of texts.
  waitFor([&] { return showsText("1 left"); });
  expectReadable("two-step settings", 5);
  screenshots("mfa-settings-compact");
  open("/settings/change-password");
  expectReadable("password change", 5);
  screenshots("change-password-compact");
  // GTK makes a window wider when its content needs more than the size asked for. A screen that
  // did so would pass the checks above, as its texts would have room, so the width itself is
  // checked last.
  EXPECT_EQ(screen().get_allocated_width(), 420) << "no screen holds the window wider";
}

}  // namespace
}  // namespace velmora::security
