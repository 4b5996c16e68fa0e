// The real program, signed out on the sign-in screen against the fake service, is sent SIGTERM (as a desktop
// session that logs out, or a service manager, does) or SIGINT (Ctrl+C in a terminal): it quits the way the
// tray's Quit does, logging it, and ends with exit status 0 instead of being killed by the signal.

#include <glib.h>
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "tests/launcher/private_bus.h"
#include "tests/support/fake_service/fake_service.h"

// Last: Xlib defines macros (None, Status, ...) that clash with names in the headers above.
#include "tests/launcher/x_windows.h"

namespace {

using velmora::testing::LauncherProcess;
using velmora::testing::makeTempDir;
using velmora::testing::navigatedTo;
using velmora::testing::PrivateBus;
using velmora::testing::viewableWindowOf;
using velmora::testing::waitFor;

TEST(LauncherQuitSignal, TerminateAndInterruptQuitAsTheTrayDoes) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr) << "run inside scripts/with-session";
  for (const auto& [signal, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"}}) {
    SCOPED_TRACE(name);
    std::string folder = makeTempDir("quit-signal");
    PrivateBus bus(folder);
    velmora::testing::FakeService service;
    LauncherProcess program(folder, "velmora", {},
                            {{"DBUS_SESSION_BUS_ADDRESS", bus.address()},
                             {"VELMORA_CLIENT_LIBRARY", std::nullopt},
                             {"VELMORA_API_BASE_URL", service.baseUrl() + "/api/v1"},
                             {"GDK_BACKEND", "x11"},
                             {"NO_AT_BRIDGE", "1"}});
    ASSERT_TRUE(waitFor([&] { return program.exited() || viewableWindowOf(display, program.pid()) != 0; }))
        << program.errorOutput();
    ASSERT_TRUE(waitFor([&] { return program.exited() || navigatedTo(program, "/login"); }))
        << program.errorOutput();
    ASSERT_FALSE(program.exited()) << program.errorOutput();

    ASSERT_EQ(kill(program.pid(), signal), 0);
    ASSERT_TRUE(program.waitForExit()) << program.errorOutput();
    EXPECT_EQ(program.exitStatus(), 0) << "ended by the signal instead of quitting\n"
                                       << program.errorOutput();
    EXPECT_NE(program.errorOutput().find(std::string("Quitting (") + name + ")"), std::string::npos)
        << program.errorOutput();
  }
  XCloseDisplay(display);
}

}  // namespace
