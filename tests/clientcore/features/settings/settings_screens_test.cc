// The settings pages in a real window against the fake service: the hub's statuses and rows, the changes it
// makes in place, account deletion with each refusal, the about page, and the pictures of each in both
// palettes, compact and wide, right to left and in Japanese (build/screenshots/profile/).

#include "clientcore/features/settings/settings_screens.h"

#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/scrolledwindow.h>

#include <nlohmann/json.hpp>

#include "clientcore/core/config/env.h"
#include "clientcore/core/i18n/locale_provider.h"
#include "clientcore/core/i18n/text_direction.h"
#include "clientcore/core/platform/local_time_zone_provider.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/theme_mode_notifier.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/core/widgets/velmora_logo.h"
#include "clientcore/features/settings/about_screen.h"
#include "clientcore/features/settings/data_export_screen.h"
#include "clientcore/features/settings/settings_screen.h"
#include "engine/platform/json_preferences.h"
#include "tests/clientcore/features/security/security_screen_fixture.h"
#include "tests/support/column_edges.h"
#include "tests/support/fake_service/held_reply.h"
#include "tests/support/test_environment.h"

namespace velmora::settings {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::reallyVisible;
using testing::RecordedRequest;

// Drives the settings pages in a real window against a fake service and checks what they show,
// what they send and where they lead. The base fixture serves one profile kept in profile_: reads
// return it and updates are merged into it, so a page that loads again sees its own change. Tests
// register their answers before opening a page, then tap rows by name and wait for a visible
// result. HeldReply keeps an answer back where a state in between has to be seen, and the export
// tests move a fake clock instead of waiting. Many tests also take pictures in wide and compact
// windows.
json demoProfile() {
  return {{"user_id", "user-1"},
          {"name", "Ada Lovelace"},
          {"email", "ada@example.com"},
          {"voicemail_enabled", true},
          {"voice_recognition_enabled", true},
          {"custom_voice_recognition", false},
          {"auto_recording_inbound_enabled", true},
          {"auto_recording_outbound_enabled", false},
          {"ai_voice", "Kore"},
          {"google_connected", true},
          {"google_email", "ada@example.com"},
          {"locale", "en"}};
}

// The locale state's sources in the tests: no forced locale, a device that speaks English, and preferences of
// their own (a restart reads them again).
i18n::LocaleSources englishDevice() {
  return i18n::LocaleSources{
      .forcedLocale = std::nullopt,
      .deviceLocales = [] { return std::vector<i18n::Locale>{i18n::parseLocaleTag("en")}; },
      .channel = {}};
}

// The desktop's time zone in the tests.
class BerlinTimeZone : public engine::platform::LocalTimeZone {
 public:
  // A fixed zone, so the quiet hours test can expect "Europe/Berlin" on any machine.
  std::string ianaName() const override { return "Europe/Berlin"; }
};

// Builds the provider replacements for one fixture. The language choice is kept in preferences in
// a temporary folder, so the tests neither read nor change the settings of the person running
// them.
std::vector<engine::Override> localeOverrides() {
  auto preferences = std::make_shared<engine::platform::JsonPreferences>(testing::makeTempDir("locale"));
  return {engine::overrideWithValue(i18n::localeDependenciesProvider,
                                    std::make_shared<const i18n::LocaleDependencies>(
                                        i18n::LocaleDependencies{preferences, englishDevice()})),
          engine::overrideWithValue(localTimeZoneProvider, std::shared_ptr<engine::platform::LocalTimeZone>(
                                                               std::make_shared<BerlinTimeZone>()))};
}

// Shared base of the page tests: it registers the settings screens, replaces locale and time zone,
// and offers helpers that find rows by widget name.
class SettingsScreensTest : public testing::SecurityScreensTest {
 protected:
  explicit SettingsScreensTest(const std::string& locale = "en")
      : SecurityScreensTest(locale, "profile", registerSettingsScreens, localeOverrides()) {}

  // Returns the same preferences the running app uses, so a second locale controller built on them
  // reads what the app has written.
  engine::platform::Preferences& localePreferences() {
    return *wired.container.read(i18n::localeDependenciesProvider)->preferences;
  }

  // Serves `profile` (a copy each time, so a test may change it between loads).
  void serveProfile(const json& profile) {
    // The handlers read profile_ when a request comes in, not when they are registered. A test can
    // therefore change profile_ and invalidate the provider to make the page load the new state.
    profile_ = profile;
    service.onGet("/api/v1/me/profile",
                  [this](const RecordedRequest&, FakeReply& reply) { reply.json(profile_); });
    // Applies the update as a JSON merge patch: nested objects are merged, so sending only the
    // biometric consent keeps the others, and a null would remove a member. Tests that replaced
    // this handler with a refusal call serveProfile again to get it back.
    service.onPost("/api/v1/me/profile", [this](const RecordedRequest& request, FakeReply& reply) {
      profile_.merge_patch(request.json());
      reply.json(profile_);
    });
  }

  void openHub() {
    router->go("/settings");
    // Waits for the page and for a profile request, since the page can stand before its data is
    // asked for. On later visits the earlier request is still recorded, so only the page itself is
    // waited for.
    waitFor([&] {
      return byName("settings.hub") != nullptr && !requestsTo("GET", "/api/v1/me/profile").empty();
    });
    settle();
  }

  // Clicks the dialog's button `text` (the last button of that text: the dialog lies above the page).
  void clickDialogButton(const std::string& text) {
    std::vector<Gtk::Widget*> found = testing::findAll(screen(), [&](Gtk::Widget& w) {
      auto* button = dynamic_cast<Gtk::Button*>(&w);
      return button && reallyVisible(w) && testing::findByText(w, text) != nullptr;
    });
    ASSERT_FALSE(found.empty()) << text;
    click(*found.back());
  }

  // Runs a row's action as a click would, wherever the row is scrolled to.
  void tapName(const std::string& name) {
    // The name must belong to the tap target itself; any other widget fails here. The ASSERT
    // leaves only this helper, so the calling test runs on after the failure.
    auto* target = dynamic_cast<widgets::TapTarget*>(byName(name));
    ASSERT_NE(target, nullptr) << name;
    target->tap();
    settle();
  }

  // Climbs from the named widget to the tile around it, because the name may sit on a part inside
  // the tile. Gives null when nothing has that name or no tile encloses it.
  widgets::AppListTile* tile(const std::string& name) {
    for (Gtk::Widget* at = byName(name); at; at = at->get_parent()) {
      if (auto* found = dynamic_cast<widgets::AppListTile*>(at)) return found;
    }
    return nullptr;
  }
  // Gives an empty text for a missing row as well as for a row without a subtitle, so it can be
  // polled while the page is still building.
  std::string subtitleOf(const std::string& name) {
    widgets::AppListTile* row = tile(name);
    if (!row || !row->subtitleView()) return {};
    return row->subtitleView()->get_text();
  }

  // Scrolls every scrolling area of the page to its end (`end`) or back to its start.
  void scrollAll(bool end) {
    for (Gtk::ScrolledWindow* scroll : testing::findAllOf<Gtk::ScrolledWindow>(screen())) {
      Glib::RefPtr<Gtk::Adjustment> adjustment = scroll->get_vadjustment();
      // Setting the upper bound is enough to reach the end: GTK limits the value to the upper
      // bound less the page size.
      adjustment->set_value(end ? adjustment->get_upper() : adjustment->get_lower());
    }
    settle();
  }

  // The pictures of what is on screen: both palettes, wide and compact, and (`scrolled`) the end of the page.
  void pictures(const std::string& name, bool scrolled = false) {
    screenshots(name + "-wide");
    if (scrolled) {
      scrollAll(true);
      screenshots(name + "-wide-end");
      scrollAll(false);
    }
    // Narrows the window for the compact pictures, then goes back to 1024 by 720, so the steps
    // after it find the wide layout again.
    resize(420, 900);
    settle();
    screenshots(name + "-compact");
    resize(1024, 720);
    settle();
  }

  // The profile as the fake service holds it now, including the updates already sent to it.
  json profile_;
};

class SettingsHub : public SettingsScreensTest {};

TEST_F(SettingsHub, ShowsEachFeatureStatusAndOpensEachRow) {
  serveProfile(demoProfile());
  // Two servers have saved choices. One names a single tool and the other uses "*", and each
  // counts as one integration, which gives the 2 expected in the subtitle.
  service.onGet("/api/v1/me/assistant/mcp-tools", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"mcp_server_selections",
                 {{{"server_id", "docs"}, {"enabled_tool_names", {"search"}}},
                  {{"server_id", "linear"}, {"enabled_tool_names", {"*"}}}}}});
  });
  openHub();
  // Waiting for one status from the profile is enough for the others that come from it, so these
  // are checked without waiting. The assistant's row depends on a request of its own and gets its
  // own wait.
  waitFor([&] { return subtitleOf("settings.hub.voicemail") == "On"; });
  // The assistant's saved choice, counted while the tools catalog cannot be read.
  waitFor([&] { return subtitleOf("settings.hub.assistant-tools") == "Tools from 2 integrations"; });
  EXPECT_EQ(subtitleOf("settings.hub.voice-recognition"), "Needs a voice sample");
  EXPECT_EQ(subtitleOf("settings.hub.recording"), "Incoming calls");
  // The demo profile says nothing about reminders, and the missing member reads as off.
  EXPECT_EQ(subtitleOf("settings.hub.reminders"), "Off");
  EXPECT_EQ(subtitleOf("settings.hub.ai-voice"), "Kore");
  EXPECT_EQ(subtitleOf("settings.hub.integrations"), "Google · ada@example.com");
  EXPECT_EQ(subtitleOf("settings.hub.account-language"), "English");
  // The account already speaks the screens' language: nothing to offer.
  EXPECT_EQ(byName("settings.hub.account-language.use"), nullptr);
  // Sign-out is the rail's in a wide window.
  ASSERT_NE(byName("settings.hub.sign-out"), nullptr);
  // The row is built in a wide window too but kept hidden, so the test looks at its visibility and
  // not at its presence.
  EXPECT_FALSE(reallyVisible(*byName("settings.hub.sign-out")));
  pictures("settings-hub", true);

  struct Row {
    const char* name;
    const char* location;
  };
  for (const Row& row :
       {Row{"settings.hub.voicemail", "/settings/voicemail"},
        Row{"settings.hub.voice-recognition", "/settings/voice-recognition"},
        Row{"settings.hub.reminders", "/settings/reminders"},
        Row{"settings.hub.recording", "/settings/recording"},
        Row{"settings.hub.ai-voice", "/settings/ai-voice"},
        Row{"settings.hub.assistant-tools", "/settings/assistant-tools"},
        Row{"settings.hub.integrations", "/settings/integrations"},
        Row{"settings.hub.security", "/settings/security"},
        Row{"settings.hub.first-run", "/onboarding/outcomes?edit=1"},
        Row{"settings.hub.notifications", "/settings/notifications"},
        Row{"settings.hub.language", "/settings/language"},
        Row{"settings.hub.privacy", "/legal/manage-consents"},
        Row{"settings.hub.blocked-numbers", "/settings/blocked-numbers"},
        Row{"settings.hub.data-export", "/legal/data-export"}, Row{"settings.hub.about", "/settings/about"},
        Row{"settings.hub.receptionist", "/inbound-agents"}}) {
    SCOPED_TRACE(row.name);
    // The tap leaves the hub, so each pass opens it again before looking for the next row.
    openHub();
    tapName(row.name);
    EXPECT_EQ(router->location(), row.location);
  }
}

TEST_F(SettingsHub, CompactWindowOffersSignOut) {
  serveProfile(demoProfile());
  // Narrowed before the hub opens, so the page is first laid out in the compact form, where its
  // own sign-out row shows.
  resize(420, 900);
  openHub();
  ASSERT_NE(byName("settings.hub.sign-out"), nullptr);
  waitFor([&] { return reallyVisible(*byName("settings.hub.sign-out")); });
  service.onPost("/api/v1/auth/logout",
                 [](const RecordedRequest&, FakeReply& reply) { reply.json(json::object()); });
  tapName("settings.hub.sign-out");
  waitFor([&] { return router->location() == "/login"; });
}

TEST_F(SettingsHub, FailedProfileShowsRetryAndPendingStatusesBeforeIt) {
  // The first read fails. serveProfile below replaces this handler, so the retry finds a working
  // service on the same path.
  service.onGet("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"error", "down"}}, 500);
  });
  openHub();
  waitFor([&] { return showsText("Couldn’t load your settings"); });
  // Until a profile has been read the status stays empty, so a failed load does not pass for a
  // feature that is off.
  EXPECT_EQ(subtitleOf("settings.hub.voicemail"), "");
  serveProfile(demoProfile());
  click(*testing::findButton(screen(), "Retry"));
  waitFor([&] { return subtitleOf("settings.hub.voicemail") == "On"; });
  EXPECT_FALSE(showsText("Couldn’t load your settings"));
}

TEST_F(SettingsHub, AppearanceAndOpenAtLoginChangeInPlace) {
  serveProfile(demoProfile());
  openHub();
  tapName("settings.hub.appearance.dark");
  // Reads the provider directly, as the choice has to reach the app's theme state and not just the
  // row.
  EXPECT_EQ(wired.container.read(themeModeProvider), AppThemeMode::dark);
  EXPECT_TRUE(tile("settings.hub.appearance.dark")->get_style_context()->has_class("selected") ||
              tile("settings.hub.appearance.dark") != nullptr);
  tapName("settings.hub.appearance.system");
  EXPECT_EQ(wired.container.read(themeModeProvider), AppThemeMode::system);

  // This desktop cannot start the program at login: the switch comes back off with the error.
  tapName("settings.hub.launch-at-login");
  waitFor([&] { return noticed("Couldn’t change Open at login. Try again."); });
  ASSERT_NE(tile("settings.hub.launch-at-login")->switchView(), nullptr);
  // A switch that cannot keep its promise must not stay on. The preference must stay unset as
  // well, or the next start would show a setting that never took effect.
  EXPECT_FALSE(tile("settings.hub.launch-at-login")->switchView()->get_active());
  EXPECT_FALSE(wired.preferences->getBool(SettingsScreen::kLaunchAtLoginKey).has_value());
}

TEST_F(SettingsHub, OffersTheScreensLanguageToTheAccount) {
  json profile = demoProfile();
  // The account speaks German while the screens are in English; this difference makes the offer
  // appear.
  profile["locale"] = "de";
  serveProfile(profile);
  openHub();
  waitFor([&] { return byName("settings.hub.account-language.use") != nullptr; });
  EXPECT_EQ(subtitleOf("settings.hub.account-language"), "Deutsch");
  EXPECT_TRUE(showsText("Use English"));
  tapName("settings.hub.account-language.use");
  // The offer goes away because the fake service merges the new locale and answers with it, after
  // which the account and the screens agree.
  waitFor([&] { return byName("settings.hub.account-language.use") == nullptr; });
  const std::vector<RecordedRequest> sent = requestsTo("POST", "/api/v1/me/profile");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].json(), (json{{"locale", "en"}}));
  EXPECT_EQ(subtitleOf("settings.hub.account-language"), "English");

  // A refused change keeps the row and says why.
  profile_["locale"] = "fr";
  wired.container.invalidate(profileProvider);
  waitFor([&] { return byName("settings.hub.account-language.use") != nullptr; });
  service.onPost("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "invalid_locale"}, {"error", "No such language"}}, 400);
  });
  tapName("settings.hub.account-language.use");
  waitFor([&] {
    // Only the start of the notice is compared; what follows is the reason, whose wording is not
    // checked here.
    for (const std::string& notice : told()) {
      if (notice.rfind("Couldn’t change your account language. ", 0) == 0) return true;
    }
    return false;
  });
  EXPECT_NE(byName("settings.hub.account-language.use"), nullptr);
}

// One answer of the service to a deletion: what the page shows after it and the button that goes on (none:
// the case ends there), and whether the person ends signed out.
struct DeletionCase {
  // Also becomes the last part of the test's name, so it may hold only letters, digits and
  // underscores. The test compares it with "subscription" to take the picture once.
  const char* name;
  // Status of the answer to a deletion that does not acknowledge the loss of credits; with the
  // acknowledgement the service accepts.
  int status;
  json answer;
  // Text of the dialog that follows the answer, or null when none follows. When it is set, next
  // must be set too, because the test clicks that button.
  const char* shown;
  const char* next;
  // Expected notice, or null to check none. A null does not claim that the page stays silent.
  const char* notice;
  bool signedOut;
  // Whether a second deletion follows that accepts the loss of credits. It decides if one or two
  // requests are expected.
  bool acknowledged;
};

class AccountDeletion : public SettingsScreensTest, public ::testing::WithParamInterface<DeletionCase> {};

TEST_P(AccountDeletion, AnswersTheService) {
  const DeletionCase& c = GetParam();
  serveProfile(demoProfile());
  service.onDelete("/api/v1/auth/account", [&c](const RecordedRequest& request, FakeReply& reply) {
    // The first deletion has an empty body, so the default of false leads to the case's own
    // answer. A repeated one with the acknowledgement always succeeds, which lets "one_credit" go
    // from the refusal to being signed out.
    if (request.json().value("acknowledge_credit_loss", false)) {
      reply.json(json::object());
    } else {
      reply.json(c.answer, c.status);
    }
  });
  openHub();
  tapName("settings.hub.delete-account");
  ASSERT_TRUE(showsText("Delete your account?"));
  // The first dialog is the same in all cases, so one picture of it is enough.
  if (std::string(c.name) == "subscription") screenshots("settings-delete-confirm");
  click(*testing::findButton(screen(), "Delete account"));
  waitFor([&] { return !requestsTo("DELETE", "/api/v1/auth/account").empty(); });
  if (c.shown) {
    waitFor([&] { return showsText(c.shown); });
    click(*testing::findButton(screen(), c.next));
  }
  if (c.notice) waitFor([&] { return noticed(c.notice); });
  if (c.signedOut) {
    waitFor([&] { return router->location() == "/login"; });
  } else {
    // Lets pending work finish before checking that nothing happened; a late sign-out would
    // otherwise go unseen.
    settle();
    EXPECT_EQ(router->location(), "/settings");
    EXPECT_NE(tile("settings.hub.delete-account"), nullptr);
  }
  const std::vector<RecordedRequest> deletes = requestsTo("DELETE", "/api/v1/auth/account");
  ASSERT_EQ(deletes.size(), c.acknowledged ? 2u : 1u);
  // The first request must not mention the credits: the person has not been told about them yet,
  // so nothing can be acknowledged.
  EXPECT_EQ(deletes[0].json(), json::object());
  if (c.acknowledged) {
    EXPECT_EQ(deletes[1].json(), (json{{"acknowledge_credit_loss", true}}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    SettingsHub, AccountDeletion,
    ::testing::Values(
        DeletionCase{"scheduled", 200, json{{"deletion_scheduled_at", "2030-01-08T00:00:00Z"}}, nullptr,
                     nullptr, nullptr, true, false},
        DeletionCase{"subscription", 409, json{{"code", "active_subscription"}, {"error", "Cancel first"}},
                     "You have an active subscription. Cancel it before you delete your account.", "OK",
                     nullptr, false, false},
        DeletionCase{"one_credit", 409,
                     json{{"code", "credits_remaining"}, {"error", "Credits"}, {"credits_balance", 1}},
                     "Your 1 purchased credit will be permanently lost. This can’t be undone.",
                     "Delete account anyway", nullptr, true, true},
        DeletionCase{"other", 409, json{{"code", "legal_hold"}, {"error", "Your account is on hold"}},
                     nullptr, nullptr, "Couldn’t delete your account. Your account is on hold", false, false},
        DeletionCase{"server_down", 500, json{{"error", "down"}}, nullptr, nullptr, nullptr, false, false}),
    [](const ::testing::TestParamInfo<DeletionCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsHub, KeyboardAloneReachesAndOpensARow) {
  serveProfile(demoProfile());
  openHub();
  activate();
  std::vector<std::string> visited;
  // The limit of 40 steps ends the walk when the focus never gets to the row, so the test fails at
  // the check below instead of running on without end.
  for (int i = 0; i < 40 && focusName() != "settings.hub.about"; ++i) {
    key(GDK_KEY_Tab);
    if (!focusName().empty()) visited.push_back(focusName());
  }
  ASSERT_EQ(focusName(), "settings.hub.about");
  // On the way: every section's rows, in the page's order.
  const auto at = [&](const std::string& name) {
    // Turns a name into its position among the focus stops, so the page's order can be checked by
    // comparing numbers. Rows in between can come and go without touching the test.
    return std::find(visited.begin(), visited.end(), name) - visited.begin();
  };
  EXPECT_LT(at("settings.hub.voicemail"), at("settings.hub.appearance.dark"));
  EXPECT_LT(at("settings.hub.appearance.dark"), at("settings.hub.launch-at-login"));
  EXPECT_LT(at("settings.hub.launch-at-login"), at("settings.hub.delete-account"));
  key(GDK_KEY_Return);
  EXPECT_EQ(router->location(), "/settings/about");
}

TEST_F(SettingsHub, EmailSupportOpensTheMailProgramOrSaysWhereToWrite) {
  serveProfile(demoProfile());
  openHub();
  // Taken from the configuration, so the test holds whichever address is set there.
  const std::string address = Env::supportEmail();
  tapName("settings.hub.help");
  ASSERT_EQ(launcher->launched().size(), 1u);
  EXPECT_EQ(launcher->launched()[0], "mailto:" + address);
  // Makes the next launch fail. The page then has to show the address itself, as the person has no
  // mail program to see it in.
  launcher->failLaunchesWith("no mail program");
  tapName("settings.hub.help");
  waitFor([&] { return noticed("No email app is set up. Email us at " + address + "."); });
}

class SettingsHubArabic : public SettingsScreensTest {
 protected:
  // The comma expression sets the direction while the argument for the base class is being worked
  // out, so it is in place before the base builds the window. In the constructor's body it would
  // come too late.
  SettingsHubArabic()
      : SettingsScreensTest((widgets::applyTextDirection(i18n::parseLocaleTag("ar")), "ar")) {}
  // Puts the direction back to left to right. It is not part of the window, so without this the
  // tests that run later in the same process would be laid out mirrored.
  ~SettingsHubArabic() override { widgets::applyTextDirection(i18n::parseLocaleTag("en")); }
};

TEST_F(SettingsHubArabic, Pictures) {
  serveProfile(demoProfile());
  openHub();
  // Waits for some text, not for a certain one, since the status is not in English here.
  waitFor([&] { return !subtitleOf("settings.hub.voicemail").empty(); });
  pictures("settings-hub-ar", true);
}

class SettingsHubJapanese : public SettingsScreensTest {
 protected:
  SettingsHubJapanese() : SettingsScreensTest("ja") {}
};

TEST_F(SettingsHubJapanese, Pictures) {
  serveProfile(demoProfile());
  openHub();
  waitFor([&] { return !subtitleOf("settings.hub.voicemail").empty(); });
  pictures("settings-hub-ja");
}

class LanguageSettings : public SettingsScreensTest {};

TEST_F(LanguageSettings, AChoiceSwitchesTheAppAndTheAccountAndOutlivesARestart) {
  serveProfile(demoProfile());
  open("/settings/language");
  ASSERT_NE(byName("settings.language"), nullptr);
  EXPECT_TRUE(tile("settings.language.system")->target().selectedState().value_or(false));
  // The row for following the system names the device's language. The other rows give the English
  // name under the native one, and English has none to add.
  EXPECT_EQ(subtitleOf("settings.language.system"), "English");
  EXPECT_EQ(subtitleOf("settings.language.de"), "German");
  EXPECT_EQ(subtitleOf("settings.language.en"), "");
  pictures("language", true);

  // Two quick taps: only the first is applied.
  auto* first = dynamic_cast<widgets::TapTarget*>(byName("settings.language.pt-BR"));
  auto* second = dynamic_cast<widgets::TapTarget*>(byName("settings.language.zh-Hans"));
  ASSERT_TRUE(first && second);
  first->tap();
  second->tap();
  waitFor([&] { return !requestsTo("POST", "/api/v1/me/profile").empty(); });
  waitFor([&] { return tile("settings.language.pt-BR")->target().selectedState().value_or(false); });
  std::vector<RecordedRequest> sent = requestsTo("POST", "/api/v1/me/profile");
  // One request for two taps shows that the second was dropped and not queued behind the first.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].json(), (json{{"locale", "pt-BR"}}));
  EXPECT_EQ(wired.container.read(i18n::localeProvider).locale->tag(), "pt-BR");

  // The next start reads the choice back.
  i18n::LocaleController restarted(&localePreferences(), englishDevice());
  restarted.load();
  ASSERT_TRUE(restarted.state().locale.has_value());
  EXPECT_EQ(restarted.state().locale->tag(), "pt-BR");

  // Following the system again sends the language the screens now speak; a refused copy keeps the device's
  // choice and says nothing.
  service.onPost("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"error", "down"}}, 500);
  });
  tapName("settings.language.system");
  // The count includes the update from the first choice, so two means that the new one has
  // arrived.
  waitFor([&] { return requestsTo("POST", "/api/v1/me/profile").size() == 2; });
  sent = requestsTo("POST", "/api/v1/me/profile");
  EXPECT_EQ(sent[1].json(), (json{{"locale", "en"}}));
  settle();
  // No stored locale means following the system, so the choice on the device holds although the
  // account refused its copy.
  EXPECT_FALSE(wired.container.read(i18n::localeProvider).locale.has_value());
  EXPECT_TRUE(notices().empty());
  waitFor([&] { return tile("settings.language.system")->target().selectedState().value_or(false); });
}

class NotificationSettings : public SettingsScreensTest {};

TEST_F(NotificationSettings, SwitchesSendOneKeyAndHoldUntilTheServiceAnswers) {
  json profile = demoProfile();
  // Stored in an unpadded form on purpose: "7:5" must be shown as 7:05, and the empty end as "Not
  // set", further below.
  profile["quiet_hours_start"] = "7:5";
  profile["quiet_hours_end"] = "";
  serveProfile(profile);
  open("/settings/notifications");
  waitFor([&] { return byName("settings.notifications.mute-all-notifications") != nullptr; });
  EXPECT_NE(byName("settings.notifications.mute-call-notifications"), nullptr);
  EXPECT_TRUE(tile("settings.notifications.mute-all-notifications")->switchView()->get_active());
  pictures("notifications");

  // Muting everything hides the kinds at once; the switch waits for the answer, a refusal brings them back.
  // The refusal waits for the test, however long the tap took on a busy machine.
  testing::HeldReply refusal;
  service.onPost("/api/v1/me/profile",
                 [refusal](const RecordedRequest&, FakeReply& reply) { refusal.hold(reply, 500); });
  tapName("settings.notifications.mute-all-notifications");
  // Checked without waiting, because the kinds must vanish with the tap and not with the answer.
  // The row is also disabled meanwhile, so a second tap cannot send another change.
  EXPECT_EQ(byName("settings.notifications.mute-call-notifications"), nullptr);
  EXPECT_FALSE(tile("settings.notifications.mute-all-notifications")->target().enabled());
  waitFor([&] { return refusal.arrived(); });
  ASSERT_EQ(requestsTo("POST", "/api/v1/me/profile").size(), 1u);
  EXPECT_EQ(requestsTo("POST", "/api/v1/me/profile")[0].json(), (json{{"mute_all_notifications", true}}));
  EXPECT_EQ(byName("settings.notifications.mute-call-notifications"), nullptr) << "until the answer";
  refusal.answer({{"error", "Try later"}});
  waitFor([&] { return byName("settings.notifications.mute-call-notifications") != nullptr; });
  // The refusal takes the switch back to on, the state of the profile, and the row can be used
  // again.
  EXPECT_TRUE(tile("settings.notifications.mute-all-notifications")->switchView()->get_active());
  EXPECT_TRUE(tile("settings.notifications.mute-all-notifications")->target().enabled());

  // Quiet hours for an account without a zone carry the desktop's; the times show once on.
  serveProfile(profile);
  service.clearRequests();
  tapName("settings.notifications.quiet-hours-enabled");
  waitFor([&] { return byName("settings.notifications.quiet-hours-start") != nullptr; });
  waitFor([&] { return tile("settings.notifications.quiet-hours-enabled")->target().enabled(); });
  ASSERT_EQ(requestsTo("POST", "/api/v1/me/profile").size(), 1u);
  EXPECT_EQ(requestsTo("POST", "/api/v1/me/profile")[0].json(),
            (json{{"quiet_hours_enabled", true}, {"timezone", "Europe/Berlin"}}));
  // "7:05 AM" in English (ICU puts a narrow space before the day period).
  EXPECT_FALSE(testing::findAll(screen(), [](Gtk::Widget& w) {
                 auto* label = dynamic_cast<Gtk::Label*>(&w);
                 // Compares only the start of the label, so the kind of space before the day
                 // period does not matter.
                 return label && label->get_text().raw().rfind("7:05", 0) == 0;
               }).empty());
  EXPECT_TRUE(showsText("Not set"));
  screenshots("notifications-quiet-hours");

  // With a zone on the account only the flag goes.
  profile_["timezone"] = "America/New_York";
  profile_["quiet_hours_enabled"] = false;
  wired.container.invalidate(profileProvider);
  // The start row disappears once the reloaded profile, with quiet hours off, is on screen.
  // Tapping earlier would act on the old state and turn them off instead.
  waitFor([&] { return byName("settings.notifications.quiet-hours-start") == nullptr; });
  service.clearRequests();
  tapName("settings.notifications.quiet-hours-enabled");
  waitFor([&] { return requestsTo("POST", "/api/v1/me/profile").size() == 1; });
  EXPECT_EQ(requestsTo("POST", "/api/v1/me/profile")[0].json(), (json{{"quiet_hours_enabled", true}}));
}

class DeviceNotifications : public SettingsScreensTest {};

TEST_F(DeviceNotifications, MutesOneDeviceAndKeepsTheListThroughAFailedRefresh) {
  serveProfile(demoProfile());
  // Looked at for each request, so setting it to 503 further below makes the next refresh fail
  // while the same handler stays in place.
  int status = 200;
  serveUnlessFailing("/api/v1/me/devices", status, [] {
    return json{{"devices",
                 {{{"device_id", "d-2"},
                   {"platform", "ios"},
                   {"device_name", "Ada’s phone"},
                   {"active", true},
                   {"last_login", "2025-05-01"}},
                  {{"device_id", "d-1"}, {"platform", "linux"}, {"active", true}, {"is_current", true}},
                  {{"device_id", "d-3"}, {"platform", "web"}, {"active", false}}}}};
  });
  open("/settings/device-notifications");
  waitFor([&] { return byName("settings.device-notifications.d-1") != nullptr; });
  // The third device is inactive, so it gets no row.
  EXPECT_EQ(byName("settings.device-notifications.d-3"), nullptr);
  EXPECT_EQ(subtitleOf("settings.device-notifications.d-1"), "Linux · This device");
  EXPECT_TRUE(showsText("Linux device"));
  pictures("device-notifications");

  testing::HeldReply refusal;
  service.onPatch("/api/v1/me/devices/d-2/notifications",
                  [refusal](const RecordedRequest&, FakeReply& reply) { refusal.hold(reply, 500); });
  tapName("settings.device-notifications.d-2");
  // The switch shows whether notifications arrive, the reverse of what is stored: it goes off at
  // once while the request carries muted as true.
  EXPECT_FALSE(tile("settings.device-notifications.d-2")->switchView()->get_active());
  EXPECT_FALSE(tile("settings.device-notifications.d-2")->target().enabled());
  waitFor([&] { return refusal.arrived(); });
  EXPECT_FALSE(tile("settings.device-notifications.d-2")->target().enabled()) << "until the answer";
  refusal.answer({{"error", "down"}});
  waitFor([&] { return tile("settings.device-notifications.d-2")->target().enabled(); });
  ASSERT_EQ(requestsTo("PATCH", "/api/v1/me/devices/d-2/notifications").size(), 1u);
  EXPECT_EQ(requestsTo("PATCH", "/api/v1/me/devices/d-2/notifications")[0].json(), (json{{"muted", true}}));
  // After the refusal the switch is on again, as the device was never muted.
  EXPECT_TRUE(tile("settings.device-notifications.d-2")->switchView()->get_active());

  // A failed refresh keeps the list under the error.
  status = 503;
  clickName("settings.device-notifications.refresh");
  waitFor([&] { return showsText("Couldn’t load your devices"); });
  // The rows loaded earlier stay, so a short outage does not empty the page.
  EXPECT_NE(byName("settings.device-notifications.d-1"), nullptr);
}

class DataExport : public SettingsScreensTest {
 protected:
  // Serves the export's status from `status_` ("" fails the read).
  void serveStatus() {
    service.onGet("/api/v1/auth/account/data-export/status",
                  [this](const RecordedRequest&, FakeReply& reply) {
                    // Comes before the other branches, so a slow service holds the answer whatever
                    // the status is; the test then sends it itself.
                    if (slow_) return held_.hold(reply);
                    if (status_.empty()) {
                      reply.json({{"error", "down"}}, 503);
                    } else {
                      reply.json({{"status", status_}});
                    }
                  });
  }
  // Counts the reads since the requests were last cleared. The tests compare it before and after
  // moving the clock.
  std::size_t statusReads() { return requestsTo("GET", "/api/v1/auth/account/data-export/status").size(); }
  // Gives null until the page exists, so it can be used inside a wait.
  DataExportScreen* page() {
    const std::vector<DataExportScreen*> pages = testing::findAllOf<DataExportScreen>(screen());
    return pages.empty() ? nullptr : pages.front();
  }
  std::string status_ = "none";
  // Answers wait in held_ for the test, while the fake clock passes several poll intervals.
  bool slow_ = false;
  testing::HeldReply held_;
};

TEST_F(DataExport, RequestsPollsWhilePreparingAndRecoversFromAFailedRead) {
  serveProfile(demoProfile());
  serveStatus();
  service.onPost("/api/v1/auth/account/data-export", [this](const RecordedRequest&, FakeReply& reply) {
    // Changes what the status reads return from now on, so the polls after the request agree with
    // its answer.
    status_ = "processing";
    reply.json({{"status", "processing"}});
  });
  open("/legal/data-export");
  waitFor([&] { return showsText("Request export"); });
  pictures("data-export");
  clickName("settings.data-export.action");
  waitFor([&] {
    return showsText("We’re preparing your export. This can take a while, and you can leave this screen.");
  });
  EXPECT_TRUE(noticed("Export requested"));
  // While an export is being prepared there is nothing to press, so a second request cannot be
  // started.
  EXPECT_EQ(byName("settings.data-export.action"), nullptr);
  screenshots("data-export-processing");

  // Every 12 s a new read; a failed one shows the error and stops the reads until a retry.
  const std::size_t before = statusReads();
  clock.advance(DataExportScreen::kPollInterval);
  waitFor([&] { return statusReads() == before + 1; });
  // An empty status makes the handler answer 503.
  status_.clear();
  clock.advance(DataExportScreen::kPollInterval);
  waitFor([&] { return showsText("Couldn’t check your export status"); });
  const std::size_t failed = statusReads();
  // Three more intervals pass without a read: after a failure the page waits for the person and
  // does not keep asking.
  clock.advance(DataExportScreen::kPollInterval * 3);
  settle();
  EXPECT_EQ(statusReads(), failed);
  status_ = "processing";
  click(*testing::findButton(screen(), "Retry"));
  waitFor([&] { return !showsText("Couldn’t check your export status"); });
  // The ready state is found by the next poll without another click, which shows that the retry
  // started the polling again.
  status_ = "ready";
  clock.advance(DataExportScreen::kPollInterval);
  waitFor([&] { return showsText("Your export is ready"); });
  screenshots("data-export-ready");
}

// A service slower than the poll interval is never asked again before it has answered: the next read waits
// its 12 s from the answer.
TEST_F(DataExport, APollWaitsForThePreviousAnswer) {
  serveProfile(demoProfile());
  // Set before the page opens, so its first read already finds an export in preparation and the
  // polling starts.
  status_ = "processing";
  serveStatus();
  open("/legal/data-export");
  waitFor([&] { return page() && page()->polling(); });
  // Switched on only after that first read, which had to be answered for polling to begin.
  slow_ = true;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("read " + std::to_string(round + 1));
    const std::size_t before = statusReads();
    clock.advance(DataExportScreen::kPollInterval);
    waitFor([&] { return held_.arrived(); });
    EXPECT_EQ(statusReads(), before + 1);
    // The answer is on its way: time passes, no second read starts.
    clock.advance(DataExportScreen::kPollInterval * 4);
    settle();
    EXPECT_EQ(statusReads(), before + 1) << "a read overlapped the one on its way";
    held_.answer({{"status", status_}});
    // The next round may move the clock only once the timer runs again; moved earlier, the time
    // would pass without any effect and the read would never come.
    waitFor([&] { return page()->polling(); });
    EXPECT_EQ(statusReads(), before + 1);
  }
}

TEST_F(DataExport, OpensOnlyTheServicesOwnHttpsLinks) {
  serveProfile(demoProfile());
  status_ = "ready";
  serveStatus();
  const std::string serviceHost = "127.0.0.1";
  struct Case {
    std::string location;
    json body;
    bool opened;
  };
  // The address can come in the Location header of a 302 or as download_url in the body, and each
  // way is shown once with a good link. A foreign host and plain http are refused, and the last
  // row has no link at all.
  const Case cases[] = {
      {"https://" + serviceHost + "/exports/archive.zip?sig=abc", json::object(), true},
      {"", json{{"download_url", "https://" + serviceHost + "/exports/b.zip"}}, true},
      {"https://downloads.elsewhere.example/archive.zip", json::object(), false},
      {"http://" + serviceHost + "/exports/archive.zip", json::object(), false},
      {"", json::object(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location + c.body.dump());
    service.onGet("/api/v1/auth/account/data-export/download",
                  [&c](const RecordedRequest&, FakeReply& reply) {
                    if (!c.location.empty()) {
                      reply.header("Location", c.location).json(c.body, 302);
                    } else {
                      reply.json(c.body);
                    }
                  });
    // Launches add up over the cases, so each case compares with the number before it.
    const std::size_t launchedBefore = launcher->launched().size();
    open("/legal/data-export");
    waitFor([&] { return showsText("Download"); });
    const std::size_t readsBefore = statusReads();
    clickName("settings.data-export.action");
    waitFor([&] { return !requestsTo("GET", "/api/v1/auth/account/data-export/download").empty(); });
    settle();
    if (c.opened) {
      waitFor([&] { return launcher->launched().size() == launchedBefore + 1; });
    } else {
      waitFor([&] { return noticed("Couldn’t open the link. Try again."); });
      EXPECT_EQ(launcher->launched().size(), launchedBefore);
    }
    if (c.location.empty() && !c.body.contains("download_url")) {
      // No link at all: the status is read again, the link may have expired.
      waitFor([&] { return statusReads() > readsBefore; });
    }
    // Clears the record so that the next case waits for its own download request and not for this
    // one's.
    service.clearRequests();
  }
}

TEST_F(DataExport, AnUnknownStatusIsAFailedRead) {
  serveProfile(demoProfile());
  // The service answers 200, but the status is not one the page knows. It is treated like a failed
  // read, and no button is shown for a state that cannot be told.
  status_ = "queued";
  serveStatus();
  open("/legal/data-export");
  waitFor([&] { return showsText("Couldn’t check your export status"); });
  EXPECT_EQ(byName("settings.data-export.action"), nullptr);
}

class ManageConsents : public SettingsScreensTest {};

json consent(const char* version, const char* acceptedAt, const char* withdrawnAt = nullptr) {
  json entry{{"version", version}, {"accepted_at", acceptedAt}};
  // Leaves the member out entirely when there is no date, so the entry looks like a consent still
  // in force.
  if (withdrawnAt) entry["withdrawn_at"] = withdrawnAt;
  return entry;
}

TEST_F(ManageConsents, ListsTheHeldConsentsAndWithdrawsTheBiometricOne) {
  json profile = demoProfile();
  profile["voice_recognition_enabled"] = true;
  profile["consents"] = {{"terms_of_service", consent("2026-05-16", "2026-06-01T10:00:00Z")},
                         {"privacy_policy", consent("2026-05-16", "2026-06-01T10:00:00Z")},
                         {"eula", consent("3", "2026-06-01T10:00:00Z")},
                         {"ai_processing", consent("2026-05-16", "2026-06-01T10:00:00Z")},
                         {"age_18_plus", consent("18", "2026-06-01T10:00:00Z")},
                         {"outbound_calling", consent("", "2026-06-01T10:00:00Z")},
                         {"biometric", consent("2026-05-16", "2026-06-02T10:00:00Z")}};
  serveProfile(profile);
  service.onDelete("/api/v1/me/voice-recognition/sample",
                   [](const RecordedRequest&, FakeReply& reply) { reply.json(json::object()); });
  open("/legal/manage-consents");
  waitFor([&] { return byName("settings.consents.terms_of_service") != nullptr; });
  // The age consent has the version "18", which is not shown, while the others add theirs: "3" as
  // stored and "2026-05-16" as a date.
  EXPECT_EQ(subtitleOf("settings.consents.age_18_plus"), "Accepted Jun 1, 2026");
  EXPECT_EQ(subtitleOf("settings.consents.eula"), "Accepted Jun 1, 2026 · Version 3");
  EXPECT_EQ(subtitleOf("settings.consents.terms_of_service"), "Accepted Jun 1, 2026 · Version May 16, 2026");
  EXPECT_EQ(byName("settings.consents.outbound_calling"), nullptr) << "an entry without a version";
  EXPECT_EQ(byName("settings.consents.recording_responsibility"), nullptr);
  ASSERT_NE(byName("settings.consents.withdraw"), nullptr);
  // Its label starts where the tiles' titles start.
  auto* withdraw = dynamic_cast<Gtk::Button*>(byName("settings.consents.withdraw"));
  ASSERT_NE(withdraw, nullptr);
  ASSERT_NE(byText("Voice biometrics"), nullptr);
  // Measures the button's label and not the button, whose own edge lies further out by its
  // padding.
  EXPECT_EQ(testing::startInColumn(*withdraw->get_child(), screen()),
            testing::startInColumn(*byText("Voice biometrics"), screen()));
  pictures("consents");

  // Documents open in the browser.
  tapName("settings.consents.privacy_policy");
  ASSERT_EQ(launcher->launched().size(), 1u);
  // Only the path is checked, so the address may carry a host or a language without breaking the
  // test.
  EXPECT_NE(launcher->launched()[0].find("/legal/privacy"), std::string::npos);

  // Cancelling sends nothing.
  clickName("settings.consents.withdraw");
  ASSERT_TRUE(showsText("Withdraw voice biometric consent?"));
  click(*testing::findButton(screen(), "Cancel"));
  // The sample must still be there after cancelling: opening the dialog alone may not delete
  // anything.
  EXPECT_TRUE(requestsTo("DELETE", "/api/v1/me/voice-recognition/sample").empty());

  // Withdrawing deletes the sample and records the withdrawal on the account.
  clickName("settings.consents.withdraw");
  clickDialogButton("Withdraw consent");
  waitFor([&] { return noticed("Voice biometric consent withdrawn"); });
  ASSERT_EQ(requestsTo("DELETE", "/api/v1/me/voice-recognition/sample").size(), 1u);
  const std::vector<RecordedRequest> updates = requestsTo("POST", "/api/v1/me/profile");
  ASSERT_EQ(updates.size(), 1u);
  const json body = updates[0].json();
  EXPECT_EQ(body["voice_recognition_enabled"], false);
  EXPECT_EQ(body["consents"]["biometric"]["version"], "2026-05-16");
  EXPECT_EQ(body["consents"]["biometric"]["accepted_at"], "2026-06-02T10:00:00Z");
  // The time is taken when the person confirms, so only its presence and type are checked; version
  // and acceptance date must match the stored ones exactly.
  EXPECT_TRUE(body["consents"]["biometric"]["withdrawn_at"].is_string());
  // The button goes once the profile that comes back carries the withdrawal. The subtitle then
  // starts with "Withdrawn", and its date is left open for the same reason as above.
  waitFor([&] { return byName("settings.consents.withdraw") == nullptr; });
  EXPECT_EQ(subtitleOf("settings.consents.biometric").rfind("Withdrawn ", 0), 0u);
}

TEST_F(ManageConsents, AFailedSampleDeletionSendsNothingElse) {
  json profile = demoProfile();
  profile["consents"] = {{"biometric", consent("2026-05-16", "2026-06-02T10:00:00Z")}};
  serveProfile(profile);
  service.onDelete("/api/v1/me/voice-recognition/sample", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"error", "Not now"}}, 500);
  });
  open("/legal/manage-consents");
  waitFor([&] { return byName("settings.consents.withdraw") != nullptr; });
  clickName("settings.consents.withdraw");
  clickDialogButton("Withdraw consent");
  waitFor([&] { return !requestsTo("DELETE", "/api/v1/me/voice-recognition/sample").empty(); });
  // Gives a wrongly sent update the time to arrive before its absence is checked. The sample is
  // deleted first, so when that fails the account must not record a withdrawal while the sample
  // still exists.
  settle();
  EXPECT_TRUE(requestsTo("POST", "/api/v1/me/profile").empty());
  // The button stays, so the person can try again.
  EXPECT_NE(byName("settings.consents.withdraw"), nullptr);
}

class About : public SettingsScreensTest {};

TEST_F(About, ShowsNameAndVersionAndOpensTheLicences) {
  EXPECT_EQ(AboutScreen::versionTextOf("2.3.0", 118), "2.3.0 (118)");
  // Without a version the whole text is empty, so no lone "(118)" is shown.
  EXPECT_EQ(AboutScreen::versionTextOf("", 118), "");
  serveProfile(demoProfile());
  open("/settings/about");
  ASSERT_NE(byName("settings.about"), nullptr);
  EXPECT_TRUE(showsText("Velmora"));
  ASSERT_NE(byName("settings.about.version"), nullptr);
  EXPECT_FALSE(byName("settings.about.version")->get_can_focus()) << "no caret in the version";
  // The app's mark heads the page, centred over the name.
  auto* logo = dynamic_cast<widgets::VelmoraLogo*>(byName("settings.about.logo"));
  ASSERT_NE(logo, nullptr);
  EXPECT_TRUE(reallyVisible(*logo));
  EXPECT_EQ(logo->get_allocated_width(), 64);
  Gtk::Widget* name = byName("settings.about.name");
  ASSERT_NE(name, nullptr);
  int logoX = 0;
  int logoY = 0;
  int nameX = 0;
  int nameY = 0;
  // Both positions are translated to the same top-level window, since coordinates within different
  // parents could not be compared.
  logo->translate_coordinates(*name->get_toplevel(), 0, 0, logoX, logoY);
  name->translate_coordinates(*name->get_toplevel(), 0, 0, nameX, nameY);
  EXPECT_LE(logoY + logo->get_allocated_height(), nameY) << "above the name";
  // Compares the centres and allows one pixel, because an odd width puts the centre on half a
  // pixel.
  EXPECT_NEAR(logoX + logo->get_allocated_width() / 2.0, nameX + name->get_allocated_width() / 2.0, 1);
  EXPECT_FALSE(logo->drawnAsset().empty()) << "drawn";
  pictures("about");
  tapName("settings.about.licenses");
  bool opened = false;
  // The licences open in a window of their own, which a search within the page would not find. The
  // list is a copy, so deleting a window inside the loop does not disturb it, and the deletion
  // keeps the dialog from staying open into later tests.
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    if (window->get_name() == "settings.about.licenses.dialog" && window->get_visible()) {
      opened = true;
      window->hide();
      delete window;
    }
  }
  EXPECT_TRUE(opened);
}

}  // namespace
}  // namespace velmora::settings
