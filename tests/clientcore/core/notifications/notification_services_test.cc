// The notification side wired as the start-up wires it: a provider container with the session store, the
// device id and the REST client's address, the platform's notifications on a private session bus, and the
// live events it presents. A live event goes through the gate to the desktop and its click publishes the
// location of its place; a ring is approved with the gate's receipt; the refresh slot mends a 401.
#include "clientcore/core/notifications/notification_services.h"

#include <gtest/gtest.h>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/auth_tokens.h"
#include "clientcore/core/events/calendar_events.h"
#include "clientcore/core/events/job_events.h"
#include "clientcore/core/platform/freedesktop_notifications.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/clientcore/core/notifications/notification_test_bus.h"
#include "tests/support/fake_notification_server.h"
#include "tests/support/log_capture.h"
#include "tests/support/platform_fakes/fake_audio_player.h"
#include "tests/support/platform_fakes/fake_window_manager.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

using testing::FakeNotificationServer;
using testing::FakeReply;
using testing::FakeService;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

// Runs the complete notification side against fakes at its outer edges: an HTTP service for the
// gate and a notification server on a private bus. The fixture stores a session and a device id,
// provides the platform services, and lets a queue of status codes decide how the gate replies.
// Each test builds its own NotificationServices from that container, then publishes events, asks
// for ring approvals or raises call alerts, and reads the result from the fakes. Traffic over the
// bus and HTTP arrives through the main loop, so tests wait for a condition or drain the loop
// before they check.
constexpr const char* kGatePath = "/api/v1/me/notification-delivery";

class NotificationWiringTest : public ::testing::Test {
 public:
  NotificationWiringTest() {
    (void)testing::notificationTestBus();
    server = std::make_unique<FakeNotificationServer>();
    platform.provide<engine::platform::DesktopNotifications>(
        std::make_shared<FreedesktopNotifications>(FreedesktopNotificationsOptions{.appName = "Velmora"}));
    platform.provide<engine::platform::AudioPlayerFactory>(audio);
    platform.provide<engine::platform::WindowManager>(windowManager);
    // The session has to be in the keyring before a test lets the gate ask, since the bearer token
    // and user_id of the request come from there and not from the test's owner function.
    runUntilDone(wired.keyring->write(std::string(AuthTokens::kAccessTokenKey), "T-1"));
    runUntilDone(wired.keyring->write(std::string(AuthTokens::kUserIdKey), "U-1"));
    // The id is created by the store and not fixed, so the tests keep it to compare with the
    // device_id sent to the gate and to address a ring to this device.
    deviceId = runUntilDone(wired.deviceIds->getOrCreateDeviceId());
    service.onGet(kGatePath, [this](const RecordedRequest&, FakeReply& reply) {
      // Each request uses up one status and an empty list means 200. With {401} the first request
      // is rejected and its retry succeeds; the body is gateAnswer in both cases.
      const int status = statuses.empty() ? 200 : statuses.front();
      if (!statuses.empty()) statuses.erase(statuses.begin());
      reply.json(gateAnswer, status);
    });
  }

  // Declared before `wired`, whose API settings are built from this service's address.
  FakeService service;
  testing::AuthTestContainer wired{
      service,
      {engine::overrideWithValue(
          apiClientSettingsProvider,
          std::make_shared<const ApiClientSettings>(ApiClientSettings{service.baseUrl() + "/api/v1"}))}};
  std::unique_ptr<FakeNotificationServer> server;
  std::shared_ptr<testing::FakeAudioPlayerFactory> audio =
      std::make_shared<testing::FakeAudioPlayerFactory>();
  std::shared_ptr<testing::FakeWindowManager> windowManager = std::make_shared<testing::FakeWindowManager>();
  engine::PlatformServices platform;
  std::string deviceId;
  nlohmann::json gateAnswer = {{"allowed", true}};
  std::vector<int> statuses;
};

TEST_F(NotificationWiringTest, ALiveEventReachesTheDesktopAndItsClickOpensItsPlace) {
  testing::LogCapture log;
  NotificationServices notifications(notificationServicesSetup(wired.container, platform));
  std::vector<std::string> opened;
  engine::Subscription clicks =
      notifications.locations().listen([&](const std::string& location) { opened.push_back(location); });
  // While the services live, the shared gate is the very object they own.
  EXPECT_EQ(&NotificationDelivery::shared(), &notifications.delivery());
  runUntilDone(notifications.handler().initialize({}));

  std::optional<std::string> owner("U-1");
  // The owner is captured by reference, so assigning `owner` further down changes the account for
  // later events without subscribing again.
  const std::vector<engine::Subscription> presenting =
      notifications.presentLiveEvents(wired.container, [&owner] { return owner; });
  live::jobEvents.publish(wired.container,
                          live::JobStatusChanged::fromJson(
                              {{"status", "completed"}, {"objective", "Book a table"}, {"job_id", "J-1"}}));
  ASSERT_TRUE(runMainLoopUntil([&] { return server->notifies().size() == 1; }));
  EXPECT_EQ(server->notifies()[0].summary, "Call task completed");
  EXPECT_EQ(server->notifies()[0].body, "Book a table");
  // The notification protocol lists actions as pairs of key and label. "default" is the key
  // reported when the notification itself is clicked, and it is the one invoked below.
  EXPECT_EQ(server->notifies()[0].actions, (std::vector<std::string>{"default", "Open Velmora"}));

  ASSERT_EQ(service.requests().size(), 1u);
  const RecordedRequest& asked = service.requests()[0];
  EXPECT_EQ(asked.query,
            (engine::http::QueryParameters{
                {"kind", "job_status"}, {"channel", "push"}, {"user_id", "U-1"}, {"device_id", deviceId}}));
  EXPECT_EQ(asked.headers.get("Authorization"), "Bearer T-1");

  // The click names the id the server assigned, and the services have to lead that back to the
  // job's path. It then publishes the location and brings up the window.
  server->invokeAction(server->notifies()[0].assignedId, "default");
  ASSERT_TRUE(runMainLoopUntil([&] { return !opened.empty(); }));
  EXPECT_EQ(opened, std::vector<std::string>{"/job/J-1"});
  EXPECT_TRUE(windowManager->isVisible());

  // An event of another account's stream shows nothing.
  owner = "U-2";
  live::jobEvents.publish(wired.container,
                          live::JobStatusChanged::fromJson({{"status", "completed"}, {"job_id", "J-2"}}));
  // The session store still holds U-1 while the owner is now U-2. The counts stay at one, so the
  // event was dropped before the gate was asked and not through its answer.
  testing::drainMainLoop();
  EXPECT_EQ(service.requests().size(), 1u);
  EXPECT_EQ(server->notifies().size(), 1u);
}

TEST_F(NotificationWiringTest, ARingIsApprovedForThisDeviceWithTheGatesReceipt) {
  NotificationServices notifications(notificationServicesSetup(wired.container, platform));
  const NotificationServices::RingApproval approve = notifications.ringApproval();
  gateAnswer = {{"allowed", true}, {"presentation_receipt", "R-9"}};
  // This ring names no user_id, which is accepted; the approval fills in the account along with
  // the device, the kind and the receipt from the gate.
  EXPECT_EQ(runUntilDone(approve({{"call_id", "CA-1"}, {"device_id", deviceId}}, std::string("U-1"))),
            (nlohmann::json{{"user_id", "U-1"},
                            {"device_id", deviceId},
                            {"notification_kind", "call_incoming"},
                            {"presentation_receipt", "R-9"}}));
  // Rings ask on the channel in_app_call, where the live events ask on push.
  EXPECT_EQ(service.requests().back().query.at(1),
            (std::pair<std::string, std::string>{"channel", "in_app_call"}));
  EXPECT_EQ(runUntilDone(approve({{"call_id", "CA-2"}, {"device_id", "another-device"}}, std::string("U-1"))),
            std::nullopt);
  EXPECT_EQ(runUntilDone(approve({{"call_id", "CA-3"}, {"user_id", "U-2"}, {"device_id", deviceId}},
                                 std::string("U-1"))),
            std::nullopt);
  gateAnswer = {{"allowed", false}};
  EXPECT_EQ(runUntilDone(approve({{"call_id", "CA-4"}, {"device_id", deviceId}}, std::string("U-1"))),
            std::nullopt);
  // The two are CA-1 and CA-4. CA-2 names another device and CA-3 another account, and both are
  // turned down without a request; CA-4 is asked about and refused.
  EXPECT_EQ(service.requests().size(), 2u) << "only this device's rings for this account are asked about";
}

TEST_F(NotificationWiringTest, TheRefreshSlotMendsAnExpiredToken) {
  NotificationServices notifications(notificationServicesSetup(wired.container, platform));
  int refreshes = 0;
  notifications.setSessionRefresh([this, &refreshes]() -> engine::Task<bool> {
    ++refreshes;
    // The refresh stores the new session through the session store, as the account service does.
    const AuthTokenResponse renewed = testing::sessionOf("U-1", "T-2");
    // The new token has to be stored before the task returns true, because the gate's second
    // attempt reads the token from the store again.
    engine::Task<bool> stored = wired.container.read(authTokensProvider)->persistSecureAuthFields(renewed);
    co_return co_await std::move(stored);
  });
  statuses = {401};
  const std::vector<engine::Subscription> presenting =
      notifications.presentLiveEvents(wired.container, [] { return std::optional<std::string>("U-1"); });
  live::calendarEvents.publish(wired.container,
                               live::CalendarEventCreated::fromJson({{"id", "E-1"}, {"title", "Dentist"}}));
  ASSERT_TRUE(runMainLoopUntil([&] { return server->notifies().size() == 1; }));
  // One rejected request leads to one refresh and one repeat, which makes two requests with the
  // second one carrying T-2.
  EXPECT_EQ(refreshes, 1);
  ASSERT_EQ(service.requests().size(), 2u);
  EXPECT_EQ(service.requests()[1].headers.get("Authorization"), "Bearer T-2");
}

TEST_F(NotificationWiringTest, TheHooksStopWithTheServices) {
  // Declared outside the block so that the subscriptions outlive the services. The event published
  // afterwards then tests that the services themselves have stopped, not that nobody was
  // subscribed.
  std::vector<engine::Subscription> presenting;
  {
    NotificationServices notifications(notificationServicesSetup(wired.container, platform));
    presenting =
        notifications.presentLiveEvents(wired.container, [] { return std::optional<std::string>("U-1"); });
  }
  EXPECT_THROW(NotificationDelivery::shared(), std::logic_error);
  live::calendarEvents.publish(wired.container, live::CalendarEventCreated::fromJson({{"title", "Dentist"}}));
  testing::drainMainLoop();
  EXPECT_TRUE(service.requests().empty());
  EXPECT_TRUE(server->notifies().empty());
}

TEST_F(NotificationWiringTest, WithoutButtonsOnTheDesktopTheWindowOffersTheCallUnderTheSameRules) {
  testing::LogCapture log;
  // The old server has to go first, as a bus name has one owner at a time. The new one reports
  // only the "body" capability, so the desktop offers no buttons and the prompt in the window is
  // needed.
  server.reset();
  server = std::make_unique<FakeNotificationServer>(std::vector<std::string>{"body"});
  NotificationServices notifications(notificationServicesSetup(wired.container, platform));
  std::vector<IncomingCallPrompt> shown;
  std::vector<std::string> dismissed;
  std::function<void(bool)> answer;
  notifications.setWindowCallPrompt(
      {.show =
           [&](const IncomingCallPrompt& prompt, std::function<void(bool)> a) {
             shown.push_back(prompt);
             // Kept beyond the call so that the test can press the banner itself, and press it
             // again after the ring has ended.
             answer = std::move(a);
           },
       .dismiss = [&](const std::string& callId) { dismissed.push_back(callId); }});
  std::vector<std::string> calls;
  runUntilDone(notifications.handler().initialize(
      {.answerCall = [&](const std::string& id) { calls.push_back("answer " + id); },
       .rejectCall = [&](const std::string& id) { calls.push_back("reject " + id); }}));

  const struct {
    const char* callId;
    bool accept;
    const char* expected;
  } presses[] = {{"CA-1", true, "answer CA-1"}, {"CA-2", false, "reject CA-2"}};
  for (const auto& press : presses) {
    SCOPED_TRACE(press.callId);
    const std::size_t before = shown.size();
    runUntilDone(notifications.alerts().show(press.callId, "Incoming call", "From Ada", "Accept", "Reject"));
    ASSERT_TRUE(runMainLoopUntil([&] { return shown.size() == before + 1; }));
    EXPECT_EQ(shown.back(),
              (IncomingCallPrompt{press.callId, "Incoming call", "From Ada", "Accept", "Reject"}));
    // The hook is called before answer() returns, so `calls` can be read without running the loop.
    answer(press.accept);
    EXPECT_EQ(calls.back(), press.expected);
    runUntilDone(notifications.alerts().dismiss(press.callId));
    EXPECT_EQ(dismissed.back(), press.callId);
  }
  // The prompt in the window comes in addition to the desktop's notification and does not replace
  // it.
  EXPECT_TRUE(runMainLoopUntil([&] { return server->notifies().size() == 2; }))
      << "the desktop shows each call";

  // A banner pressed after its ring ended (or after the services went) answers nothing.
  answer(true);
  // `answer` still belongs to CA-2, which was dismissed at the end of the loop. Accepting it now
  // adds no third entry and leaves one line in the log.
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(log.count("Call action ignored: that call no longer rings"), 1);
}

}  // namespace
}  // namespace velmora
