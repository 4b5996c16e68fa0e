// The real program against the development account on the fake service, on a private session bus with an
// unlocked keyring of its own: a first start, signed out, opens the sign-in; the e-mail and password typed
// on the keyboard (as the X server delivers keys) reach the home tab; after the program ends, the next start
// goes to the home tab again on the session kept in the keyring. Once signed in, the app's log arrives at the
// service in batches under the account's capture identity.

#include <glib.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/plugins/keyring_daemon.h"
#include "tests/plugins/private_session_bus.h"
#include "tests/support/dev_service/dev_account.h"
#include "tests/support/dev_service/dev_log_batches.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/test_environment.h"

// Last: Xlib defines macros (None, Status, ...) that clash with names in the headers above.
#include "tests/launcher/x_pointer.h"

namespace {

using velmora::testing::captureWindow;
using velmora::testing::DevAccount;
using velmora::testing::DevAccountSettings;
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
using velmora::testing::waitForFocusOn;

class SignInEndToEnd : public ::testing::Test {
 protected:
  // The service takes log batches as the development service does.
  SignInEndToEnd() {
    velmora::testing::serveLogBatches(service,
                                      [this](const std::string& line) { logBatches.push_back(line); });
  }

  std::map<std::string, std::optional<std::string>> environment() const {
    return velmora::testing::programEnvironment(home, bus.address(), service.baseUrl());
  }

  std::string folder = makeTempDir("sign-in-e2e");
  std::string home = folder + "/home";
  PrivateSessionBus bus;
  KeyringDaemon keyring{bus};
  FakeService service;
  DevAccount account{service, DevAccountSettings{.email = "demo@velmora.test", .password = "correcthorse42"}};
  std::vector<std::string> logBatches;

  // The log batches the service received, each with the capture user it named.
  std::vector<std::string> logBatchUsers() const {
    std::vector<std::string> users;
    for (const auto& request : service.requests()) {
      if (request.path == "/api/v1/logs")
        users.push_back(request.headers.get("X-Telemetry-Capture-User").value_or(""));
    }
    return users;
  }
};

TEST_F(SignInEndToEnd, SignsInWithTheKeyboardAndStartsSignedInNextTime) {
  g_mkdir_with_parents(home.c_str(), 0700);
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr) << "run inside scripts/with-session";
  int event = 0, error = 0, major = 0, minor = 0;
  ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor)) << "the X server has no XTEST";
  {
    LauncherProcess program(folder, "first", {}, environment());
    Window window = 0;
    ASSERT_TRUE(waitFor([&] {
      return program.exited() || (window = viewableWindowOf(display, program.pid()));
    })) << program.errorOutput();
    ASSERT_TRUE(waitFor([&] { return program.exited() || navigatedTo(program, "/login"); }))
        << program.errorOutput();
    ASSERT_FALSE(program.exited()) << program.errorOutput();
    // The cursor lands in the e-mail field once the page is shown; keys typed before would go elsewhere.
    ASSERT_TRUE(waitForFocusOn(program, "auth.login.email")) << program.output() << program.errorOutput();
    XRaiseWindow(display, window);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);

    typeText(display, account.settings().email);
    pressKey(display, XK_Return);
    typeText(display, account.settings().password);
    pressKey(display, XK_Return);
    const bool home = waitFor([&] { return program.exited() || navigatedTo(program, "/build"); });
    if (!home) captureWindow(window, folder + "/typed.png");
    ASSERT_TRUE(home) << "see " << folder << "/typed.png\n" << program.errorOutput();
    EXPECT_FALSE(program.exited()) << program.errorOutput();
    bool signedIn = false;
    for (const auto& request : service.requests()) {
      if (request.path == "/api/v1/auth/signin") signedIn = true;
    }
    EXPECT_TRUE(signedIn);
    // The signed-in app's log goes out in batches (every 5 s), each under the account that captured it.
    ASSERT_TRUE(waitFor([&] { return program.exited() || !logBatchUsers().empty(); }))
        << program.errorOutput();
    for (const std::string& user : logBatchUsers()) EXPECT_EQ(user, account.userId());
    EXPECT_EQ(logBatches.size(), logBatchUsers().size()) << "every batch was taken";
  }
  {
    LauncherProcess program(folder, "second", {}, environment());
    ASSERT_TRUE(waitFor([&] { return program.exited() || navigatedTo(program, "/build"); }))
        << program.errorOutput();
    EXPECT_FALSE(navigatedTo(program, "/login")) << "the session came back from the keyring";
  }
  XCloseDisplay(display);
}

}  // namespace
