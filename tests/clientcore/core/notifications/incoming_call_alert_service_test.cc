// Ringing and notifications of incoming calls against a notification server of the test's own on a private
// session bus: the call notification and its buttons, the ring that loops until it ends, dismissals that name
// another call, ids that never repeat, a desktop without a server or without buttons, the chime, and the
// notification permission. Sound goes to in-memory players, and in two cases through GStreamer to a silent
// output with the real assets.
#include "clientcore/core/notifications/incoming_call_alert_service.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "clientcore/core/notifications/notification_permission_service.h"
#include "clientcore/core/platform/freedesktop_notifications.h"
#include "clientcore/core/platform/gstreamer_audio_player.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/core/notifications/notification_test_bus.h"
#include "tests/support/fake_notification_server.h"
#include "tests/support/log_capture.h"
#include "tests/support/platform_fakes/fake_audio_player.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

using engine::platform::AudioPlayerState;
using testing::FakeNotificationServer;
using testing::runMainLoopUntil;
using testing::runUntilDone;

using Calls = std::vector<std::string>;

// Written the way the fake player logs a play, the verb and the address in one string, so a test
// can compare a player's whole call list with an exact expected one.
const std::string kRingtone = "play asset:///assets/audio/ringtone.wav";
const std::string kChime = "play asset:///assets/audio/chime.wav";

// The service under test sits between a real notification client and fake sound. What it sends to
// the desktop is read from a FakeNotificationServer that a test creates itself, and what it plays
// is read from the log of `audio`. A test that creates no server runs as a desktop without one.
class CallAlertTest : public ::testing::Test {
 public:
  // The member initializers below run before this body, so the notification client and the alert
  // service already exist when the bus is asked for here.
  CallAlertTest() { (void)testing::notificationTestBus(); }

  // Waits for show() alone. The notification can reach the server later, so tests call received()
  // before they read notifies().
  void announce(const std::string& callId, const std::string& caller = "Ada") {
    runUntilDone(alerts.show(callId, "Incoming call", "From " + caller, "Accept", "Reject"));
  }
  // Runs the loop until the server has received `count` notifications in all.
  bool received(FakeNotificationServer& server, std::size_t count) {
    // The count runs from the server's creation, not from the last wait: the second notification
    // of a test is awaited with 2, not with 1.
    return runMainLoopUntil([&] { return server.notifies().size() >= count; });
  }
  // Players are numbered in the order the service asks for them, so after an announce() 0 is the
  // ringtone's and a later chime gets 1. An index that was never created throws instead of reading
  // past the end.
  const Calls& player(std::size_t index) const { return audio->log().players.at(index); }

  std::shared_ptr<FreedesktopNotifications> notifications =
      std::make_shared<FreedesktopNotifications>(FreedesktopNotificationsOptions{.appName = "Velmora"});
  std::shared_ptr<testing::FakeAudioPlayerFactory> audio =
      std::make_shared<testing::FakeAudioPlayerFactory>();
  // Both lists stay empty unless a test installs call prompt callbacks that fill them.
  std::vector<IncomingCallPrompt> prompts;
  std::vector<std::string> promptsDismissed;
  // Must stay below `notifications` and `audio`: members are built in declaration order and this
  // one takes both. It is also destroyed first, before the lists its callbacks write to.
  IncomingCallAlertService alerts{notifications, audio};
};

TEST_F(CallAlertTest, ACallRingsInALoopUnderANotificationWithAcceptAndReject) {
  FakeNotificationServer server;
  testing::LogCapture log;
  announce("CA-1");
  ASSERT_TRUE(received(server, 1));
  const testing::RecordedNotify shown = server.notifies()[0];  // a copy: the list grows below
  EXPECT_EQ(shown.summary, "Incoming call");
  EXPECT_EQ(shown.body, "From Ada");
  // The protocol's flat list of pairs, an action id followed by its label. "default" stands for a
  // click on the notification itself and carries no label.
  EXPECT_EQ(shown.actions,
            (std::vector<std::string>{"default", "", "accept_call", "Accept", "reject_call", "Reject"}));
  EXPECT_EQ(shown.expireTimeout, -1) << "the desktop's own expiry";
  // Looping is switched on before the play, so the order in this list matters as well as its
  // content.
  EXPECT_EQ(player(0), (Calls{"loop on", kRingtone}));
  EXPECT_TRUE(alerts.ringing());
  EXPECT_EQ(alerts.ringingCallId(), "CA-1");
  EXPECT_EQ(log.count("Incoming call alert shown | callId=CA-1"), 1);

  // Announced again, or another call while this one rings: nothing more.
  announce("CA-1");
  // A second call is dropped, not queued: CA-2 rings further down only because it is announced
  // again after CA-1 has ended.
  announce("CA-2", "Bob");
  // Gives a wrongly sent second notification time to arrive. Without it the counts below would
  // hold simply because nothing had been delivered yet.
  testing::drainMainLoop();
  EXPECT_EQ(server.notifies().size(), 1u);
  EXPECT_EQ(audio->log().players.size(), 1u);
  EXPECT_EQ(player(0).size(), 2u);
  EXPECT_EQ(log.count("Incoming call alert shown"), 1);

  runUntilDone(alerts.dismiss("CA-1"));
  EXPECT_FALSE(alerts.ringing());
  EXPECT_EQ(alerts.ringingCallId(), std::nullopt);
  EXPECT_EQ(player(0).back(), "stop");
  EXPECT_EQ(log.count("Incoming call alert dismissed | callId=CA-1"), 1);
  testing::drainMainLoop();
  EXPECT_TRUE(server.closeCalls().empty()) << "the notification stays until the desktop or the user acts";

  // The next call rings again on the same player, under a notification of its own.
  announce("CA-2", "Bob");
  ASSERT_TRUE(received(server, 2));
  // A replaced id of 0 asks the server for a new notification, so the one for CA-1 is not
  // overwritten.
  EXPECT_EQ(server.notifies()[1].replacesId, 0u);
  EXPECT_NE(server.notifies()[1].assignedId, shown.assignedId);
  EXPECT_EQ(audio->log().players.size(), 1u);
  EXPECT_EQ(player(0), (Calls{"loop on", kRingtone, "stop", "loop on", kRingtone}));
}

TEST_F(CallAlertTest, ADismissalActsOnlyOnTheCallThatRings) {
  testing::LogCapture log;
  announce("CA-1");
  runUntilDone(alerts.dismiss("CA-9"));
  EXPECT_TRUE(alerts.ringing()) << "another call's end never stops this ring";
  EXPECT_EQ(player(0), (Calls{"loop on", kRingtone}));
  // The text leaves out the call id on purpose: a dismissal logged under CA-9 or under CA-1 would
  // both be counted.
  EXPECT_EQ(log.count("Incoming call alert dismissed"), 0);

  runUntilDone(alerts.dismiss("CA-1"));
  EXPECT_FALSE(alerts.ringing());
  // Nothing rings: the dismissal completes and is logged.
  runUntilDone(alerts.dismiss("CA-1"));
  EXPECT_EQ(log.count("Incoming call alert dismissed | callId=CA-1"), 2);
  // The second "stop" comes from the dismissal with nothing ringing. The call id is held against
  // the ring only while there is one; otherwise the player is told to stop once more.
  EXPECT_EQ(player(0), (Calls{"loop on", kRingtone, "stop", "stop"}));
}

TEST_F(CallAlertTest, NotificationsNeverReplaceOneAnother) {
  FakeNotificationServer server;
  alerts.showGenericNotification("New event", "Dentist", "event-E-1", "/actions");
  announce("CA-1");
  alerts.showGenericNotification("New message", "Hi", "sms-M-1", "/phone");
  // Same tag and same target as the line before, and still a notification of its own rather than
  // an update of the first.
  alerts.showGenericNotification("New message", "Hi again", "sms-M-1", "/phone");
  ASSERT_TRUE(received(server, 4));
  std::set<std::uint32_t> assigned;
  for (const auto& shown : server.notifies()) {
    EXPECT_EQ(shown.replacesId, 0u) << shown.summary;
    assigned.insert(shown.assignedId);
  }
  // A set drops duplicates, so four entries mean four different ids.
  EXPECT_EQ(assigned.size(), 4u);
  // Only the call's notification has buttons, and only it names a call.
  EXPECT_EQ(server.notifies()[0].actions, (std::vector<std::string>{"default", ""}));
  std::size_t calls = 0;
  // Walks the ids 1 to 4 for the four notifications above. The call's own id has to be among them
  // for the count to reach 1; the other three must give no call.
  for (std::int64_t id = 1; id <= 4; ++id) {
    if (alerts.callOfNotification(id)) {
      ++calls;
      EXPECT_EQ(alerts.callOfNotification(id), "CA-1");
    }
  }
  EXPECT_EQ(calls, 1u);
}

TEST_F(CallAlertTest, ARingtoneThatFailsLeavesTheAlertRingingUntilStopped) {
  FakeNotificationServer server;
  testing::LogCapture log;
  // Set before the announcement, so the very first play fails and the ring never makes a sound.
  audio->failPlaysWith("No sound output");
  announce("CA-1");
  EXPECT_EQ(log.count("Failed to play ringtone | errorType=AudioPlayerError"), 1);
  EXPECT_TRUE(alerts.ringing());
  // The failed play does not clear the ringing state, so this repeat is ignored like a repeat
  // during an audible ring.
  announce("CA-1");
  ASSERT_TRUE(received(server, 1));
  testing::drainMainLoop();
  EXPECT_EQ(server.notifies().size(), 1u) << "a silent ring still counts as ringing";
  runUntilDone(alerts.stopRingtone());
  EXPECT_FALSE(alerts.ringing());
}

TEST_F(CallAlertTest, WithoutANotificationServerTheRingStillRingsAndTheWindowOffersTheCall) {
  testing::LogCapture log;
  alerts.setCallPrompt({.show = [this](const IncomingCallPrompt& p) { prompts.push_back(p); },
                        .dismiss = [this](const std::string& id) { promptsDismissed.push_back(id); }});
  announce("CA-1");
  // The failure surfaces only after show() has returned, so the loop has to run until it is
  // logged.
  ASSERT_TRUE(runMainLoopUntil([&] { return log.count("Failed to show desktop notification") == 1; }));
  EXPECT_EQ(log.count("errorType=DesktopNotificationError"), 1);
  EXPECT_EQ(player(0), (Calls{"loop on", kRingtone}));
  EXPECT_TRUE(alerts.ringing());
  EXPECT_EQ(prompts,
            (std::vector<IncomingCallPrompt>{{"CA-1", "Incoming call", "From Ada", "Accept", "Reject"}}));
  runUntilDone(alerts.dismiss("CA-1"));
  EXPECT_EQ(promptsDismissed, std::vector<std::string>{"CA-1"});

  // An event notification fails the same way, without a prompt.
  alerts.showGenericNotification("New event", "Dentist");
  // The count goes on from the call's failure, hence 2 here.
  ASSERT_TRUE(runMainLoopUntil([&] { return log.count("Failed to show desktop notification") == 2; }));
  EXPECT_EQ(prompts.size(), 1u);

  NotificationPermissionService permission(notifications);
  EXPECT_FALSE(runUntilDone(permission.isGranted()));
  EXPECT_EQ(runUntilDone(permission.request()), NotificationPermissionResult::denied);
  EXPECT_EQ(log.count("Notification permission status check failed: "), 1);
  EXPECT_EQ(log.count("Notification permission request failed: "), 1);

  // The server appears while `permission` already exists, and the same object now answers yes: the
  // earlier refusal is not remembered.
  FakeNotificationServer server;
  EXPECT_TRUE(runUntilDone(permission.isGranted()));
  EXPECT_EQ(runUntilDone(permission.request()), NotificationPermissionResult::granted);
  NotificationPermissionService none(nullptr);
  EXPECT_FALSE(runUntilDone(none.isGranted()));

  // No notification service and no sound at all: nothing fails.
  IncomingCallAlertService bare(nullptr, nullptr);
  runUntilDone(bare.show("CA-2", "Incoming call", "From Bob", "Accept", "Reject"));
  runUntilDone(bare.playSecondaryChime());
  testing::drainMainLoop();
  EXPECT_TRUE(bare.ringing());
  // With no player there is no exception to name, so the log carries a fixed text where a failed
  // play gives the error's type.
  EXPECT_EQ(log.count("Failed to play ringtone | errorType=no sound output"), 1);
  EXPECT_EQ(log.count("Failed to play secondary chime | errorType=no sound output"), 1);
}

TEST_F(CallAlertTest, AServerWithoutButtonsShowsTheCallAndTheWindowOffersAcceptAndReject) {
  const struct {
    const char* name;
    std::vector<std::string> capabilities;
    bool inWindow;
  } cases[] = {{"buttons", {"actions", "body"}, false}, {"no buttons", {"body"}, true}};
  for (const auto& c : cases) {
    prompts.clear();
    FakeNotificationServer server(c.capabilities);
    // A new service for each case, since one that still rang for CA-1 would ignore the second
    // show(). The notification client is shared, so it must not keep the first server's buttons
    // when the second has none.
    IncomingCallAlertService local(notifications, audio);
    local.setCallPrompt(
        {.show = [this](const IncomingCallPrompt& p) { prompts.push_back(p); }, .dismiss = {}});
    runUntilDone(local.show("CA-1", "Incoming call", "From Ada", "Accept", "Reject"));
    ASSERT_TRUE(received(server, 1)) << c.name;
    EXPECT_EQ(server.notifies()[0].summary, "Incoming call") << c.name;
    // The desktop notification goes out in both cases; the prompt in the window comes on top of it
    // only where the server lacks "actions".
    EXPECT_EQ(prompts.size(), c.inWindow ? 1u : 0u) << c.name;
  }
}

TEST_F(CallAlertTest, TheChimePlaysOnceOnAPlayerOfItsOwn) {
  testing::LogCapture log;
  announce("CA-1");
  runUntilDone(alerts.playSecondaryChime());
  EXPECT_EQ(player(1), (Calls{"loop off", kChime}));
  EXPECT_EQ(player(0), (Calls{"loop on", kRingtone})) << "the ring goes on";
  EXPECT_TRUE(alerts.ringing());

  // From here on plays fail for the chime too, while the ring that started earlier keeps its
  // state.
  audio->failPlaysWith("No sound output");
  runUntilDone(alerts.playSecondaryChime());
  EXPECT_EQ(log.count("Failed to play secondary chime | errorType=AudioPlayerError"), 1);
  EXPECT_TRUE(alerts.ringing());
}

// The real player, to a silent output that keeps time as a sound card does.
class RecordingGstFactory : public engine::platform::AudioPlayerFactory {
 public:
  std::unique_ptr<engine::platform::AudioPlayer> createPlayer() override {
    auto made = std::make_unique<GstAudioPlayer>(GstAudioPlayerOptions{.audioSink = "fakesink sync=true"});
    // The pointer is noted before ownership passes to the caller, so it is good only while the
    // service keeps the player.
    players.push_back(made.get());
    return made;
  }
  std::vector<GstAudioPlayer*> players;
};

TEST_F(CallAlertTest, TheRingtoneAssetLoopsUntilTheRingEnds) {
  auto sound = std::make_shared<RecordingGstFactory>();
  IncomingCallAlertService real(nullptr, sound);
  runUntilDone(real.startRingtone());
  ASSERT_EQ(sound->players.size(), 1u);
  GstAudioPlayer& ringtone = *sound->players[0];
  EXPECT_EQ(ringtone.state(), AudioPlayerState::playing);
  EXPECT_TRUE(ringtone.looping());
  // One restart is enough to show the loop, and waiting for it takes the real length of the asset
  // because the sink keeps time.
  ASSERT_TRUE(runMainLoopUntil([&] { return ringtone.restarts() >= 1; }))
      << "the ring starts again at its end";
  EXPECT_EQ(ringtone.state(), AudioPlayerState::playing);
  runUntilDone(real.stopRingtone());
  EXPECT_EQ(ringtone.state(), AudioPlayerState::stopped);

  // A ring that ends while its sound is still starting stays silent.
  bool started = false;
  // The service and the flag go in as parameters, not captures: the closure is gone after this
  // statement, while the coroutine's parameters live in its own frame.
  engine::spawn(
      [](IncomingCallAlertService& service, bool& done) -> engine::Task<void> {
        co_await service.startRingtone();
        done = true;
      }(real, started),
      "ring");
  runUntilDone(real.stopRingtone());
  // Waits for the overtaken start to finish before the state is read; otherwise a sound that began
  // late would go unnoticed.
  ASSERT_TRUE(runMainLoopUntil([&] { return started; }));
  testing::drainMainLoop();
  EXPECT_EQ(ringtone.state(), AudioPlayerState::stopped);
  EXPECT_FALSE(real.ringing());

  // The chime asset plays to its end on a player of its own.
  runUntilDone(real.playSecondaryChime());
  ASSERT_EQ(sound->players.size(), 2u);
  EXPECT_TRUE(runMainLoopUntil([&] { return sound->players[1]->state() == AudioPlayerState::completed; }));
  EXPECT_EQ(ringtone.state(), AudioPlayerState::stopped);
}

}  // namespace
}  // namespace velmora
