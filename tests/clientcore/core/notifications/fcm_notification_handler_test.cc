// What a click or a button on a notification does, end to end: the notification goes to a notification
// server of the test's own on a private session bus, the server plays the user's press, and the handler
// answers or rejects the call it names, or brings the window up and opens the payload's location on a
// headless router with the locations notifications lead to. Hostile and unknown payloads open nothing.
#include "clientcore/core/notifications/fcm_notification_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/notifications/notification_tap_location.h"
#include "clientcore/core/platform/freedesktop_notifications.h"
#include "engine/router/router.h"
#include "tests/clientcore/core/notifications/notification_test_bus.h"
#include "tests/support/fake_notification_server.h"
#include "tests/support/log_capture.h"
#include "tests/support/platform_fakes/fake_audio_player.h"
#include "tests/support/platform_fakes/fake_window_manager.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

using testing::FakeNotificationServer;
using testing::runMainLoopUntil;
using testing::runUntilDone;

// The locations notifications lead to, as the route table has them.
engine::RouterConfig notificationRoutes() {
  // The pages share one factory, since these tests look at locations and not at widgets.
  auto screen = std::make_shared<engine::ScreenFactory>();
  auto page = [&](std::string path) { return engine::GoRoute{.path = std::move(path), .screen = screen}; };
  engine::RouterConfig config;
  config.initialLocation = "/splash";
  // "/build" and "/login" are routes here although no notification may open them, and "/job/:id"
  // would match "/job/create". Their refusal in the tests below must therefore come from the
  // handler, not from a router that lacks the page.
  config.routes = {page("/splash"),     page("/dashboard"),
                   page("/actions"),    page("/phone"),
                   page("/profile"),    page("/settings/security"),
                   page("/sms/:phone"), page("/conversation/:id"),
                   page("/job/:id"),    page("/build"),
                   page("/login")};
  return config;
}

// Holds the real notification service, alert service, router and handler, with fakes for the
// server, the window and the audio. The slots given to the handler write into the vectors and
// counters below, which the tests then compare.
class NotificationClicksTest : public ::testing::Test {
 public:
  // The member initialisers run before this body, so the handler and its services already exist
  // when the bus and the server are set up. The tests call initialize() only afterwards.
  NotificationClicksTest() {
    (void)testing::notificationTestBus();
    server = std::make_unique<FakeNotificationServer>();
  }

  // Called from the initialiser of the handler member, so it may use only members declared above
  // that one. The lambdas capture the fixture and read its members when they are called, which is
  // how a later change of the catalog reaches the handler.
  FCMNotificationHandlerDependencies dependencies() {
    return {.notifications = notifications,
            .windowManager = windowManager,
            .alerts = &alerts,
            .navigate =
                [this](const std::string& location) {
                  // The text is recorded before the router parses it, so a test can tell what the
                  // handler asked for from where the router ended up.
                  navigations.push_back(location);
                  router.go(location);
                },
            .localizations = [this] { return catalog; }};
  }

  // Kept apart from dependencies() because the call engine may come later: one test initialises
  // with empty slots and sets these afterwards.
  NotificationCallSlots callSlots() {
    return {.answerCall = [this](const std::string& id) { answered.push_back(id); },
            .rejectCall = [this](const std::string& id) { rejected.push_back(id); },
            .callActive = [this] { return callActive; },
            .openTopUpOverCall = [this] { ++topUpsOverCall; }};
  }

  // The server's number of the `index`th notification, once it has it.
  std::uint32_t serverId(std::size_t index) {
    // The notification reaches the server over the bus while the main loop runs, hence the wait.
    // If it never comes, the at() below throws instead of reading past the end.
    EXPECT_TRUE(runMainLoopUntil([&] { return server->notifies().size() > index; }));
    return server->notifies().at(index).assignedId;
  }

  // Shows a notification with `payload`, clicks it and waits until the handler has logged the click.
  void click(std::optional<std::string> payload, testing::LogCapture& log) {
    // The number of notifications received so far is the index of the next one: with two on the
    // server, the new one is number 2. This holds only if the earlier ones have already arrived.
    const std::size_t index = server->notifies().size();
    // The log keeps growing during a test, so the wait looks for a count above this one and not
    // for a fixed number.
    const int taps = log.count("Local notification tap");
    alerts.showGenericNotification("Title", "Body", std::nullopt, std::move(payload));
    // "default" is the action key for a click on the notification itself, as opposed to one of its
    // buttons.
    server->invokeAction(serverId(index), "default");
    ASSERT_TRUE(runMainLoopUntil([&] { return log.count("Local notification tap") > taps; }));
  }

  // Presses a button on the notification with the given index, counted from 0 in order of arrival.
  // Dismissed notifications keep their index, so an old one can still be pressed. A failed ASSERT
  // here leaves only this helper, and the test itself goes on.
  void press(std::size_t notification, const std::string& action, testing::LogCapture& log) {
    const int taps = log.count("Local notification tap");
    server->invokeAction(serverId(notification), action);
    ASSERT_TRUE(runMainLoopUntil([&] { return log.count("Local notification tap") > taps; }));
  }

  // Rings for a call and waits until show() has finished. The last two texts are the button
  // labels; the tests press by action key.
  void announce(const std::string& callId) {
    runUntilDone(alerts.show(callId, "Incoming call", "From Ada", "Accept", "Reject"));
  }

  std::unique_ptr<FakeNotificationServer> server;
  // The order of the members matters: the alerts need the notifications, and the handler needs
  // nearly everything above it.
  std::shared_ptr<FreedesktopNotifications> notifications =
      std::make_shared<FreedesktopNotifications>(FreedesktopNotificationsOptions{.appName = "Velmora"});
  std::shared_ptr<testing::FakeWindowManager> windowManager = std::make_shared<testing::FakeWindowManager>();
  IncomingCallAlertService alerts{notifications, std::make_shared<testing::FakeAudioPlayerFactory>()};
  engine::Router router{notificationRoutes()};
  std::shared_ptr<const AppLocalizations> catalog = i18n::lookupAppLocalizations(i18n::Locale("en"));
  // The locations the handler asked for, in order and as it spelled them, whatever the router made
  // of them.
  std::vector<std::string> navigations;
  std::vector<std::string> answered;
  std::vector<std::string> rejected;
  // What the callActive slot answers; it is read anew at each question, so a test can change it
  // between clicks.
  bool callActive = false;
  int topUpsOverCall = 0;
  // Declared last so that it is built after the members dependencies() reads, and destroyed before
  // the alerts it holds a bare pointer to.
  FCMNotificationHandler handler{dependencies()};
};

TEST_F(NotificationClicksTest, TheButtonsReachTheCallTheirNotificationAnnounces) {
  testing::LogCapture log;
  runUntilDone(handler.initialize(callSlots()));
  announce("CA-1");
  // Hidden first, so that the visible window below can only be the work of the press.
  windowManager->hide();
  press(0, "accept_call", log);
  EXPECT_EQ(answered, std::vector<std::string>{"CA-1"});
  EXPECT_EQ(log.count("Call accepted from notification action"), 1);
  // The window comes up first, even from the tray.
  EXPECT_TRUE(windowManager->isVisible());
  EXPECT_TRUE(windowManager->isFocused());
  // The call buttons go to the call slots and open no location.
  EXPECT_TRUE(navigations.empty());

  // The alert for CA-1 hasn't been dismissed yet, so its second button still names a ringing call.
  press(0, "reject_call", log);
  EXPECT_EQ(rejected, std::vector<std::string>{"CA-1"});
  EXPECT_EQ(log.count("Call rejected from notification action"), 1);

  // The first call's ring ended and a second call rings: the first notification's buttons, still on the
  // desktop, never reach the second call.
  runUntilDone(alerts.dismiss("CA-1"));
  announce("CA-2");
  // Notification 0 still belongs to CA-1. Both presses must be ignored, which makes the two log
  // lines counted below, and neither list of calls may grow.
  press(0, "accept_call", log);
  press(0, "reject_call", log);
  EXPECT_EQ(answered, std::vector<std::string>{"CA-1"});
  EXPECT_EQ(rejected, std::vector<std::string>{"CA-1"});
  EXPECT_EQ(log.count("Call action ignored: that call no longer rings"), 2);
  // Notification 1 is the one announced for CA-2, so the same button key now answers the second
  // call.
  press(1, "accept_call", log);
  EXPECT_EQ(answered, (std::vector<std::string>{"CA-1", "CA-2"}));

  // A button key on an event notification names no call.
  alerts.showGenericNotification("New event", "Dentist", std::nullopt, "/actions");
  // The event is the third notification and thus number 2. Its payload is a location, so the
  // handler has no call to pass on even though the key is that of a call button.
  press(2, "accept_call", log);
  EXPECT_EQ(answered.size(), 2u);
  EXPECT_EQ(log.count("Call action ignored: the notification announces no call"), 1);
}

TEST_F(NotificationClicksTest, WithoutTheCallEngineAButtonIsOnlyLogged) {
  testing::LogCapture log;
  // Empty slots stand for a start without the call engine.
  runUntilDone(handler.initialize({}));
  announce("CA-1");
  press(0, "accept_call", log);
  EXPECT_EQ(log.count("Call action ignored: no call engine yet"), 1);
  // The slots can be set after initialize(), and the notification already on the desktop then
  // works without being sent again.
  handler.setCallSlots(callSlots());
  press(0, "accept_call", log);
  EXPECT_EQ(answered, std::vector<std::string>{"CA-1"});
}

TEST_F(NotificationClicksTest, AClickOpensOnlyALocationTheRouteTableKnows) {
  testing::LogCapture log;
  runUntilDone(handler.initialize(callSlots()));
  // A payload with a leading slash is taken as a location; "sms:", "conversation:" and "job:" name
  // a kind and a value; "dashboard" has to match exactly. Only the first colon separates, so
  // "conversation:abc_1:x" has the id "abc_1:x". A known form with a bad value is logged as
  // refused, and any other text as an unknown format.
  const struct {
    const char* payload;
    std::optional<std::string> opens;  // none: the router stays where it is
    const char* logged;
  } cases[] = {
      {"/conversation/C-1", "/conversation/C-1", "Navigating via route path"},
      {"/sms/%2B1%20555%200100", "/sms/%2B1%20555%200100", "Navigating via route path"},
      {"/job/J-42", "/job/J-42", "Navigating via route path"},
      {"/actions", "/actions", "Navigating via route path"},
      {"/phone", "/phone", "Navigating via route path"},
      {"/settings/security", "/settings/security", "Navigating via route path"},
      {"/profile?tab=2", "/profile?tab=2", "Navigating via route path"},
      {"sms:+15550100", "/sms/%2B15550100", "Navigating to SMS"},
      {"sms:+1 555 0100", "/sms/%2B1%20555%200100", "Navigating to SMS"},
      {"conversation:abc_1:x", "/conversation/abc_1:x", "Navigating to conversation | id=abc_1:x"},
      {"job:J-7", "/job/J-7", "Navigating to job detail | jobId=J-7"},
      {"dashboard", "/dashboard", "Navigating to dashboard"},
      // Hostile or unknown: refused.
      {"dashboard ", std::nullopt, "Unknown payload format"},
      {"Dashboard", std::nullopt, "Unknown payload format"},
      {"https://evil.example/phish", std::nullopt, "Unknown payload format"},
      {"javascript:alert(1)", std::nullopt, "Unknown payload format"},
      {"", std::nullopt, "Unknown payload format"},
      {"/job/create", std::nullopt, "Notification location refused"},
      {"/conversation/..%2F..%2Fsettings", std::nullopt, "Notification location refused"},
      {"/conversation/C-1/../../settings/security", std::nullopt, "Notification location refused"},
      {"/conversation/C-1#/settings/security", std::nullopt, "Notification location refused"},
      {"/conversation/C%00", std::nullopt, "Notification location refused"},
      {"//evil.example/dashboard", std::nullopt, "Notification location refused"},
      {"/build", std::nullopt, "Notification location refused"},
      {"/login", std::nullopt, "Notification location refused"},
      {"/unknown/place", std::nullopt, "Notification location refused"},
      {"/actions?next=https://evil.example", std::nullopt, "Notification location refused"},
      {"sms:../settings", std::nullopt, "Notification location refused"},
      {"sms:", std::nullopt, "Notification location refused"},
      {"conversation:a/b", std::nullopt, "Notification location refused"},
      {"conversation:\xe2\x80\xae"
       "C-1",
       std::nullopt, "Notification location refused"},
      {"job:create", std::nullopt, "Notification location refused"},
  };
  for (const auto& c : cases) {
    // Every case starts from the same page, so a refused payload can be recognised by the router
    // still being there.
    router.go("/splash");
    navigations.clear();
    windowManager->hide();
    // Several cases expect the same message, so each compares with the count from before its own
    // click.
    const int logged = log.count(c.logged);
    // The string is always present here, even for "", which is an unknown format; the missing
    // payload is tried after the loop.
    click(std::string(c.payload), log);
    EXPECT_EQ(log.count(c.logged), logged + 1) << c.payload;
    EXPECT_TRUE(windowManager->isVisible()) << c.payload << ": the window comes up in any case";
    if (c.opens) {
      // Comparing the whole vector also proves that the handler navigated exactly once.
      EXPECT_EQ(navigations, std::vector<std::string>{*c.opens}) << c.payload;
      // The router may spell the location in its canonical form, so the expected text is passed
      // through the same parser first.
      EXPECT_EQ(router.location(), engine::RouteLocation::parse(*c.opens).toString()) << c.payload;
    } else {
      EXPECT_TRUE(navigations.empty()) << c.payload;
      EXPECT_EQ(router.location(), "/splash") << c.payload;
    }
  }

  // A notification without a payload only brings the window up.
  router.go("/phone");
  // No payload at all is a normal case with a log line of its own, unlike the empty text above.
  click(std::nullopt, log);
  EXPECT_EQ(log.count("Payload is null, no navigation"), 1);
  EXPECT_EQ(router.location(), "/phone");
}

TEST_F(NotificationClicksTest, TheCreditsLocationKeepsACallInProgress) {
  testing::LogCapture log;
  runUntilDone(handler.initialize(callSlots()));
  const struct {
    const char* name;
    bool callActive;
    std::string payload;
    // How often the top-up slot is called for this click.
    int topUps;
  } cases[] = {
      {"during a call", true, std::string(kTopUpOverCallLocation), 1},
      {"without a call", false, std::string(kTopUpOverCallLocation), 0},
      {"another location during a call", true, "/profile?tab=1", 0},
  };
  for (const auto& c : cases) {
    topUpsOverCall = 0;
    navigations.clear();
    // Set before the click, because the handler asks the slot while it deals with the press.
    callActive = c.callActive;
    click(c.payload, log);
    EXPECT_EQ(topUpsOverCall, c.topUps) << c.name;
    // The location goes to navigate unchanged in all three cases. During a call the credits
    // location calls the top-up slot as well, and not in its place.
    EXPECT_EQ(navigations, std::vector<std::string>{c.payload}) << c.name;
  }
}

TEST_F(NotificationClicksTest, TheClickLabelFollowsTheLanguage) {
  runUntilDone(handler.initialize(callSlots()));
  alerts.showGenericNotification("New event", "Dentist");
  ASSERT_TRUE(runMainLoopUntil([&] { return server->notifies().size() == 1; }));
  // The list alternates between keys and labels, so "default" is the key and the text after it is
  // what the user reads.
  EXPECT_EQ(server->notifies()[0].actions, (std::vector<std::string>{"default", "Open Velmora"}));

  catalog = i18n::lookupAppLocalizations(i18n::Locale("de"));
  // The localizations slot hands out whatever the catalog member holds, so the swap has to come
  // before the refresh.
  runUntilDone(handler.refreshNotificationCategories());
  alerts.showGenericNotification("Neuer Termin", "Zahnarzt");
  ASSERT_TRUE(runMainLoopUntil([&] { return server->notifies().size() == 2; }));
  EXPECT_EQ(server->notifies()[1].actions, (std::vector<std::string>{"default", catalog->trayMenuOpen()}));
  // Without this check the one above would also pass if the German text were the same as the
  // English and the label had never changed.
  EXPECT_NE(catalog->trayMenuOpen(), "Open Velmora");

  // No catalog to read: English.
  catalog = nullptr;
  // The refresh with no catalog has to put the English label back and not keep the German one from
  // before.
  runUntilDone(handler.refreshNotificationCategories());
  alerts.showGenericNotification("New event", "Dentist");
  ASSERT_TRUE(runMainLoopUntil([&] { return server->notifies().size() == 3; }));
  EXPECT_EQ(server->notifies()[2].actions, (std::vector<std::string>{"default", "Open Velmora"}));
}

TEST_F(NotificationClicksTest, FailuresOfTheSetUpAndTheWindowAreLoggedAndTheRestGoesOn) {
  testing::LogCapture log;
  // A second handler without the notification service and the window manager; its navigate and
  // localizations slots stay empty too.
  FCMNotificationHandler without({.notifications = nullptr, .windowManager = nullptr, .alerts = &alerts});
  runUntilDone(without.initialize(callSlots()));
  EXPECT_EQ(log.count("INITIALIZATION FAILED"), 1);
  // A refresh after the failed set-up must still finish, although there is no service to refresh.
  runUntilDone(without.refreshNotificationCategories());

  runUntilDone(handler.initialize(callSlots()));
  // The log covers both handlers, so a count of one shows that the failed set-up didn't report
  // success.
  EXPECT_EQ(log.count("Initialized successfully"), 1);
  // From here on the fake window manager fails, so the click below meets an error before it gets
  // to the navigation.
  windowManager->failWith("No window");
  click("/actions", log);
  EXPECT_EQ(log.count("windowManager show/focus failed"), 1);
  EXPECT_EQ(router.location(), "/actions") << "the navigation goes on";
}

}  // namespace
}  // namespace velmora
