// A newcomer's first run in the real program, by the keyboard alone, with keys as the X server delivers them,
// on a display of its own with a window manager, against a fresh development account: the e-mail and
// password typed into the sign-in, each of the five consents of the gate reached with Tab and ticked with
// Space, "Agree and continue" pressed with Return, then on the capability choice one capability ticked and
// the choice continued. The service keeps the consents at the versions it asks for and the choice as the
// account's preferred capabilities; the next start, signed in on the kept session, passes both pages by.

#include <glib.h>
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/launcher/private_display.h"
#include "tests/plugins/keyring_daemon.h"
#include "tests/plugins/private_session_bus.h"
#include "tests/support/dev_service/dev_account.h"
#include "tests/support/dev_service/dev_onboarding.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/test_environment.h"

// Last: Xlib defines macros (None, Status, ...) that clash with names in the headers above.
#include "tests/launcher/x_pointer.h"

namespace {

using velmora::testing::activate;
using velmora::testing::captureWindow;
using velmora::testing::DevAccount;
using velmora::testing::DevAccountSettings;
using velmora::testing::FakeService;
using velmora::testing::focusRestsOn;
using velmora::testing::KeyringDaemon;
using velmora::testing::LauncherProcess;
using velmora::testing::makeTempDir;
using velmora::testing::navigatedTo;
using velmora::testing::pressKey;
using velmora::testing::PrivateDisplay;
using velmora::testing::PrivateSessionBus;
using velmora::testing::typeText;
using velmora::testing::viewableWindowOf;
using velmora::testing::waitFor;
using velmora::testing::waitForFocusOn;
using velmora::testing::waitUntilHandled;

// More stops than any page has: a control that Tab does not reach within them is not in the Tab order.
constexpr std::size_t kMostStops = 60;

// Presses Tab until the keyboard focus rests on control `name`; whether it got there. Each Tab is handled
// before the focus is read: a page that replaces another moves the focus of its own accord, and a move
// counted as the answer to a Tab still on its way would leave that Tab to move past the control.
bool tabTo(Display* display, Window window, const LauncherProcess& program, const std::string& name) {
  for (std::size_t stop = 0; stop < kMostStops; ++stop) {
    if (!waitUntilHandled(display, window) || program.exited()) return false;
    if (focusRestsOn(program, name)) return true;
    pressKey(display, XK_Tab);
  }
  return waitUntilHandled(display, window) && focusRestsOn(program, name);
}

class FirstRunEndToEnd : public ::testing::Test {
 protected:
  std::map<std::string, std::optional<std::string>> environment() const {
    return velmora::testing::programEnvironment(home, bus.address(), service.baseUrl(),
                                                {{"DISPLAY", screen.name()}});
  }

  // The bodies of the profile writes the service took, oldest first.
  std::vector<nlohmann::json> profileWrites() const {
    std::vector<nlohmann::json> writes;
    for (const auto& request : service.requests()) {
      if (request.method == "POST" && request.path == "/api/v1/me/profile") writes.push_back(request.json());
    }
    return writes;
  }

  std::string folder = makeTempDir("first-run-e2e");
  std::string home = folder + "/home";
  PrivateDisplay screen;
  PrivateSessionBus bus;
  KeyringDaemon keyring{bus};
  FakeService service;
  DevAccount account{service, DevAccountSettings{.email = "newcomer@velmora.test",
                                                 .password = "correcthorse42",
                                                 .seedProfile = velmora::testing::freshDemoProfile}};
};

TEST_F(FirstRunEndToEnd, ANewcomerSignsInAgreesAndChoosesACapabilityWithTheKeyboardAlone) {
  g_mkdir_with_parents(home.c_str(), 0700);
  Display* display = XOpenDisplay(screen.name().c_str());
  ASSERT_NE(display, nullptr);
  {
    LauncherProcess program(folder, "first", {}, environment());
    Window window = 0;
    ASSERT_TRUE(waitFor([&] {
      return program.exited() || (window = viewableWindowOf(display, program.pid()));
    })) << program.errorOutput();
    ASSERT_TRUE(waitFor([&] { return program.exited() || navigatedTo(program, "/login"); }))
        << program.errorOutput();
    activate(display, window);
    ASSERT_TRUE(waitForFocusOn(program, "auth.login.email")) << program.output() << program.errorOutput();
    typeText(display, account.settings().email);
    pressKey(display, XK_Return);
    typeText(display, account.settings().password);
    pressKey(display, XK_Return);

    // The service asks for newer terms: the gate comes first, every box unticked.
    const bool gate = waitFor([&] { return program.exited() || navigatedTo(program, "/legal/consent"); });
    if (!gate) captureWindow(window, folder + "/signed-in.png", screen.name());
    ASSERT_TRUE(gate) << "see " << folder << "/signed-in.png\n" << program.errorOutput();
    ASSERT_TRUE(profileWrites().empty());
    for (const char* type : {"terms_of_service", "privacy_policy", "eula", "ai_processing", "age_18_plus"}) {
      const std::string box = std::string("legal.consent.") + type;
      ASSERT_TRUE(tabTo(display, window, program, box)) << box << "\n" << program.output();
      pressKey(display, XK_space);
    }
    // "Agree and continue" takes the focus only once all five are ticked.
    ASSERT_TRUE(tabTo(display, window, program, "legal.consent.continue")) << program.output();
    pressKey(display, XK_Return);

    const bool choice =
        waitFor([&] { return program.exited() || navigatedTo(program, "/onboarding/outcomes"); });
    if (!choice) captureWindow(window, folder + "/agreed.png", screen.name());
    ASSERT_TRUE(choice) << "see " << folder << "/agreed.png\n" << program.errorOutput();
    ASSERT_EQ(profileWrites().size(), 1u);
    const nlohmann::json consents = profileWrites()[0]["consents"];
    EXPECT_EQ(consents["terms_of_service"], velmora::testing::kDevNewTermsVersion) << consents.dump();
    EXPECT_EQ(consents["age_18_plus"], "18") << consents.dump();
    EXPECT_EQ(consents.size(), 5u) << consents.dump();

    ASSERT_TRUE(tabTo(display, window, program, "onboarding.outcomes.calling")) << program.output();
    pressKey(display, XK_space);
    ASSERT_TRUE(tabTo(display, window, program, "onboarding.outcomes.continue")) << program.output();
    pressKey(display, XK_Return);
    const bool started =
        waitFor([&] { return program.exited() || navigatedTo(program, "/onboarding/start"); });
    if (!started) captureWindow(window, folder + "/chosen.png", screen.name());
    ASSERT_TRUE(started) << "see " << folder << "/chosen.png\n" << program.errorOutput();
    ASSERT_EQ(profileWrites().size(), 2u);
    EXPECT_EQ(profileWrites()[1]["preferred_capabilities"], nlohmann::json::array({"calling"}));
    EXPECT_EQ(profileWrites()[1]["primary_capability"], "calling");
    EXPECT_FALSE(program.exited()) << program.errorOutput();
  }
  {
    // The answers are the account's now: the next start goes past the gate and the choice.
    LauncherProcess program(folder, "second", {}, environment());
    ASSERT_TRUE(waitFor([&] { return program.exited() || navigatedTo(program, "/build"); }))
        << program.errorOutput();
    EXPECT_FALSE(navigatedTo(program, "/legal/consent")) << program.errorOutput();
    EXPECT_FALSE(navigatedTo(program, "/onboarding/outcomes")) << program.errorOutput();
  }
  XCloseDisplay(display);
}

}  // namespace
