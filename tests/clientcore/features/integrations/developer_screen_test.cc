// The developer and new API key screens in a real window against the development account's keys and
// grants: what they show (pictures), revoking after a confirmation, a new key shown once and cleared from
// the clipboard after 60 s on the fake clock, a create that fails revealing nothing, the SMS preset, a scope
// edit, and a 360-px window in English and Arabic.

#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>

#include <optional>

#include "clientcore/core/platform/secret_clipboard.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "engine/platform/clipboard.h"
#include "tests/clientcore/features/integrations/integrations_screen_fixture.h"
#include "tests/support/widget_widths.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// Stands in for the system clipboard so a test can read exactly what was copied. An unset text
// means the clipboard holds nothing, which is a different state from holding an empty string.
class MemoryClipboard final : public engine::platform::Clipboard {
 public:
  engine::Task<std::optional<std::string>> readText() override { co_return text; }
  void setText(std::string value) override { text = std::move(value); }
  // Keeps the plain form and drops the HTML, so a test reading text sees what a plain paste would
  // give.
  void setHtml(std::string, std::string plain) override { text = std::move(plain); }
  void clear() override { text.reset(); }
  std::optional<std::string> text;
};

// One instance lives for the whole test run, because the provider override and the fixture's own
// pointer have to reach the same object.
std::shared_ptr<MemoryClipboard> sharedClipboard() {
  static auto clipboard = std::make_shared<MemoryClipboard>();
  return clipboard;
}

// Puts the in-memory clipboard in place of the provider's value, so copying and the timed clearing
// can be checked through the clipboard member.
class DeveloperScreenTest : public IntegrationsScreensTest {
 protected:
  // The override calls sharedClipboard() rather than using the clipboard member: a base class is
  // constructed before the members of its derived class, so the member doesn't exist yet at this
  // point.
  DeveloperScreenTest()
      : IntegrationsScreensTest("en", {engine::overrideWithValue(
                                          securityClipboardProvider,
                                          std::shared_ptr<engine::platform::Clipboard>(sharedClipboard()))}) {
    // The shared instance outlives each test, so text left by an earlier one is dropped here.
    clipboard->text.reset();
  }
  std::shared_ptr<MemoryClipboard> clipboard = sharedClipboard();
};

TEST_F(DeveloperScreenTest, ListsAppsAndKeysAndRevokesAfterAsking) {
  open("/settings/developer");
  waitFor([this] { return showsText("Zapier") && showsText("Claude"); });
  EXPECT_TRUE(showsText("vk_live_3f9a…"));
  EXPECT_TRUE(showsText("MCP Full, Send SMS"));
  EXPECT_TRUE(showsText("Revoked keys"));
  EXPECT_TRUE(showsText("cursor"));  // a grant without a name shows its client id
  EXPECT_TRUE(showsText("2 active sessions"));
  EXPECT_EQ(byName("developer.key.edit.key_old"), nullptr);
  pictures("developer");

  // The first round backs out with Escape and must send nothing; the second confirms. Both start
  // from the same row button, so cancelling must also leave the row usable.
  clickName("developer.key.revoke.key_script");
  waitFor([this] { return showsText("Revoke “Nightly export”?"); });
  key(GDK_KEY_Escape);
  // A request that should not happen can't be waited for, so pending work is let through before
  // the empty list is checked.
  settle();
  EXPECT_TRUE(requestsTo("DELETE", "/api/v1/auth/api-keys/key_script").empty());
  clickName("developer.key.revoke.key_script");
  waitFor([this] { return showsText("Revoke key"); });
  clickText("Revoke key");
  waitFor([this] { return noticed("API key revoked"); });
  EXPECT_EQ(requestsTo("DELETE", "/api/v1/auth/api-keys/key_script").size(), 1u);
  // The row leaves the list some time after the notice, so its absence is waited for rather than
  // read at once.
  waitFor([this] { return byName("developer.key.revoke.key_script") == nullptr; });
}

TEST_F(DeveloperScreenTest, ANewKeyIsShownOnceAndClearedFromTheClipboardAfterAMinute) {
  open("/settings/developer");
  waitFor([this] { return showsText("Zapier"); });
  clickName("developer.create");
  waitFor([this] { return byName("developer.new-key.name") != nullptr; });
  pictures("new-key");
  // Submits the untouched form: the missing name is reported first, and no request goes out.
  clickName("developer.new-key.submit");
  waitFor([this] { return showsText("Enter a name."); });
  EXPECT_TRUE(requestsTo("POST", "/api/v1/auth/api-keys").empty());

  // byName() gives the wrapping field, while the text is set on the Gtk::Entry inside it, hence
  // the two casts, each checked before use.
  auto* name = dynamic_cast<widgets::AppTextField*>(byName("developer.new-key.name"));
  ASSERT_NE(name, nullptr);
  auto* entry = dynamic_cast<Gtk::Entry*>(&name->editable());
  ASSERT_NE(entry, nullptr);
  entry->set_text("CI deploys");
  clickName("developer.new-key.submit");
  // With a name filled in, the next rule shows: no permission is ticked yet. This attempt must not
  // reach the service either.
  waitFor([this] { return showsText("Choose at least one permission."); });
  EXPECT_TRUE(requestsTo("POST", "/api/v1/auth/api-keys").empty());
  auto* scope = dynamic_cast<Gtk::CheckButton*>(byName("developer.new-key.scope.mcp:basic"));
  ASSERT_NE(scope, nullptr);
  scope->set_active(true);
  settle();
  // Ticking a box removes the message straight away, without another submit.
  EXPECT_FALSE(showsText("Choose at least one permission."));
  clickName("developer.new-key.expiry.365");
  clickName("developer.new-key.submit");
  waitFor([this] { return byName("developer.reveal") != nullptr; });
  // Index 0 is the successful submit, since both refused attempts were shown to send nothing.
  const nlohmann::json body = requestsTo("POST", "/api/v1/auth/api-keys").at(0).json();
  // Whole-body equality also fails on an extra field. The inner braces around one scope make a
  // JSON array with one element, not a plain string.
  EXPECT_EQ(body,
            nlohmann::json({{"name", "CI deploys"}, {"scopes", {"mcp:basic"}}, {"expires_in_days", 365}}));
  const std::string secret = "vk_live_demo1_Qm4sT8wZp2";
  EXPECT_TRUE(showsText(secret));
  screenshot("new-key-reveal");

  clickName("developer.reveal.copy");
  EXPECT_EQ(clipboard->text, secret);
  EXPECT_TRUE(showsText("Copied"));
  // Tests both sides of the limit: at 59 s the key must still be there, and one second more makes
  // 60 s and clears it.
  clock.advance(59s);
  settle();
  EXPECT_EQ(clipboard->text, secret);
  clock.advance(1s);
  // Only an unset text passes, so overwriting the key with an empty string would not be enough.
  waitFor([this] { return !clipboard->text.has_value(); });

  clickName("developer.reveal.done");
  waitFor([this] { return byName("developer") != nullptr && showsText("CI deploys"); });
  // Back on the list, the full key is gone and the row shows just its shortened beginning.
  EXPECT_FALSE(showsText(secret));
  EXPECT_TRUE(showsText("vk_live_demo…"));
}

TEST_F(DeveloperScreenTest, ACreateThatFailsShowsItsErrorAndRevealsNothing) {
  // The reply is set up before the screen opens. Its own error text differs from the notice
  // expected below, so the client has to choose its wording itself.
  service.onPost("/api/v1/auth/api-keys", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "api_key_quota_exceeded"}, {"error", "Too many keys"}}, 409);
  });
  // The sms=1 query opens the form with its preset, so it can be submitted with nothing typed or
  // ticked.
  open("/settings/developer/new-key?sms=1");
  waitFor([this] { return byName("developer.new-key.sms-only") != nullptr; });
  clickName("developer.new-key.submit");
  waitFor([this] { return noticed("You can have up to 50 active API keys. Revoke one to create another."); });
  EXPECT_EQ(byName("developer.reveal"), nullptr);
  const nlohmann::json body = requestsTo("POST", "/api/v1/auth/api-keys").at(0).json();
  // The preset supplies the name and both scopes. No expires_in_days appears, and equality would
  // fail if one were sent.
  EXPECT_EQ(body, nlohmann::json({{"name", "SMS"}, {"scopes", {"read:sms", "write:sms"}}}));
  // The form stays open after the refusal, so the user can try again.
  EXPECT_NE(byName("developer.new-key"), nullptr);
}

TEST_F(DeveloperScreenTest, AScopeEditSendsTheScopesTheServiceHolds) {
  open("/settings/developer");
  waitFor([this] { return byName("developer.key.edit.key_zapier") != nullptr; });
  clickName("developer.key.edit.key_zapier");
  waitFor([this] { return byName("developer.new-key.scope.read:contacts") != nullptr; });
  EXPECT_TRUE(showsText("Permissions for Zapier"));
  // The SMS permission the key holds is listed on its own.
  EXPECT_NE(byName("developer.new-key.scope.write:sms"), nullptr);
  // Saving is off while the ticked scopes equal those the key holds, and comes on with the first
  // difference.
  EXPECT_FALSE(byName("developer.new-key.submit")->is_sensitive());
  dynamic_cast<Gtk::CheckButton*>(byName("developer.new-key.scope.read:contacts"))->set_active(true);
  settle();
  EXPECT_TRUE(byName("developer.new-key.submit")->is_sensitive());
  clickName("developer.new-key.submit");
  waitFor([this] { return !requestsTo("PATCH", "/api/v1/auth/api-keys/key_zapier").empty(); });
  // The request carries the scopes the edit started from as well as the full new set, not just the
  // addition. JSON arrays compare in order, so the added read:contacts must come last.
  EXPECT_EQ(requestsTo("PATCH", "/api/v1/auth/api-keys/key_zapier").at(0).json(),
            nlohmann::json({{"scope_edit",
                             {{"expected", {"mcp:full", "write:sms"}},
                              {"scopes", {"mcp:full", "write:sms", "read:contacts"}}}}}));
  waitFor([this] { return byName("developer") != nullptr; });
}

// The developer page (its apps, keys and revoked keys) lets the window shrink to 360 px in English and in
// Arabic, whose longer texts run right to left: no part of it holds the window wider.
class DeveloperScreenNarrow : public IntegrationsScreensTest,
                              public ::testing::WithParamInterface<const char*> {
 protected:
  // GetParam() can be used in the constructor because GoogleTest sets the parameter before it
  // creates the fixture.
  DeveloperScreenNarrow() : IntegrationsScreensTest(GetParam()) {}
};

TEST_P(DeveloperScreenNarrow, TheWindowShrinksTo360Pixels) {
  open("/settings/developer");
  // Waits for a key's row, because a page still without its lists could fit 360 px without proving
  // anything.
  waitFor([this] { return byName("developer.key.revoke.key_script") != nullptr; });
  resize(360, 720);
  settle();
  // Checks the width the screen needs at least, not the one it was given, and on failure prints
  // what needs more than 360 px.
  EXPECT_LE(minimumWidth(screen()), 360) << describeHolders(holdersOfWidth(screen(), 360));
  screenshot(std::string("developer-360-") + GetParam());
}

INSTANTIATE_TEST_SUITE_P(Locales, DeveloperScreenNarrow, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace velmora::testing
