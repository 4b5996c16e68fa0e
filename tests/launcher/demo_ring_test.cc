// The real program against the development account, on a private session bus with a notification server of
// the test's own: signed in with the keyboard, it rings for the demo caller (after the delivery gate allowed
// it) with a desktop notification that offers Accept and Reject. Accept answers: the service's peer connects
// and plays its tone into the call. Reject declines: the ring's hang-up reaches the service. The call's media
// run on GStreamer's test elements. A picture of the window during the call goes to build/screenshots/calls/.

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/plugins/keyring_daemon.h"
#include "tests/plugins/private_session_bus.h"
#include "tests/support/dev_service/dev_account.h"
#include "tests/support/fake_notification_server.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/test_environment.h"

// Last: Xlib defines macros (None, Status, ...) that clash with names in the headers above.
#include "tests/launcher/x_pointer.h"

namespace {

using velmora::testing::captureWindow;
using velmora::testing::DevAccount;
using velmora::testing::DevAccountSettings;
using velmora::testing::FakeNotificationServer;
using velmora::testing::FakeService;
using velmora::testing::KeyringDaemon;
using velmora::testing::LauncherProcess;
using velmora::testing::makeTempDir;
using velmora::testing::navigatedTo;
using velmora::testing::pressKey;
using velmora::testing::PrivateSessionBus;
using velmora::testing::typeText;
using velmora::testing::viewableWindowOf;
using velmora::testing::waitFor;
using velmora::testing::waitForPageToSettle;

class DemoRingEndToEnd : public ::testing::Test {
 protected:
  DemoRingEndToEnd() { g_mkdir_with_parents(home.c_str(), 0700); }
  ~DemoRingEndToEnd() override {
    if (display) XCloseDisplay(display);
  }

  bool announced(const std::string& text) const {
    for (const std::string& line : lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  // Signs in with the keyboard and waits for the demo ring's notification; its server id.
  std::uint32_t signInAndWaitForTheRing(LauncherProcess& program) {
    EXPECT_TRUE(waitFor([&] {
      return program.exited() || (window = viewableWindowOf(display, program.pid()));
    })) << program.errorOutput();
    EXPECT_TRUE(waitFor([&] { return program.exited() || navigatedTo(program, "/login"); }))
        << program.errorOutput();
    waitForPageToSettle();
    XRaiseWindow(display, window);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    typeText(display, account.settings().email);
    pressKey(display, XK_Return);
    typeText(display, account.settings().password);
    pressKey(display, XK_Return);
    EXPECT_TRUE(waitFor([&] { return program.exited() || navigatedTo(program, "/build"); }))
        << program.errorOutput();
    // The stream opens 3 s after sign-in, and the demo caller rings as it does.
    const auto ring = [&]() -> const velmora::testing::RecordedNotify* {
      for (const auto& n : notifications.notifies())
        if (n.summary == "Incoming call") return &n;
      return nullptr;
    };
    EXPECT_TRUE(waitFor([&] { return program.exited() || ring(); })) << program.errorOutput();
    if (!ring()) return 0;
    EXPECT_EQ(ring()->body, "From Maya Patel");
    EXPECT_EQ(ring()->actions, (std::vector<std::string>{"default", "Open Velmora", "accept_call", "Accept",
                                                         "reject_call", "Reject"}));
    bool gateAsked = false;
    for (const auto& request : service.requests())
      if (request.path == "/api/v1/me/notification-delivery" &&
          request.rawQuery.find("call") != std::string::npos)
        gateAsked = true;
    EXPECT_TRUE(gateAsked) << "the ring rang without the delivery gate";
    return ring()->assignedId;
  }

  std::map<std::string, std::optional<std::string>> environment() const {
    return velmora::testing::programEnvironment(
        home, bus.address(), service.baseUrl(),
        {{"VELMORA_AUDIO_SOURCE", "audiotestsrc is-live=true wave=sine volume=0.3 freq=440"},
         {"VELMORA_AUDIO_SINK", "fakesink sync=true"}});
  }

  std::string folder = makeTempDir("demo-ring-e2e");
  std::string home = folder + "/home";
  PrivateSessionBus bus;
  KeyringDaemon keyring{bus};
  FakeNotificationServer notifications;
  FakeService service;
  std::vector<std::string> lines;
  DevAccount account{service,
                     DevAccountSettings{.email = "demo@velmora.test",
                                        .password = "correcthorse42",
                                        .announce = [this](const std::string& l) { lines.push_back(l); },
                                        // The ring follows the stream's opening at once: what the test
                                        // waits for is the app's notification, not a person's look.
                                        .demoRingDelay = std::chrono::milliseconds(0)}};
  Display* display = XOpenDisplay(nullptr);
  Window window = 0;
};

TEST_F(DemoRingEndToEnd, AcceptOnTheNotificationAnswersTheDemoRingAndTheTonePlays) {
  ASSERT_NE(display, nullptr) << "run inside scripts/with-session";
  LauncherProcess program(folder, "accept", {}, environment());
  const std::uint32_t ring = signInAndWaitForTheRing(program);
  ASSERT_NE(ring, 0u);
  notifications.invokeAction(ring, "accept_call");
  ASSERT_TRUE(waitFor([&] { return program.exited() || announced("answered in the app"); }))
      << program.errorOutput();
  ASSERT_TRUE(waitFor([&] { return program.exited() || announced("connected: tone playing"); }))
      << program.errorOutput();
  waitForPageToSettle();
  g_mkdir_with_parents("screenshots/calls", 0755);
  EXPECT_TRUE(captureWindow(window, "screenshots/calls/demo-ring-answered.png"));
  EXPECT_FALSE(program.exited()) << program.errorOutput();
}

TEST_F(DemoRingEndToEnd, RejectOnTheNotificationDeclinesTheDemoRing) {
  ASSERT_NE(display, nullptr) << "run inside scripts/with-session";
  LauncherProcess program(folder, "reject", {}, environment());
  const std::uint32_t ring = signInAndWaitForTheRing(program);
  ASSERT_NE(ring, 0u);
  notifications.invokeAction(ring, "reject_call");
  ASSERT_TRUE(waitFor([&] { return program.exited() || announced("declined in the app"); }))
      << program.errorOutput();
  EXPECT_FALSE(announced("answered in the app"));
  EXPECT_FALSE(program.exited()) << program.errorOutput();
}

}  // namespace
