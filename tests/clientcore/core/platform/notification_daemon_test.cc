// Desktop notifications against a real notification server: GNOME's notification-daemon on a private session
// bus, drawing its bubbles on the test display. It answers with its capabilities, takes notifications with
// buttons, replaces one shown under the same id and reports a close.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "clientcore/core/platform/freedesktop_notifications.h"
#include "tests/plugins/private_session_bus.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

using engine::platform::DesktopNotification;
using engine::platform::NotificationClosed;
using engine::platform::NotificationCloseReason;
using testing::runUntilDone;

constexpr const char* kDaemon = "/usr/lib/notification-daemon/notification-daemon";

class NotificationDaemon {
 public:
  NotificationDaemon() {
    char* argv[] = {const_cast<char*>(kDaemon), nullptr};
    GError* error = nullptr;
    if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid_, &error)) {
      ADD_FAILURE() << "cannot start notification-daemon: " << error->message;
      g_error_free(error);
    }
  }
  ~NotificationDaemon() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    g_spawn_close_pid(pid_);
  }

 private:
  GPid pid_ = 0;
};

TEST(NotificationDaemonServer, answersTakesNotificationsReplacesAndCloses) {
  testing::PrivateSessionBus bus;
  NotificationDaemon daemon;
  ASSERT_TRUE(bus.waitForName("org.freedesktop.Notifications"));

  FreedesktopNotifications notifications({.appName = "Velmora", .desktopEntry = "app.velmora.Desktop"});
  const auto server = runUntilDone(notifications.queryServer());
  EXPECT_TRUE(server.answering);
  EXPECT_FALSE(server.name.empty());
  EXPECT_TRUE(server.supportsActions()) << "notification-daemon shows buttons";

  std::vector<NotificationClosed> closed;
  engine::Subscription listening =
      notifications.closed().listen([&](const NotificationClosed& c) { closed.push_back(c); });
  notifications.setDefaultActionLabel("Open Velmora");
  DesktopNotification call{.id = 1,
                           .title = "Incoming call",
                           .body = "From Ada & <Bob>",
                           .actions = {{"accept_call", "Accept"}, {"reject_call", "Reject"}},
                           .category = "call.incoming"};
  runUntilDone(notifications.show(call));
  call.body = "From Ada";
  runUntilDone(notifications.show(call));
  runUntilDone(notifications.show({.id = 2, .title = "New message", .body = "Hello"}));

  runUntilDone(notifications.close(1));
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return !closed.empty(); }));
  testing::drainMainLoop();
  EXPECT_EQ(closed, (std::vector<NotificationClosed>{{1, NotificationCloseReason::closedByApp}}))
      << "the replaced notification was one, and the other stays";
}

}  // namespace
}  // namespace velmora
