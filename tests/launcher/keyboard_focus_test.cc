// The keyboard alone in the real program's window, with keys as the X server delivers them, on a display of
// its own with a window manager, against the development account: Tab from the e-mail field cycles through
// every control of the sign-in screen and comes back to it, Shift+Tab walks the same controls backwards; the
// account then signs in from the keyboard, and in the signed-in shell Tab and Shift+Tab cycle the same way.
// No stop is the host view or another invisible container: each is a shown control with a name and a
// control's role. The program logs every move of the focus (with G_MESSAGES_DEBUG), which the test reads.

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/launcher/private_display.h"
#include "tests/plugins/keyring_daemon.h"
#include "tests/plugins/private_session_bus.h"
#include "tests/support/dev_service/dev_account.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/test_environment.h"

// Last: Xlib defines macros (None, Status, ...) that clash with names in the headers above.
#include "tests/launcher/window_picture.h"

namespace {

using velmora::testing::activate;
using velmora::testing::captureWindow;
using velmora::testing::DevAccount;
using velmora::testing::DevAccountSettings;
using velmora::testing::FakeService;
using velmora::testing::focusMoves;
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

// More stops than any screen has: a cycle that does not close within them never comes back.
constexpr std::size_t kMostStops = 150;

// Presses the key and waits until the program has handled it; the control the focus then rests on, or ""
// when it did not move. A move may pass through a container on its way to the control inside, within the
// handling of the key.
std::string focusAfter(Display* display, Window window, const LauncherProcess& program, KeySym key,
                       const std::vector<KeySym>& modifiers = {}) {
  const std::size_t before = focusMoves(program).size();
  pressKey(display, key, modifiers);
  if (!waitUntilHandled(display, window)) return "";
  const std::vector<std::string> moves = focusMoves(program);
  return moves.size() > before ? moves.back() : "";
}

// What is wrong with a focus stop for a keyboard user, or "".
std::string faultOf(const std::string& stop) {
  if (stop.find("EngineView") != std::string::npos) return "the host view took the focus";
  if (stop.find(", not shown)") != std::string::npos) return "an invisible widget took the focus";
  if (stop.find(", no accessible name") != std::string::npos) return "a control without an accessible name";
  // The accessible name may be what the control shows or holds (a new API key): never logged.
  if (stop.find('"') != std::string::npos) return "the focus line quotes the control's text";
  for (const char* container : {"(panel,", "(filler,", "(unknown,", "(invalid,"}) {
    if (stop.find(container) != std::string::npos) return "a container took the focus";
  }
  return "";
}

// Tab from the control that has the focus (`first`) round to it again, then Shift+Tab round the same way
// back. Returns the stops in Tab order, ending with `first`.
std::vector<std::string> expectCycle(Display* display, Window window, const LauncherProcess& program,
                                     const std::string& first) {
  std::vector<std::string> stops;
  while (stops.size() < kMostStops) {
    const std::string stop = focusAfter(display, window, program, XK_Tab);
    if (stop.empty()) {
      ADD_FAILURE() << "Tab did not move the focus from " << (stops.empty() ? first : stops.back());
      return stops;
    }
    stops.push_back(stop);
    if (stop == first) break;
  }
  EXPECT_EQ(stops.back(), first) << "Tab never came back to the first control";
  EXPECT_GE(stops.size(), 2u);
  for (const std::string& stop : stops) EXPECT_EQ(faultOf(stop), "") << stop;

  std::vector<std::string> backwards;
  for (std::size_t i = 0; i < stops.size(); ++i)
    backwards.push_back(focusAfter(display, window, program, XK_Tab, {XK_Shift_L}));
  std::vector<std::string> expected(stops.rbegin() + 1, stops.rend());
  expected.push_back(first);
  EXPECT_EQ(backwards, expected) << "Shift+Tab walks the Tab order backwards";
  return stops;
}

bool contains(const std::vector<std::string>& stops, const std::string& name) {
  for (const std::string& stop : stops) {
    if (stop.rfind(name + " ", 0) == 0) return true;
  }
  return false;
}

class KeyboardFocus : public ::testing::Test {
 protected:
  std::map<std::string, std::optional<std::string>> environment() const {
    return velmora::testing::programEnvironment(home, bus.address(), service.baseUrl(),
                                                {{"DISPLAY", screen.name()}});
  }

  std::string folder = makeTempDir("keyboard-focus");
  std::string home = folder + "/home";
  PrivateDisplay screen;
  PrivateSessionBus bus;
  KeyringDaemon keyring{bus};
  FakeService service;
  // The demo caller rings a few seconds after sign-in on the clock of this process, which on a busy machine
  // falls in the middle of the walk and adds the ring's buttons to it; the walk is of the shell alone.
  DevAccount account{service, DevAccountSettings{.email = "demo@velmora.test",
                                                 .password = "correcthorse42",
                                                 .demoRingDelay = std::chrono::hours(24)}};
};

TEST_F(KeyboardFocus, TabAndShiftTabCycleThroughEveryControlOfTheSignInScreenAndTheShell) {
  g_mkdir_with_parents(home.c_str(), 0700);
  Display* display = XOpenDisplay(screen.name().c_str());
  ASSERT_NE(display, nullptr);
  LauncherProcess program(folder, "velmora", {}, environment());
  Window window = 0;
  ASSERT_TRUE(waitFor([&] {
    return program.exited() || (window = viewableWindowOf(display, program.pid()));
  })) << program.errorOutput();
  ASSERT_TRUE(waitFor([&] { return program.exited() || navigatedTo(program, "/login"); }))
      << program.errorOutput();
  activate(display, window);
  // Once shown, the page's form puts the cursor into the e-mail field.
  ASSERT_TRUE(waitForFocusOn(program, "auth.login.email")) << program.output() << program.errorOutput();
  const std::string email = focusMoves(program).back();
  ASSERT_EQ(email.rfind("auth.login.email ", 0), 0u) << email;

  const std::vector<std::string> signIn = expectCycle(display, window, program, email);
  EXPECT_TRUE(contains(signIn, "auth.login.password"));
  EXPECT_TRUE(contains(signIn, "titleBar.close"));

  // Back on the e-mail field: the keyboard signs in.
  typeText(display, account.settings().email);
  pressKey(display, XK_Return);
  typeText(display, account.settings().password);
  pressKey(display, XK_Return);
  const bool home = waitFor([&] { return program.exited() || navigatedTo(program, "/build"); });
  if (!home) captureWindow(window, folder + "/typed.png", screen.name());
  ASSERT_TRUE(home) << "see " << folder << "/typed.png\n" << program.errorOutput();
  // The home tab, once shown, puts the focus on a control of its own; a Tab before that would start the walk
  // elsewhere and the page's own move would cut it short.
  ASSERT_TRUE(waitFor([&] {
    const std::vector<std::string> moves = focusMoves(program);
    return program.exited() || (!moves.empty() && (moves.back().rfind("build.", 0) == 0 ||
                                                   moves.back().find(" in build.") != std::string::npos));
  })) << "the home tab took no focus";

  // The title bar is painted on the new page too (here the home tab, in a window wider than tall).
  velmora::testing::Picture shot;
  const int frame = (velmora::testing::boxOf(display, window).width - 1280) / 2;
  EXPECT_TRUE(
      velmora::testing::titleBarPainted(display, screen.name(), window, "shell-wide-light", shot, frame))
      << "see screenshots/launcher/shell-wide-light.png";

  const std::string first = focusAfter(display, window, program, XK_Tab);
  ASSERT_NE(first, "") << "Tab moved no focus in the shell";
  const std::vector<std::string> shell = expectCycle(display, window, program, first);
  // On a tab's own page the bar's sidebar toggle acts and its Back would have nothing to go back to.
  EXPECT_TRUE(contains(shell, "titleBar.sidebar"));
  EXPECT_FALSE(contains(shell, "titleBar.back"));
  XCloseDisplay(display);
}

}  // namespace
