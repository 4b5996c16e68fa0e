// The notification side wired into the running program as the start-up wires it: the real event stream
// from the fake service, the real live event subscriptions, the real notification services with the desktop's
// notifications over D-Bus to a notification server of the test's own on a private session bus. A live event
// on the stream reaches the desktop once the delivery gate allowed it (and its click opens its place), an
// incoming offer rings only with the gate's approval, a refused gate request is mended with the stream's
// session refresh, and Accept and Reject on a call notification reach the call slots.
#include "clientcore/app/notification_wiring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientcore/app/live_event_dispatch.h"
#include "clientcore/core/events/call_events.h"
#include "clientcore/core/platform/freedesktop_notifications.h"
#include "tests/clientcore/core/events/sse_stream_fixture.h"
#include "tests/clientcore/core/notifications/notification_test_bus.h"
#include "tests/support/fake_notification_server.h"
#include "tests/support/platform_fakes/fake_audio_player.h"
#include "tests/support/platform_fakes/fake_window_manager.h"

namespace velmora {
namespace {

using nlohmann::json;
using testing::FakeNotificationServer;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

constexpr const char* kGatePath = "/api/v1/me/notification-delivery";

// The private bus comes before anything of the stream's fixture: its first request may connect GIO to the
// session bus, and the notifications must find the test's server on that bus.
struct PrivateBusFirst {
  PrivateBusFirst() { (void)testing::notificationTestBus(); }
};

// Base classes are built in the order they are listed, so PrivateBusFirst has to stay left of
// SSEStreamTest. With the two swapped, the stream's fixture would be built before the private bus
// exists.
class NotificationWiringTest : private PrivateBusFirst, public testing::SSEStreamTest {
 protected:
  NotificationWiringTest() {
    // The server is created before the desktop's notification client, so that the client finds it
    // on the bus.
    server = std::make_unique<FakeNotificationServer>();
    platform.provide<engine::platform::DesktopNotifications>(
        std::make_shared<FreedesktopNotifications>(FreedesktopNotificationsOptions{.appName = "Velmora"}));
    platform.provide<engine::platform::AudioPlayerFactory>(
        std::make_shared<testing::FakeAudioPlayerFactory>());
    platform.provide<engine::platform::WindowManager>(windowManager);
    // Takes one status from the front of gateStatuses per request and answers 200 once the list is
    // empty. With {401}, the first request gets 401 and the second 200. The body is gateAnswer
    // whatever the status.
    service.onGet(kGatePath, [this](const RecordedRequest&, FakeReply& reply) {
      const int status = gateStatuses.empty() ? 200 : gateStatuses.front();
      if (!gateStatuses.empty()) gateStatuses.erase(gateStatuses.begin());
      reply.json(gateAnswer, status);
    });
    // The new session carries access-2, so a request sent after a refresh can be told from an
    // earlier one by its bearer token.
    service.onPost("/api/v1/auth/refresh", [this](const RecordedRequest&, FakeReply& reply) {
      ++refreshes;
      reply.json(sessionBody("U-1", "access-2", "refresh-2"));
    });

    // The order of the start-up and of the signed-in start.
    notifications =
        std::make_unique<NotificationServices>(notificationServicesSetup(wired.container, platform));
    connectRingApproval(*sse, *notifications);
    locations = routeNotificationLocations(*notifications, *wired.router);
    dispatch = std::make_unique<LiveEventDispatch>(wired.container, notifications.get());
    // The slots stand in for the call code and note which one ran with which call id, as in
    // "answer CA-1".
    NotificationCallSlots slots;
    slots.answerCall = [this](const std::string& callId) { callActions.push_back("answer " + callId); };
    slots.rejectCall = [this](const std::string& callId) { callActions.push_back("reject " + callId); };
    runUntilDone(setUpNotificationHandler(notifications->handler(), std::move(slots)));
    dispatch->setupCallbacks();
    // Listens where offers come out for the rest of the program, so rung holds what got past the
    // ring approval, not what was pushed on the stream.
    offers = live::callEvents.on<live::WebRTCOffer>(
        wired.container, [this](const live::WebRTCOffer& offer) { rung.push_back(offer.body); });
    // Starts at a place no notification here opens, so that a later change of location can be put
    // down to a click. The stream connects last, when the listeners above are in place.
    wired.router->go("/build");
    connectAndWait();
  }
  // The stream belongs to the base fixture and outlives these members. Its ring approval is
  // therefore put back and the stream disconnected before the services they lead to go away. The
  // dispatch holds a plain pointer to the notification services, so it is released before them.
  ~NotificationWiringTest() override {
    sse->ringApproval = SSEService::approveEveryRing;
    sse->disconnect();
    dispatch.reset();
    locations.reset();
    notifications.reset();
  }

  // The gate requests so far, as "kind channel".
  std::vector<std::string> gateRequests() const {
    std::vector<std::string> found;
    // The service keeps its requests for the whole test, so callers compare counts from before and
    // after an event. The two query values are read by position: a changed parameter order would
    // change the text, and fewer than two would throw.
    for (const RecordedRequest& request : service.requests()) {
      if (request.path != kGatePath) continue;
      found.push_back(request.query.at(0).second + " " + request.query.at(1).second);
    }
    return found;
  }

  std::unique_ptr<FakeNotificationServer> server;
  std::shared_ptr<testing::FakeWindowManager> windowManager = std::make_shared<testing::FakeWindowManager>();
  engine::PlatformServices platform;
  json gateAnswer = {{"allowed", true}};
  std::vector<int> gateStatuses;
  int refreshes = 0;
  std::unique_ptr<NotificationServices> notifications;
  engine::Subscription locations;
  std::unique_ptr<LiveEventDispatch> dispatch;
  std::vector<std::string> callActions;
  std::vector<json> rung;
  // Declared after rung, so it is destroyed first: its callback writes to rung and must be gone
  // before the list is.
  engine::Subscription offers;
};

TEST_F(NotificationWiringTest, ALiveEventOnTheStreamReachesTheDesktopOnlyWhenTheGateAllowsIt) {
  struct Case {
    const char* name;
    const char* event;
    json data;
    json gate;
    // Empty: nothing is shown.
    std::string summary;
    std::string body;
    std::string kind;
  };
  // The finished call task has to stay first, because the click at the end of the test takes the
  // first notification the server recorded.
  const std::vector<Case> cases = {
      {"a finished call task",
       "job_status",
       {{"status", "completed"}, {"objective", "Book a table"}, {"job_id", "J-1"}},
       {{"allowed", true}},
       "Call task completed",
       "Book a table",
       "job_status push"},
      {"a new calendar event",
       "event_created",
       {{"id", "E-1"}, {"title", "Dentist"}},
       {{"allowed", true}},
       "New event",
       "Dentist",
       "event_created push"},
      {"a text message, shown as the gate's preview",
       "sms_received",
       {{"message_id", "M-1"}, {"direction", "inbound"}, {"body", "not this text"}},
       {{"allowed", true}, {"sms_preview", {{"sender_phone", "+15550100"}, {"body", "See you at 6"}}}},
       "New message",
       // The sender's number is isolated, so that a right-to-left text keeps its digits in order.
       "From \u2066+15550100\u2069\nSee you at 6",
       "sms_received push"},
      {"a refusal of the gate",
       "event_created",
       {{"id", "E-2"}, {"title", "Gym"}},
       {{"allowed", false}},
       "",
       "",
       "event_created push"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gateAnswer = c.gate;
    // Both counts are taken before the push. The server's list grows from case to case, so the
    // third case, for example, starts with two notifications shown and waits for the third.
    const std::size_t shownBefore = server->notifies().size();
    const std::size_t askedBefore = gateRequests().size();
    pushEventAndWait(c.event, c.data);
    ASSERT_TRUE(runMainLoopUntil([&] { return gateRequests().size() == askedBefore + 1; }));
    EXPECT_EQ(gateRequests().back(), c.kind);
    if (c.summary.empty()) {
      // A notification that must not appear gives nothing to wait for. The gate has been asked by
      // now, so the pending work is run to its end before the count is compared.
      testing::drainMainLoop();
      EXPECT_EQ(server->notifies().size(), shownBefore);
      continue;
    }
    ASSERT_TRUE(runMainLoopUntil([&] { return server->notifies().size() == shownBefore + 1; }));
    EXPECT_EQ(server->notifies().back().summary, c.summary);
    EXPECT_EQ(server->notifies().back().body, c.body);
  }

  // A click on the call task's notification opens the task.
  server->invokeAction(server->notifies().at(0).assignedId, "default");
  // The place is built from the event's own job_id: J-1 leads to /job/J-1.
  ASSERT_TRUE(runMainLoopUntil([&] { return wired.router->location() == "/job/J-1"; }));
  EXPECT_TRUE(windowManager->isVisible());
}

TEST_F(NotificationWiringTest, ARefusedGateRequestIsRepeatedOnceAfterTheStreamsSessionRefresh) {
  // One refusal is queued. The repeated request finds the list empty and gets 200 with the default
  // answer, which allows the notification.
  gateStatuses = {401};
  pushEventAndWait("event_created", {{"id", "E-1"}, {"title", "Dentist"}});
  // The notification comes at the end of the chain of refusal, refresh and repeat, so the counts
  // below are read once it has run through.
  ASSERT_TRUE(runMainLoopUntil([&] { return server->notifies().size() == 1; }));
  EXPECT_EQ(refreshes, 1);
  ASSERT_EQ(gateRequests().size(), 2u);
  // The tokens in request order show that the repeat used the refreshed session and not the old
  // one. A missing header becomes an empty string and fails the comparison.
  std::vector<std::string> tokens;
  for (const RecordedRequest& request : service.requests()) {
    if (request.path == kGatePath) tokens.push_back(request.headers.get("Authorization").value_or(""));
  }
  EXPECT_EQ(tokens, (std::vector<std::string>{"Bearer access-1", "Bearer access-2"}));
}

TEST_F(NotificationWiringTest, AnIncomingOfferRingsOnlyWithTheGatesApprovalForThisDevice) {
  struct Case {
    const char* name;
    json offer;
    json gate;
    std::optional<std::string> receipt;  // none: it does not ring
    bool asksGate;
  };
  // In the last two cases the gate would allow the ring, so silence there can't come from its
  // answer: the offer has to be dropped for its device or account before the gate is asked.
  const std::vector<Case> cases = {
      {"this device, approved",
       {{"call_id", "CA-1"}, {"sdp", "v=0"}, {"device_id", deviceId()}},
       {{"allowed", true}, {"presentation_receipt", "R-1"}},
       "R-1",
       true},
      {"this device, refused",
       {{"call_id", "CA-2"}, {"sdp", "v=0"}, {"device_id", deviceId()}},
       {{"allowed", false}},
       std::nullopt,
       true},
      {"another device",
       {{"call_id", "CA-3"}, {"sdp", "v=0"}, {"device_id", "0b5e7c2a-0000-4000-8000-000000000000"}},
       {{"allowed", true}},
       std::nullopt,
       false},
      {"another account",
       {{"call_id", "CA-4"}, {"sdp", "v=0"}, {"device_id", deviceId()}, {"user_id", "U-2"}},
       {{"allowed", true}},
       std::nullopt,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gateAnswer = c.gate;
    rung.clear();
    const std::size_t askedBefore = gateRequests().size();
    pushEventAndWait("webrtc_offer", c.offer);
    if (c.asksGate) {
      ASSERT_TRUE(runMainLoopUntil([&] { return gateRequests().size() == askedBefore + 1; }));
      EXPECT_EQ(gateRequests().back(), "call_incoming in_app_call");
    }
    if (c.receipt) {
      ASSERT_TRUE(runMainLoopUntil([&] { return rung.size() == 1; }));
      // The pushed offer has no receipt. R-1 comes from the gate's answer and must have been added
      // to the offer before the listeners got it.
      EXPECT_EQ(rung[0].value("presentation_receipt", ""), *c.receipt);
      EXPECT_EQ(rung[0].value("call_id", ""), c.offer.value("call_id", ""));
    } else {
      testing::drainMainLoop();
      EXPECT_TRUE(rung.empty());
      // Checked again after the loop has drained, to catch a late request: one more than before
      // for the refused offer, none for another device or account.
      EXPECT_EQ(gateRequests().size(), askedBefore + (c.asksGate ? 1 : 0));
    }
  }
}

TEST_F(NotificationWiringTest, AcceptAndRejectOnACallNotificationReachTheCallSlots) {
  struct Case {
    const char* name;
    const char* button;
    bool dismissedFirst;
    std::vector<std::string> reached;
  };
  const std::vector<Case> cases = {
      {"accept", "accept_call", false, {"answer CA-1"}},
      {"reject", "reject_call", false, {"reject CA-1"}},
      {"accept after the ring ended", "accept_call", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    callActions.clear();
    IncomingCallAlertService& alerts = notifications->alerts();
    const std::size_t before = server->notifies().size();
    // Started without waiting for it to finish, since the test has to press a button while the
    // call is being shown.
    engine::spawn(alerts.show("CA-1", "Incoming call", "From Ann", "Accept", "Reject"), "ring");
    ASSERT_TRUE(runMainLoopUntil([&] { return server->notifies().size() == before + 1; }));
    // The actions alternate between key and label. The server is given the key, such as
    // accept_call, and "default" stands for a click on the notification itself.
    const testing::RecordedNotify shown = server->notifies().back();
    EXPECT_EQ(shown.actions, (std::vector<std::string>{"default", "Open Velmora", "accept_call", "Accept",
                                                       "reject_call", "Reject"}));
    // With the ring ended first, a late press on Accept must reach no slot, hence the empty list
    // in that case.
    if (c.dismissedFirst) runUntilDone(alerts.dismiss("CA-1"));
    server->invokeAction(shown.assignedId, c.button);
    // Waits for the log line and not for a slot call, because the dismissed case makes none.
    // Draining the loop afterwards lets a slot call still under way arrive before the comparison.
    ASSERT_TRUE(runMainLoopUntil([&] { return log.count("Local notification tap") > 0; }));
    testing::drainMainLoop();
    EXPECT_EQ(callActions, c.reached);
    runUntilDone(alerts.dismiss("CA-1"));
    // The wait above accepts any earlier tap line, so one left in the log would end the next
    // case's wait before its own tap arrived.
    log.lines.clear();
  }
}

}  // namespace
}  // namespace velmora
