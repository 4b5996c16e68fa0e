// Desktop notifications against a real notification server: GNOME's notification-daemon on a private session
// bus, drawing its bubbles on the test display. It answers with its capabilities, takes notifications with
// buttons, replaces one shown under the same id and reports a close. A right-to-left notification with a
// caller's number is pictured as the daemon draws it.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/locale.h"
#include "clientcore/core/i18n/text_direction.h"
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

// The whole test display as a PNG in build/screenshots/notifications/ (ImageMagick's import).
void pictureDisplay(const std::string& name) {
  const char* build = std::getenv("VELMORA_BUILD_DIR");
  const std::filesystem::path dir =
      (build ? std::filesystem::path(build) : std::filesystem::temp_directory_path()) / "screenshots" /
      "notifications";
  std::filesystem::create_directories(dir);
  const std::string file = (dir / (name + ".png")).string();
  char* argv[] = {const_cast<char*>("import"), const_cast<char*>("-window"), const_cast<char*>("root"),
                  const_cast<char*>(file.c_str()), nullptr};
  GError* error = nullptr;
  gint status = 0;
  if (!g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr, &status,
                    &error)) {
    ADD_FAILURE() << "cannot picture the display: " << error->message;
    g_error_free(error);
    return;
  }
  EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << "import failed for " << file;
}

// An Arabic voicemail notification names the caller's number as the presentation builds it: one
// left-to-right isolate, so that the daemon draws "+1 415-555-0100" in order inside the Arabic sentence.
TEST(NotificationDaemonServer, anArabicNotificationShowsTheCallersNumberInOrder) {
  testing::PrivateSessionBus bus;
  NotificationDaemon daemon;
  ASSERT_TRUE(bus.waitForName("org.freedesktop.Notifications"));

  const std::shared_ptr<const AppLocalizations> arabic = i18n::lookupAppLocalizations(i18n::Locale("ar"));
  ASSERT_TRUE(arabic);
  const std::string body = arabic->notificationFromCaller(i18n::isolateForText("+1 415-555-0100"));
  EXPECT_NE(body.find("\u2066+1 415-555-0100\u2069"), std::string::npos) << body;

  FreedesktopNotifications notifications({.appName = "Velmora", .desktopEntry = "app.velmora.Desktop"});
  runUntilDone(notifications.show({.id = 7, .title = arabic->notificationNewVoicemailTitle(), .body = body}));
  // The daemon draws its bubble on its own: give it a moment on the display before the picture.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
  while (std::chrono::steady_clock::now() < until) {
    testing::drainMainLoop();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pictureDisplay("voicemail_ar");
}

}  // namespace
}  // namespace velmora
