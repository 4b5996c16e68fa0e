// The profile's security section in a real window against the fake service: the daily code hidden until
// shown and computed again only when the day or the status changes, the status error with a code all the
// same, the expired-password warning, the custom-password card with its expiry and its deletion, and the
// pictures (build/screenshots/profile/).
#include "clientcore/features/profile/widgets/security_code_section.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "clientcore/core/auth/auth_tokens.h"
#include "clientcore/core/i18n/text_direction.h"
#include "clientcore/core/navigation/screens.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/views/settings_page.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "clientcore/features/profile/state/daily_code_card.h"
#include "clientcore/features/profile/state/daily_code_service.h"
#include "tests/clientcore/features/security/security_screen_fixture.h"
#include "tests/support/test_environment.h"

namespace velmora::profile {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;

// A secret of 32 bytes as the service hands it back.
const std::string kSecret = "MTIzNDU2Nzg5MDEyMzQ1Njc4OTAxMjM0NTY3ODkwMTI=";

// The section on a page of its own, as the profile frame hosts it.
class SectionHost : public SettingsPage {
 public:
  SectionHost(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
              engine::ProviderContainer& container, SecurityCodeSection::SetPasswordSheet sheet)
      : SettingsPage(*texts, context, texts->profileDailyCodeTitle(), "profile.security-host") {
    section = Gtk::make_managed<SecurityCodeSection>(texts, container, context.router(), std::move(sheet));
    column().pack_start(*section, Gtk::PACK_SHRINK);
    show_all();
  }
  SecurityCodeSection* section = nullptr;
};

class SecurityCodeSectionTest : public testing::SecurityScreensTest {
 protected:
  explicit SecurityCodeSectionTest(const std::string& locale = "en")
      : SecurityScreensTest(locale, "profile", [this](ScreenRegistry& registry) {
          engine::ProviderContainer& container = registry.container();
          registry.add(screens::profile, [this, &container](engine::Router& r,
                                                            const engine::RouterState& state) {
            return Gtk::make_managed<SectionHost>(texts, RouteContext(r, state), container,
                                                  [this]() -> engine::Task<bool> { co_return sheetAnswer; });
          });
        }) {
    testing::runUntilDone(wired.keyring->write(std::string(AuthTokens::kUserIdKey), "user-1"));
    service.onGet("/api/v1/me/daily-code", [this](const RecordedRequest&, FakeReply& reply) {
      if (statusFails) return void(reply.json({{"error", "down"}}, 500));
      reply.json(status);
    });
    service.onPost("/api/v1/me/daily-code",
                   [](const RecordedRequest&, FakeReply& reply) { reply.json(json::object()); });
    service.onDelete("/api/v1/me/custom-password", [this](const RecordedRequest&, FakeReply& reply) {
      if (deleteFails) return void(reply.json({{"code", "invalid_request"}, {"error", "no"}}, 400));
      status = {{"has_secret", true}, {"secret", kSecret}};
      reply.json(json::object());
    });
  }

  void openSection() {
    router->go("/profile");
    waitFor([&] {
      return byName("profile.security-code.digits") != nullptr ||
             byName("profile.custom-password") != nullptr;
    });
    settle();
  }
  std::string digitsName() {
    Gtk::Widget* digits = byName("profile.security-code.digits");
    if (!digits) return {};
    AtkObject* accessible = gtk_widget_get_accessible(digits->gobj());
    const char* name = atk_object_get_name(accessible);
    return name ? name : "";
  }
  SecurityCodeSection* section() {
    std::vector<SecurityCodeSection*> found = testing::findAllOf<SecurityCodeSection>(screen());
    return found.empty() ? nullptr : found.front();
  }
  // Clicks the dialog's button `text` (the last button of that text: the dialog lies above the page).
  void clickDialog(const std::string& text) {
    std::vector<Gtk::Widget*> found = testing::findAll(screen(), [&](Gtk::Widget& w) {
      auto* button = dynamic_cast<Gtk::Button*>(&w);
      return button && testing::reallyVisible(w) && testing::findByText(w, text) != nullptr;
    });
    ASSERT_FALSE(found.empty()) << text;
    click(*found.back());
  }
  void pictures(const std::string& name) {
    screenshots(name + "-wide");
    resize(420, 900);
    settle();
    screenshots(name + "-compact");
    resize(1024, 720);
    settle();
  }

  json status = {{"has_secret", true}, {"secret", kSecret}};
  bool statusFails = false;
  bool deleteFails = false;
  bool sheetAnswer = false;
};

TEST_F(SecurityCodeSectionTest, TheCodeIsHiddenUntilShownAndComesFromTheSharedSecret) {
  openSection();
  EXPECT_EQ(digitsName(), "Daily code, hidden");
  EXPECT_TRUE(showsText("Show code"));
  EXPECT_NE(byName("profile.security-code.set-password"), nullptr);
  pictures("security-code");

  click(*byName("profile.security-code.reveal"));
  settle();
  const std::string code = profile::generateDailyCode(kSecret);
  std::string spaced;
  for (char c : code) spaced += std::string(spaced.empty() ? "" : " ") + c;
  EXPECT_EQ(digitsName(), "Daily code " + spaced);
  EXPECT_TRUE(showsText("Hide code"));
  screenshots("security-code-shown");

  // The same day and status: the same code, still shown, and nothing sent.
  wired.container.invalidate(securityCodeStatusProvider);
  waitFor([&] { return requestsTo("GET", "/api/v1/me/daily-code").size() == 2; });
  settle();
  EXPECT_FALSE(section()->codeHidden());
  EXPECT_TRUE(requestsTo("POST", "/api/v1/me/daily-code").empty());
}

TEST_F(SecurityCodeSectionTest, AStatusErrorStillShowsACodeWithoutTheSetAction) {
  statusFails = true;
  openSection();
  EXPECT_TRUE(showsText("Couldn’t check for a custom password"));
  EXPECT_EQ(byName("profile.security-code.set-password"), nullptr);
  click(*byName("profile.security-code.reveal"));
  settle();
  EXPECT_EQ(digitsName().find("------"), std::string::npos) << "a local secret was made and used";
  pictures("security-code-status-error");
}

TEST_F(SecurityCodeSectionTest, AnExpiredPasswordWarnsAboveTheCode) {
  status = {{"has_secret", true},
            {"secret", kSecret},
            {"has_custom_password", true},
            {"custom_password_expired", true},
            {"expiration_days", 30}};
  openSection();
  EXPECT_NE(byName("profile.security-code.expired"), nullptr);
  EXPECT_TRUE(showsText("Your custom password expired. Use the daily code instead."));
  screenshots("security-code-expired");
}

TEST_F(SecurityCodeSectionTest, TheCustomPasswordCardShowsItsExpiryAndDeletes) {
  struct Case {
    json status;
    const char* expiry;
  };
  for (const Case& c : {Case{{{"has_custom_password", true},
                              {"expiration_days", 0},
                              {"custom_password_expires_at", "2031-03-04T10:00:00Z"}},
                             "Never expires"},
                        Case{{{"has_custom_password", true}, {"expiration_days", 90}}, "Expires Unknown"},
                        Case{{{"has_custom_password", true},
                              {"expiration_days", 90},
                              {"custom_password_expires_at", "2031-03-04T10:00:00Z"}},
                             "Expires Mar 4, 2031"}}) {
    SCOPED_TRACE(c.expiry);
    status = c.status;
    wired.container.invalidate(securityCodeStatusProvider);
    openSection();
    ASSERT_NE(byName("profile.custom-password"), nullptr);
    auto* expires = dynamic_cast<Gtk::Label*>(byName("profile.custom-password.expires"));
    ASSERT_NE(expires, nullptr);
    EXPECT_EQ(std::string(expires->get_text()), c.expiry);
  }
  pictures("custom-password");

  // Cancelled: nothing sent.
  click(*byName("profile.custom-password.delete"));
  waitFor([&] { return showsText("Delete custom password?"); });
  click(*testing::findButton(screen(), "Cancel"));
  settle();
  EXPECT_TRUE(requestsTo("DELETE", "/api/v1/me/custom-password").empty());

  // Refused: the card stays.
  deleteFails = true;
  click(*byName("profile.custom-password.delete"));
  waitFor([&] { return showsText("Delete custom password?"); });
  screenshots("custom-password-delete");
  clickDialog("Delete password");
  waitFor([&] { return requestsTo("DELETE", "/api/v1/me/custom-password").size() == 1 && !told().empty(); });
  EXPECT_NE(byName("profile.custom-password"), nullptr);

  deleteFails = false;
  click(*byName("profile.custom-password.delete"));
  waitFor([&] { return showsText("Delete custom password?"); });
  clickDialog("Delete password");
  waitFor([&] { return noticed("Custom password deleted"); });
  waitFor([&] { return byName("profile.security-code.digits") != nullptr; });
  EXPECT_EQ(byName("profile.custom-password"), nullptr);
}

TEST_F(SecurityCodeSectionTest, ASavedPasswordFromTheSheetIsAnnouncedAndACancelledOneIsNot) {
  openSection();
  click(*byName("profile.security-code.set-password"));
  settle();
  EXPECT_FALSE(noticed("Custom password saved"));
  sheetAnswer = true;
  click(*byName("profile.security-code.set-password"));
  waitFor([&] { return noticed("Custom password saved"); });
}

TEST(DailyCodeCardKey, FollowsTheDayAndEveryStatusField) {
  using namespace std::chrono;
  const system_clock::time_point lastMs =
      sys_days(year(2026) / 5 / 16) + hours(23) + minutes(59) + seconds(59) + milliseconds(999);
  const system_clock::time_point midnight = sys_days(year(2026) / 5 / 17);
  EXPECT_NE(profile::dailyCodeCacheKey(std::nullopt, lastMs),
            profile::dailyCodeCacheKey(std::nullopt, midnight));
  EXPECT_EQ(profile::dailyCodeCacheKey(std::nullopt, lastMs).rfind("fallback|", 0), 0u);
  const SecurityCodeStatus base = SecurityCodeStatus::fromJson({{"has_secret", true}, {"secret", "s"}});
  const std::string key = profile::dailyCodeCacheKey(base, midnight);
  for (const json& changed :
       {json{{"has_secret", false}, {"secret", "s"}}, json{{"has_secret", true}, {"secret", "t"}},
        json{{"has_secret", true}, {"secret", "s"}, {"daily_code", "123456"}},
        json{{"has_secret", true}, {"secret", "s"}, {"expiration_days", 3}},
        json{{"has_secret", true}, {"secret", "s"}, {"custom_password_expired", true}}}) {
    SCOPED_TRACE(changed.dump());
    EXPECT_NE(profile::dailyCodeCacheKey(SecurityCodeStatus::fromJson(changed), midnight), key);
  }
  EXPECT_EQ(profile::dailyCodeCacheKey(base, midnight + hours(5)), key);
}

class SecurityCodeSectionArabic : public SecurityCodeSectionTest {
 protected:
  SecurityCodeSectionArabic()
      : SecurityCodeSectionTest((widgets::applyTextDirection(i18n::parseLocaleTag("ar")), "ar")) {}
  ~SecurityCodeSectionArabic() override { widgets::applyTextDirection(i18n::parseLocaleTag("en")); }
};

TEST_F(SecurityCodeSectionArabic, Pictures) {
  openSection();
  click(*byName("profile.security-code.reveal"));
  settle();
  pictures("security-code-ar");
}

class SecurityCodeSectionJapanese : public SecurityCodeSectionTest {
 protected:
  SecurityCodeSectionJapanese() : SecurityCodeSectionTest("ja") {}
};

TEST_F(SecurityCodeSectionJapanese, Pictures) {
  status = {{"has_custom_password", true},
            {"expiration_days", 90},
            {"custom_password_expires_at", "2031-03-04T10:00:00Z"}};
  openSection();
  pictures("custom-password-ja");
}

}  // namespace
}  // namespace velmora::profile
