// The device limit screen in a real window against the fake service: a sign-in past the plan's limit held
// on the screen, a removal that gives this device full access and finishes the sign-in, a removal while the
// plan still has no room, a removal confirmed while another runs (it waits, its row busy), the rows of each
// kind of device, a failed and an empty list (a failed first load ends the placeholder, in each look), and
// signing out.
#include "clientcore/features/devices/device_management_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/device_list_tile.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/autofill_field.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/skeletons/shimmer_loading.h"
#include "clientcore/features/auth/login_screen.h"
#include "tests/clientcore/features/auth/sign_in_window.h"

namespace velmora::devices {
namespace {

using testing::FakeReply;
using testing::FakeService;
using testing::RecordedRequest;
using testing::SignInWindow;

// Drives the device limit screen through its widgets and checks the outcome in the window, in the
// screen's state and in the requests that the fake service received. Most tests sign in with a
// session of scope device_mgmt_only, which leads to /device-management; the removal tests then
// press a row's button and confirm. The answer of check-space decides what follows: with room the
// session is refreshed to a full one and the window moves to /splash, without room the list is
// loaded again. Handlers are registered before the window opens, and replies need the main loop,
// so the tests wait for a step's effect before they go on.
nlohmann::json sessionBody(const std::string& scope, const std::string& access) {
  // The refresh token is derived from the access token, "full-1" giving "refresh-full-1", so the
  // tokens of the limited and the full session differ.
  return {{"access_token", access}, {"refresh_token", "refresh-" + access},
          {"user_id", "U-1"},       {"scope", scope},
          {"device_limit", 2},      {"token_version", 1}};
}

nlohmann::json devices() {
  // The rows differ on purpose in what they lack: D-phone has an empty name, D-old has no name at
  // all and a platform without a label of its own. D-old is also inactive, which is why
  // active_count is 2 for three rows and just meets the limit.
  return {{"devices",
           {{{"device_id", "D-this"},
             {"platform", "linux"},
             {"device_name", "Workstation"},
             {"active", true},
             {"is_current", true},
             {"last_login", "2020-03-04T10:00:00Z"}},
            {{"device_id", "D-phone"}, {"platform", "ios"}, {"device_name", ""}, {"active", true}},
            {{"device_id", "D-old"}, {"platform", "beos"}, {"active", false}}}},
          {"device_limit", 2},
          {"active_count", 2}};
}

// Signs in through the sign-in screen with a session the service limits to device management.
void signInPastTheLimit(SignInWindow& window) {
  window.go("/login");
  auto& login = window.screen<auth::LoginScreen>();
  login.fields().emailField().field().entry()->set_text("ada@example.com");
  login.fields().passwordField().field().entry()->set_text("secret-1");
  login.submitButton().clicked();
  // The route has to be reached first, since the next wait looks up the screen that it shows.
  ASSERT_TRUE(window.waitFor([&] { return window.location() == "/device-management"; })) << window.location();
  // Callers go on to the rows at once, so the first load must be over when this helper returns.
  ASSERT_TRUE(window.waitFor([&] { return !window.screen<DeviceManagementScreen>().state().loading; }));
}

// Presses the row's remove button of `deviceId` and confirms in the dialog.
void removeAndConfirm(SignInWindow& window, const std::string& deviceId) {
  for (auto* tile : testing::findAllOf<widgets::DeviceListTile>(window.window())) {
    if (tile->device().deviceId == deviceId) {
      // The row of this device and those of inactive devices carry no remove button, so asking for
      // D-this or D-old fails here.
      ASSERT_NE(tile->removeButton(), nullptr);
      tile->removeButton()->clicked();
      break;
    }
  }
  // Gives the dialog time to open before its button is looked for; the settle at the end does the
  // same for the effect of the confirmation.
  window.settle();
  Gtk::Widget* confirm =
      testing::findButton(window.window(), window.texts().devicesDevicelisttileRemoveDeviceTooltip());
  ASSERT_NE(confirm, nullptr) << "the confirmation is open";
  dynamic_cast<Gtk::Button&>(*confirm).clicked();
  window.settle();
}

// Holds the replies that the tests share: sign-in, list, removal and profile. The answers of
// check-space and of the refresh are left to the single test, because they decide where a removal
// leads. A test can register a route again to put its own reply in place, as the one with the
// waiting removal does for the list and the DELETE.
class DeviceManagementTest : public ::testing::Test {
 protected:
  DeviceManagementTest() {
    service.onPost("/api/v1/auth/signin", [](const RecordedRequest&, FakeReply& reply) {
      reply.json(sessionBody("device_mgmt_only", "limited"));
    });
    // The reply is the same three rows every time, so D-phone is still listed after its removal.
    // Tests on this handler therefore count the requests and do not look for a missing row.
    service.onGet("/api/v1/me/devices", [this](const RecordedRequest&, FakeReply& reply) {
      ++listed;
      reply.json(devices());
    });
    service.onDelete("/api/v1/me/devices/:id", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"removed", true}});
    });
    service.onGet("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) { reply.json({}); });
  }
  FakeService service;
  int listed = 0;
};

TEST_F(DeviceManagementTest, ARemovalThatFreesRoomFinishesTheSignInWithAFullSession) {
  service.onPost("/api/v1/me/devices/check-space", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"has_space", true}});
  });
  // The new token has a value of its own, "full-1", so the checks below can tell it from the
  // "limited" one of the sign-in.
  service.onPost("/api/v1/auth/refresh",
                 [](const RecordedRequest&, FakeReply& reply) { reply.json(sessionBody("full", "full-1")); });
  SignInWindow window(service);
  signInPastTheLimit(window);
  removeAndConfirm(window, "D-phone");
  ASSERT_TRUE(window.waitFor([&] { return window.location() == "/splash"; })) << window.location();
  EXPECT_EQ(
      window.notices(),
      std::vector<std::string>{window.texts().devicesDevicemanagementscreenDeviceRemovedFullAccessResto()});
  bool removed = false;
  // The shared DELETE handler keeps no record, so the removal is looked up among the requests the
  // service received.
  for (const auto& request : service.requests()) {
    if (request.method == "DELETE" && request.path == "/api/v1/me/devices/D-phone") removed = true;
  }
  EXPECT_TRUE(removed);
  // The new session has to show in both places: the token service reports the full scope, and the
  // keyring holds "full-1" where "limited" was written at sign-in.
  auto tokens = window.container().read(authTokensProvider);
  EXPECT_EQ(tokens->getScope(), "full");
  EXPECT_EQ(testing::runUntilDone(window.wired().keyring->read("auth_token")),
            std::optional<std::string>("full-1"));
}

TEST_F(DeviceManagementTest, WithoutRoomTheListIsLoadedAgainAndTheScreenStays) {
  service.onPost("/api/v1/me/devices/check-space", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"has_space", false}});
  });
  SignInWindow window(service);
  signInPastTheLimit(window);
  // Signing in has already loaded the list, so later loads are counted from here.
  const int before = listed;
  removeAndConfirm(window, "D-phone");
  ASSERT_TRUE(window.waitFor([&] { return !window.notices().empty(); }));
  EXPECT_EQ(window.notices(), std::vector<std::string>{
                                  window.texts().devicesDevicemanagementscreenDeviceRemovedSuccessfully()});
  EXPECT_EQ(window.location(), "/device-management");
  // Exactly one more load: a missing reload and a doubled one both fail.
  EXPECT_EQ(listed, before + 1);
  EXPECT_FALSE(window.screen<DeviceManagementScreen>().state().removingId);

  // F5 from inside the screen reloads, as pull-to-refresh does on a touch screen.
  window.screen<DeviceManagementScreen>().signOutButton().grab_focus();
  window.key(GDK_KEY_F5);
  // Two loads past the starting count, one from the removal and one from the key.
  EXPECT_TRUE(window.waitFor([&] { return listed == before + 2; }));
}

// A removal confirmed while another runs waits for it, its row busy, and follows it.
TEST_F(DeviceManagementTest, ARemovalConfirmedWhileAnotherRunsWaitsItsTurn) {
  // This test needs a list that shrinks and a second removable row, so it keeps its own copy with
  // D-tab added. The list handler and the DELETE handler both work on it by reference, and a
  // reload after a removal shows what is left.
  nlohmann::json list = devices();
  list["devices"].push_back({{"device_id", "D-tab"}, {"platform", "android"}, {"active", true}});
  service.onGet("/api/v1/me/devices",
                [&list](const RecordedRequest&, FakeReply& reply) { reply.json(list); });
  std::shared_ptr<testing::FakeStream> held;
  std::vector<std::string> removed;
  service.onDelete("/api/v1/me/devices/:id", [&](const RecordedRequest& request, FakeReply& reply) {
    const std::string id = request.params.at("id");
    // Recorded on arrival, so the order of this vector is the order in which the client sent its
    // removals.
    removed.push_back(id);
    auto& rows = list["devices"];
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i]["device_id"] == id) rows.erase(i);
    }
    if (id == "D-phone") {
      // Opens the reply without a body or an end, which keeps the removal of D-phone running for
      // as long as the test wants. A fixed delay would leave the dialog steps below racing against
      // it.
      held = reply.stream("application/json");
    } else {
      reply.json({{"removed", true}});
    }
  });
  service.onPost("/api/v1/me/devices/check-space", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"has_space", false}});
  });
  SignInWindow window(service);
  signInPastTheLimit(window);
  removeAndConfirm(window, "D-phone");
  // The second removal may be confirmed only once the first has reached the service, or it would
  // not be one that has to wait.
  ASSERT_TRUE(window.waitFor([&] { return held != nullptr; }));
  removeAndConfirm(window, "D-tab");
  auto& screen = window.screen<DeviceManagementScreen>();
  EXPECT_TRUE(screen.state().removalBusy("D-tab"));
  // Four rows are shown and two have a button: D-phone, which is being removed, and D-tab, which
  // is queued. Both must be insensitive; D-this and D-old have no button and are passed over.
  for (auto* tile : testing::findAllOf<widgets::DeviceListTile>(window.window())) {
    if (tile->removeButton()) {
      EXPECT_FALSE(tile->removeButton()->is_sensitive()) << tile->device().deviceId;
    }
  }
  window.screenshot("limit-removal-waiting", "devices");
  EXPECT_EQ(removed, std::vector<std::string>{"D-phone"}) << "one removal at a time";

  // The body goes out before the end so that the client gets a complete JSON reply. Only then may
  // the DELETE for D-tab follow.
  held->push("{\"removed\": true}");
  held->end();
  // Two recorded removals mean only that the second request has arrived; the cleared removingId
  // shows that it has been dealt with as well.
  ASSERT_TRUE(window.waitFor([&] { return removed.size() == 2 && !screen.state().removingId; }));
  EXPECT_EQ(removed, (std::vector<std::string>{"D-phone", "D-tab"}));
  EXPECT_TRUE(screen.state().queuedIds.empty());
  // Four rows less the two removed leaves D-this and D-old. The tiles are waited for separately
  // because they may follow the state later.
  ASSERT_TRUE(window.waitFor(
      [&] { return testing::findAllOf<widgets::DeviceListTile>(window.window()).size() == 2; }));
}

TEST_F(DeviceManagementTest, EachKindOfDeviceHasItsRow) {
  service.onPost("/api/v1/me/devices/check-space", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"has_space", false}});
  });
  SignInWindow window(service);
  signInPastTheLimit(window);
  const AppLocalizations& texts = window.texts();
  // The limit of 2 goes into the text twice, once as a number and once already formatted.
  EXPECT_TRUE(testing::findByText(window.window(), texts.deviceLimitReachedBody(2, "2")));
  struct Row {
    std::string id, title;
    bool removable;
  };
  // The rows stand in the order of the service's list. Only D-phone can be removed: D-this is the
  // current device and D-old is inactive. Their titles show a given name, the fallback with a
  // known platform label, and the fallback with the word for an unknown one.
  const std::vector<Row> rows = {
      {"D-this", "Workstation", false},
      {"D-phone", texts.deviceNotificationFallbackName("iOS"), true},
      {"D-old", texts.deviceNotificationFallbackName(texts.commonUnknown()), false}};
  const auto tiles = testing::findAllOf<widgets::DeviceListTile>(window.window());
  // The loop below indexes the tiles by row, so a differing count has to stop the test here.
  ASSERT_EQ(tiles.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(tiles[i]->device().deviceId, rows[i].id);
    EXPECT_TRUE(testing::findByText(*tiles[i], rows[i].title)) << rows[i].id;
    EXPECT_EQ(tiles[i]->removeButton() != nullptr, rows[i].removable) << rows[i].id;
  }
  EXPECT_TRUE(testing::findByText(*tiles[0], texts.devicesDevicelisttileThisDevice()));
  EXPECT_TRUE(testing::findByText(*tiles[2], texts.devicesInactive()));
  // A login of an earlier year is shown with its year.
  const auto subtitle = testing::findAll(*tiles[0], [](Gtk::Widget& w) {
    auto* label = dynamic_cast<Gtk::Label*>(&w);
    return label && label->get_text().find("2020") != std::string::npos;
  });
  EXPECT_FALSE(subtitle.empty());

  // The year only when it is not the current one.
  const auto now = std::chrono::sys_days(std::chrono::year(2024) / 6 / 1);
  // With the present set to 1 June 2024, a login in March 2024 belongs to the current year and one
  // in March 2023 does not, whatever day the test runs on. Both dates are far enough from New Year
  // that no time zone moves them into another year.
  const auto sameYear = utils::parseUtcInstant("2024-03-04T10:00:00Z");
  const auto earlier = utils::parseUtcInstant("2023-03-04T10:00:00Z");
  ASSERT_TRUE(sameYear && earlier);
  EXPECT_EQ(widgets::lastLoginText(texts, *sameYear, now).find("2024"), std::string::npos);
  EXPECT_NE(widgets::lastLoginText(texts, *earlier, now).find("2023"), std::string::npos);
}

TEST_F(DeviceManagementTest, AFailedLoadOffersARetryAndAnEmptyListSaysSo) {
  // A service of its own, because the fixture's list handler neither fails nor returns an empty
  // list.
  FakeService failing;
  int calls = 0;
  failing.onGet("/api/v1/me/devices", [&calls](const RecordedRequest&, FakeReply& reply) {
    // Only the first request fails. The error view must therefore come from that one reply, and
    // the press on retry must cause the second request, which brings the empty list.
    if (++calls == 1) {
      reply.json({{"code", "bad_request"}}, 400);
    } else {
      reply.json({{"devices", nlohmann::json::array()}, {"device_limit", 1}, {"active_count", 1}});
    }
  });
  SignInWindow window(failing);
  // The token is put straight into the keyring, so the screen opens without going through the
  // sign-in form.
  testing::runUntilDone(window.wired().keyring->write("auth_token", "limited"));
  window.go("/device-management");
  ASSERT_TRUE(window.waitFor([&] { return !window.screen<DeviceManagementScreen>().state().loading; }));
  auto errors = testing::findAllOf<widgets::RecoveryErrorView>(window.window());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(testing::findAllOf<widgets::ShimmerLoading>(window.window()).empty())
      << "the loading placeholder ends with the failed load";
  EXPECT_EQ(testing::findByName(window.window(), "devices.limit.loading"), nullptr);
  errors[0]->retryButton().clicked();
  // The call count alone turns 2 when the request arrives, while the state may still be loading;
  // both together mean the retry's reply has been taken in.
  ASSERT_TRUE(
      window.waitFor([&] { return calls == 2 && !window.screen<DeviceManagementScreen>().state().loading; }));
  EXPECT_TRUE(testing::findAllOf<widgets::RecoveryErrorView>(window.window()).empty());
  EXPECT_TRUE(
      testing::findByText(window.window(), window.texts().devicesDevicemanagementscreenNoDevicesFound()));
  // The limit of 1 can only come from the list reply, since no session reply was served in this
  // test.
  EXPECT_TRUE(testing::findByText(window.window(), window.texts().deviceLimitReachedBody(1, "1")));
}

// A failed first load ends the placeholder and shows the error with its retry, in every look of the screen.
TEST(DeviceManagementLooks, AFailedFirstLoadShowsItsErrorAndRetry) {
  // Four picks and not every combination: each width comes with both themes, and the two languages
  // besides English are spread over one compact and one wide look.
  const struct {
    const char* name;
    int width;
    theme::ThemeMode mode;
    const char* locale;
  } looks[] = {{"wide-light", 1280, theme::ThemeMode::light, "en"},
               {"compact-dark", 420, theme::ThemeMode::dark, "en"},
               {"compact-light-ar", 420, theme::ThemeMode::light, "ar"},
               {"wide-dark-ja", 1280, theme::ThemeMode::dark, "ja"}};
  for (const auto& look : looks) {
    SCOPED_TRACE(look.name);
    FakeService failing;
    // The reply has a status and no body, so the error must show without any JSON to read.
    failing.onGet("/api/v1/me/devices", [](const RecordedRequest&, FakeReply& reply) { reply.status(503); });
    SignInWindow window(failing, look.width, look.mode, {}, look.locale);
    testing::runUntilDone(window.wired().keyring->write("auth_token", "limited"));
    window.go("/device-management");
    ASSERT_TRUE(window.waitFor([&] { return !window.screen<DeviceManagementScreen>().state().loading; }));
    // Lets the widgets catch up with the state before they are counted and pictured.
    window.settle();
    EXPECT_EQ(testing::findAllOf<widgets::RecoveryErrorView>(window.window()).size(), 1u);
    EXPECT_TRUE(testing::findAllOf<widgets::ShimmerLoading>(window.window()).empty());
    // The text comes from the window's own language, so the same check holds for the Arabic and
    // Japanese looks.
    EXPECT_TRUE(testing::findByText(window.window(), window.texts().devicesLoadFailed()));
    // The look's name is part of the file name, which keeps the four pictures apart.
    window.screenshot(std::string("limit-first-load-failed-") + look.name, "devices");
  }
}

TEST_F(DeviceManagementTest, SignOutInsteadReturnsToTheSignIn) {
  service.onPost("/api/v1/auth/logout", [](const RecordedRequest&, FakeReply& reply) { reply.json({}); });
  SignInWindow window(service);
  signInPastTheLimit(window);
  window.screen<DeviceManagementScreen>().signOutButton().clicked();
  ASSERT_TRUE(window.waitFor([&] { return window.location() == "/login"; })) << window.location();
  // Being back on the sign-in screen is not enough: the limited token must be gone from the
  // keyring too.
  EXPECT_FALSE(testing::runUntilDone(window.wired().keyring->read("auth_token")).has_value());
}

// The sign-in screens' composition: in a wide window the content, its title and its way out sit in the
// card; in a compact one on the page, the way out in a bar at the bottom.
TEST_F(DeviceManagementTest, TheContentTakesTheSignInCardInWideWindowsOnly) {
  for (const int width : {1280, 420}) {
    SCOPED_TRACE(width);
    // The layout is expected to change at a width of 840, so 1280 counts as wide and 420 as
    // compact.
    const bool wide = width >= 840;
    SignInWindow window(service, width);
    signInPastTheLimit(window);
    auto& screen = window.screen<DeviceManagementScreen>();
    Gtk::Widget* card = nullptr;
    // Climbs from the sign-out button towards the screen and stops there, so a card outside the
    // screen does not count. The pointer stays null when no ancestor has the card's style class,
    // which is the result expected at 420.
    for (Gtk::Widget* w = screen.signOutButton().get_parent(); w && w != &screen; w = w->get_parent()) {
      if (w->get_style_context()->has_class(std::string(theme::css::kFormCard))) card = w;
    }
    EXPECT_EQ(card != nullptr, wide);
    // Checked at both widths, because the way out must be in view whether it sits in the card or
    // in the bar.
    EXPECT_TRUE(testing::reallyVisible(screen.signOutButton()));
    if (card) {
      // The title is searched inside the card and not in the whole window, which proves that it
      // shares the card with the button.
      EXPECT_NE(testing::findByText(*card, window.texts().devicesDevicemanagementscreenDeviceLimitReached()),
                nullptr);
    }
  }
}

}  // namespace
}  // namespace velmora::devices
