// Desktop notifications over the session bus against a notification server of the test's own on a private
// bus: what the server receives, how ids map, what a press or a close reports, a desktop without a server, a
// hung server, and presses that another program fakes.
#include "clientcore/core/platform/freedesktop_notifications.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/plugins/private_session_bus.h"
#include "tests/support/fake_notification_server.h"
#include "tests/support/run_until_done.h"

namespace velmora::engine::platform {
// Readable failures: the records as text.
void PrintTo(const NotificationResponse& r, std::ostream* out) {
  *out << "{" << r.id << ", " << r.actionId.value_or("(press)") << ", " << r.payload.value_or("(none)")
       << "}";
}
// GoogleTest finds PrintTo through the namespace of its argument, so these overloads must stand
// beside the records and not in the test's own namespace.
void PrintTo(const NotificationClosed& c, std::ostream* out) {
  *out << "{" << c.id << ", reason " << static_cast<int>(c.reason) << "}";
}
}  // namespace velmora::engine::platform

namespace velmora {
namespace {

using engine::platform::DesktopNotification;
using engine::platform::DesktopNotificationError;
using engine::platform::NotificationAction;
using engine::platform::NotificationClosed;
using engine::platform::NotificationCloseReason;
using engine::platform::NotificationResponse;
using engine::platform::NotificationUrgency;
using testing::FakeNotificationServer;
using testing::runUntilDone;

// Fills in what the server test looks for: two actions, critical urgency, a category and an icon
// given as an absolute path. It carries no payload, so presses on it report none.
DesktopNotification callNotification(std::int64_t id) {
  return {.id = id,
          .title = "Incoming call",
          .body = "From Ada",
          .actions = {{"accept_call", "Accept"}, {"reject_call", "Reject"}},
          .urgency = NotificationUrgency::critical,
          .category = "call.incoming",
          .iconName = "/usr/share/velmora/call.png",
          .payload = std::nullopt,
          .expireAfterMs = std::nullopt};
}

// Leaves actions, urgency, category and icon at their defaults, which shows what is sent when the
// application does not set them.
DesktopNotification plainNotification(std::int64_t id, std::optional<std::string> payload) {
  return {.id = id, .title = "New message", .body = "Hello", .payload = std::move(payload)};
}

// One private bus serves the whole suite, while each test has its own client and its own record of
// responses and closes. The server is made inside the test body, so a test decides when one
// exists, and it is gone before the next test starts.
class NotificationsOnTheBus : public ::testing::Test {
 protected:
  // Runs before the first fixture object is built, so the bus is already there when the
  // notifications_ member is constructed.
  static void SetUpTestSuite() { bus_ = new testing::PrivateSessionBus(); }
  static void TearDownTestSuite() {
    delete bus_;
    bus_ = nullptr;
  }

  void SetUp() override {
    subscriptions_.push_back(notifications_.responses().listen(
        [this](const NotificationResponse& response) { responses_.push_back(response); }));
    subscriptions_.push_back(notifications_.closed().listen(
        [this](const NotificationClosed& closed) { closed_.push_back(closed); }));
  }

  // Runs the loop until the client has heard `count` responses or closes in all.
  bool heard(std::size_t count) {
    // Counts what the two vectors hold now, so a test that clears them starts again from zero.
    return testing::runMainLoopUntil([&] { return responses_.size() + closed_.size() >= count; });
  }

  static testing::PrivateSessionBus* bus_;
  FreedesktopNotifications notifications_{{.appName = "Velmora", .desktopEntry = "app.velmora.Desktop"}};
  std::vector<NotificationResponse> responses_;
  std::vector<NotificationClosed> closed_;
  // Declared last and so destroyed first: the callbacks write into the vectors above through this,
  // and those must outlive the subscriptions.
  std::vector<engine::Subscription> subscriptions_;
};
testing::PrivateSessionBus* NotificationsOnTheBus::bus_ = nullptr;

TEST_F(NotificationsOnTheBus, theServerReceivesTheNotificationWithItsActionsAndHints) {
  FakeNotificationServer server;
  // Set before the first show, because the label travels with the notification as the text of its
  // "default" action.
  notifications_.setDefaultActionLabel("Open Velmora");
  runUntilDone(notifications_.show(callNotification(4711)));
  runUntilDone(notifications_.show(plainNotification(4712, "/dashboard")));

  // An ASSERT, because the references below index into this list.
  ASSERT_EQ(server.notifies().size(), 2u);
  const testing::RecordedNotify& call = server.notifies()[0];
  EXPECT_EQ(call.appName, "Velmora");
  EXPECT_EQ(call.replacesId, 0u);
  // The absolute path arrives as a file URI.
  EXPECT_EQ(call.appIcon, "file:///usr/share/velmora/call.png");
  EXPECT_EQ(call.summary, "Incoming call");
  EXPECT_EQ(call.body, "From Ada");
  // D-Bus carries the actions as one flat list of key and label in turn, with the client's own
  // "default" pair ahead of the application's.
  EXPECT_EQ(call.actions, (std::vector<std::string>{"default", "Open Velmora", "accept_call", "Accept",
                                                    "reject_call", "Reject"}));
  // The hints are compared as printed GVariant text, hence the type word before the byte and the
  // quotes around the strings. Critical urgency is byte 2; the plain notification below has the
  // normal level, 1.
  EXPECT_EQ(call.hints, (std::map<std::string, std::string>{{"urgency", "byte 0x02"},
                                                            {"category", "'call.incoming'"},
                                                            {"desktop-entry", "'app.velmora.Desktop'"}}));
  EXPECT_EQ(call.expireTimeout, -1) << "the desktop's own expiry";

  const testing::RecordedNotify& plain = server.notifies()[1];
  EXPECT_EQ(plain.actions, (std::vector<std::string>{"default", "Open Velmora"}));
  EXPECT_EQ(plain.appIcon, "");
  EXPECT_EQ(plain.hints.at("urgency"), "byte 0x01");
  EXPECT_EQ(plain.hints.count("category"), 0u);
  EXPECT_NE(plain.assignedId, call.assignedId);
}

TEST_F(NotificationsOnTheBus, pressesAndClosesAreReportedUnderTheApplicationsIds) {
  FakeNotificationServer server;
  runUntilDone(notifications_.show(callNotification(10)));
  runUntilDone(notifications_.show(plainNotification(20, "conversation:C-1")));
  // The server assigns its own ids; the test sends signals with these and expects the
  // application's 10 and 20 back.
  const std::uint32_t call = server.notifies()[0].assignedId;
  const std::uint32_t plain = server.notifies()[1].assignedId;

  server.invokeAction(call, "accept_call");
  server.invokeAction(plain, "default");
  ASSERT_TRUE(heard(2));
  // The "default" key comes back as a response without an action id, so the application can tell a
  // press on the notification itself from one on a button.
  EXPECT_EQ(responses_, (std::vector<NotificationResponse>{{10, "accept_call", std::nullopt},
                                                           {20, std::nullopt, "conversation:C-1"}}));

  // The desktop's reasons, for notifications the server made (and one it never made).
  const struct {
    std::int64_t id;
    std::uint32_t reason;
    NotificationCloseReason expected;
  } closes[] = {{31, 1, NotificationCloseReason::expired},
                {32, 2, NotificationCloseReason::dismissed},
                {33, 3, NotificationCloseReason::closedByApp},
                {34, 4, NotificationCloseReason::other}};
  for (const auto& c : closes) runUntilDone(notifications_.show(plainNotification(c.id, std::nullopt)));
  for (std::size_t i = 0; i < std::size(closes); ++i) {
    // The two notifications shown earlier take places 0 and 1 in the server's list, so the one for
    // closes[i] stands at 2 + i.
    server.closeNotification(server.notifies()[2 + i].assignedId, closes[i].reason);
  }
  server.closeNotification(9999, 1);
  // Two responses from before and four closes make six; the close of the unknown id 9999 is not
  // counted.
  ASSERT_TRUE(heard(2 + std::size(closes)));
  for (std::size_t i = 0; i < std::size(closes); ++i) {
    EXPECT_EQ(closed_[i], (NotificationClosed{closes[i].id, closes[i].expected}));
  }

  // A press on a notification that has gone is not announced.
  responses_.clear();
  closed_.clear();
  // Place 2 is the notification with id 31, which the server has closed. The press on the open one
  // follows it, so once that is heard the first has had its turn.
  server.invokeAction(server.notifies()[2].assignedId, "default");
  server.invokeAction(plain, "default");
  ASSERT_TRUE(heard(1));
  testing::drainMainLoop();
  // Id 20 was pressed before and still reports its payload: a press alone does not make the client
  // forget a notification.
  EXPECT_EQ(responses_, (std::vector<NotificationResponse>{{20, std::nullopt, "conversation:C-1"}}));
}

TEST_F(NotificationsOnTheBus, theSameIdReplacesInPlaceAndCloseTakesItAwayOnce) {
  FakeNotificationServer server;
  runUntilDone(notifications_.show(plainNotification(7, "/a")));
  runUntilDone(notifications_.show(plainNotification(7, "/b")));
  runUntilDone(notifications_.show(plainNotification(8, std::nullopt)));
  ASSERT_EQ(server.notifies().size(), 3u);
  // The second show of id 7 names the server id of the first, which asks the server to replace it;
  // id 8 is new to the client and sends 0.
  EXPECT_EQ(server.notifies()[1].replacesId, server.notifies()[0].assignedId);
  EXPECT_EQ(server.notifies()[2].replacesId, 0u);

  // Presses the server id from the first show, which the replacement has taken over.
  server.invokeAction(server.notifies()[0].assignedId, "default");
  ASSERT_TRUE(heard(1));
  EXPECT_EQ(responses_.back().payload, "/b") << "the replacement's payload";

  runUntilDone(notifications_.close(7));
  // Id 7 is already closed and 12345 was never shown, so neither of these two calls may reach the
  // server.
  runUntilDone(notifications_.close(7));
  runUntilDone(notifications_.close(12345));
  // Lets signals still on their way arrive, so that a second close report would show up in the
  // check below.
  testing::drainMainLoop();
  EXPECT_EQ(server.closeCalls(), (std::vector<std::uint32_t>{server.notifies()[0].assignedId}));
  EXPECT_EQ(closed_, (std::vector<NotificationClosed>{{7, NotificationCloseReason::closedByApp}}));
}

// The same client meets two servers in turn, so the capabilities of the first must not be applied
// to the second: the second body has to arrive unescaped.
TEST_F(NotificationsOnTheBus, bodiesAreEscapedOnlyForServersThatReadMarkup) {
  const struct {
    std::vector<std::string> capabilities;
    std::string body;
  } cases[] = {{{"actions", "body", "body-markup"}, "Tom &amp; &lt;b&gt;Jerry&lt;/b&gt;"},
               {{"actions", "body"}, "Tom & <b>Jerry</b>"}};
  for (const auto& c : cases) {
    auto server = std::make_unique<FakeNotificationServer>(c.capabilities);
    DesktopNotification notification = plainNotification(1, std::nullopt);
    notification.body = "Tom & <b>Jerry</b>";
    runUntilDone(notifications_.show(notification));
    ASSERT_EQ(server->notifies().size(), 1u);
    EXPECT_EQ(server->notifies()[0].body, c.body);
    // The old server leaves the bus before the next round makes another, and draining the loop
    // lets the client handle its departure first.
    server.reset();
    testing::drainMainLoop();
  }
}

TEST_F(NotificationsOnTheBus, aDesktopWithoutAServerIsToldAndLaterServersAreFound) {
  // A query without a server is an ordinary answer, with answering false and no actions, whereas
  // show below throws.
  const auto none = runUntilDone(notifications_.queryServer());
  EXPECT_FALSE(none.answering);
  EXPECT_FALSE(none.supportsActions());
  try {
    runUntilDone(notifications_.show(plainNotification(1, std::nullopt)));
    ADD_FAILURE() << "shown without a server";
  } catch (const DesktopNotificationError& error) {
    EXPECT_STREQ(error.what(), "No notification server answers on the session bus");
  }

  // Started only after the failures above, so the client must look for a server again and not hold
  // on to the earlier result.
  FakeNotificationServer server;
  const auto found = runUntilDone(notifications_.queryServer());
  EXPECT_TRUE(found.answering);
  EXPECT_EQ(found.name, "fake-server");
  EXPECT_TRUE(found.supportsActions());
  runUntilDone(notifications_.show(plainNotification(1, std::nullopt)));
  EXPECT_EQ(server.notifies().size(), 1u);
}

TEST_F(NotificationsOnTheBus, aHungServerFailsTheCallInsteadOfHoldingIt) {
  // A client of its own with a limit of 300 ms, so the test does not have to wait out the limit of
  // the fixture's client.
  FreedesktopNotifications impatient({.appName = "Velmora", .callLimit = std::chrono::milliseconds(300)});
  FakeNotificationServer server;
  server.setHung(true);
  try {
    runUntilDone(impatient.show(plainNotification(1, std::nullopt)));
    ADD_FAILURE() << "a hung server answered";
  } catch (const DesktopNotificationError& error) {
    EXPECT_STREQ(error.what(), "The notification server did not answer in time");
  }
  // The query runs into the same limit but reports a server that is not answering instead of
  // throwing.
  EXPECT_FALSE(runUntilDone(impatient.queryServer()).answering);
}

TEST_F(NotificationsOnTheBus, pressesFakedByAnotherProgramAreIgnored) {
  FakeNotificationServer server;
  runUntilDone(notifications_.show(callNotification(10)));
  const std::uint32_t id = server.notifies()[0].assignedId;
  // Returns a new reference to the process's shared connection, given back below once its unique
  // name has been used, since that string belongs to the connection.
  GDBusConnection* ours = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_NE(ours, nullptr);
  // Both fakes carry the real server id and a real action key, so nothing but their sender sets
  // them apart from a true press.
  FakeNotificationServer::emitActionFromElsewhere(id, "accept_call");
  FakeNotificationServer::emitActionFromElsewhere(id, "accept_call", g_dbus_connection_get_unique_name(ours));
  g_object_unref(ours);
  // The server's own press comes after the fakes, so once it is heard the fakes would have been too.
  server.invokeAction(id, "reject_call");
  ASSERT_TRUE(heard(1));
  testing::drainMainLoop();
  // The fakes asked for accept_call and the server for reject_call, so a fake that got through
  // would be visible here.
  EXPECT_EQ(responses_, (std::vector<NotificationResponse>{{10, "reject_call", std::nullopt}}));
}

TEST_F(NotificationsOnTheBus, notificationsThatCannotBeSentAreRefusedBeforeAnyCall) {
  FakeNotificationServer server;
  // The client uses the key "default" for a press on the notification itself, so an application's
  // action with that key could not be told apart from it.
  DesktopNotification reserved = plainNotification(1, std::nullopt);
  reserved.actions = {{"default", "Open"}};
  DesktopNotification badText = plainNotification(2, std::nullopt);
  // The byte C3 opens a two-byte UTF-8 sequence that never ends, and D-Bus strings must be valid
  // UTF-8.
  badText.title = "caf\xC3";
  for (const auto& notification : {reserved, badText}) {
    EXPECT_THROW(runUntilDone(notifications_.show(notification)), std::invalid_argument);
  }
  // A working server is on the bus, so the empty list shows that both were refused before Notify
  // was called.
  EXPECT_TRUE(server.notifies().empty());

  // A default label that D-Bus cannot carry is left out; the notification still goes.
  notifications_.setDefaultActionLabel("Open \xff");
  runUntilDone(notifications_.show(plainNotification(3, std::nullopt)));
  ASSERT_EQ(server.notifies().size(), 1u);
  // Only the label is dropped. The "default" key is still sent, with an empty label in its place,
  // so the list keeps its pairs.
  EXPECT_EQ(server.notifies()[0].actions, (std::vector<std::string>{"default", ""}));
}

}  // namespace
}  // namespace velmora
