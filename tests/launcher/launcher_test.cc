// The built program under Xvfb, each test with a D-Bus session bus of its own. The test application library
// (launcher_test_client.cc) reports what reached it.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/host/client_context.h"
#include "tests/launcher/launcher_process.h"
#include "tests/launcher/private_bus.h"
#include "tests/support/test_environment.h"
// Last: Xlib defines macros that clash with names in the headers above.
#include <X11/Xutil.h>

#include "tests/launcher/x_windows.h"

namespace {

using nlohmann::json;
using velmora::testing::LauncherProcess;
using velmora::testing::makeTempDir;
using velmora::testing::PrivateBus;
using velmora::testing::readReport;
using velmora::testing::waitFor;

using Environment = std::map<std::string, std::optional<std::string>>;

// The environment of a launch with the test application, reporting into `report`.
Environment testClientEnvironment(const std::string& busAddress, const std::string& report) {
  return {{"DBUS_SESSION_BUS_ADDRESS", busAddress},
          {"VELMORA_CLIENT_LIBRARY", LAUNCHER_TEST_CLIENT},
          {"VELMORA_TEST_REPORT", report},
          {"GDK_BACKEND", "x11"},
          {"NO_AT_BRIDGE", "1"}};
}

bool hasEvent(const std::string& report, const std::string& event) {
  return !readReport(report, event).empty();
}

struct StartCase {
  const char* name;
  std::vector<std::string> arguments;
  bool sessionBus;
};

// Names the case in test listings.
void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class LauncherStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(LauncherStart, HandsTheArgumentsToTheApplicationAndShowsTheWindowAtTheFirstFrame) {
  const StartCase& c = GetParam();
  std::string folder = makeTempDir("start");
  std::string report = folder + "/report.jsonl";
  std::optional<PrivateBus> bus;
  if (c.sessionBus) bus.emplace(folder);
  // Without a session bus GLib runs the application as a lone instance.
  std::string address = bus ? bus->address() : "unix:path=" + folder + "/no-bus-here";
  LauncherProcess program(folder, "velmora", c.arguments, testClientEnvironment(address, report));

  ASSERT_TRUE(waitFor([&] { return hasEvent(report, "root-drawn") || program.exited(); }))
      << program.errorOutput();
  ASSERT_FALSE(program.exited()) << program.errorOutput();

  auto entries = readReport(report, "entry");
  ASSERT_EQ(entries.size(), 1u);
  const json& entry = entries.front();
  EXPECT_EQ(entry["arguments"].get<std::vector<std::string>>(), c.arguments);
  EXPECT_EQ(entry["pid"], program.pid());
  EXPECT_EQ(entry["windows"], 1);
  EXPECT_TRUE(entry["application_window"]);
  EXPECT_EQ(entry["default_width"], 1280);
  EXPECT_EQ(entry["default_height"], 720);
  // Decorated client-side on every desktop (here Xvfb without a window manager): the toolkit's header bar,
  // with the desktop's window buttons, hidden until the application asks for it.
  EXPECT_EQ(entry["titlebar"], "header");
  EXPECT_EQ(entry["title"], "Velmora");
  EXPECT_EQ(entry["close_button"], true);
  EXPECT_EQ(entry["titlebar_visible"], false);

  // Hidden while the application sets up; shown by the first frame; drawn once shown.
  EXPECT_FALSE(entry["visible"]);
  auto shown = readReport(report, "shown");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown.front()["after_first_frame"]);
  EXPECT_TRUE(readReport(report, "root-drawn").front()["window_visible"]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherStart,
    ::testing::Values(StartCase{"NoArguments", {}, true},
                      StartCase{"ArgumentsInOrder",
                                {"velmora://calls/42", "--verbose", "two words", "", "ünïcödé ✓"},
                                true},
                      StartCase{"WithoutASessionBus", {"velmora://build"}, false}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// The window manager is told the window's smallest size: 360 px wide (where the compact layout is made for),
// 480 high; the test application's root asks for less.
TEST(LauncherWindowSize, TheWindowGoesDownTo360PixelsWide) {
  std::string folder = makeTempDir("size");
  std::string report = folder + "/report.jsonl";
  PrivateBus bus(folder);
  LauncherProcess program(folder, "velmora", {}, testClientEnvironment(bus.address(), report));
  ASSERT_TRUE(waitFor([&] { return hasEvent(report, "root-drawn") || program.exited(); }))
      << program.errorOutput();
  ASSERT_FALSE(program.exited()) << program.errorOutput();

  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  Window window = 0;
  ASSERT_TRUE(waitFor([&] { return (window = velmora::testing::viewableWindowOf(display, program.pid())); }));
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(display, window, &hints, &supplied));
  EXPECT_TRUE(hints.flags & PMinSize);
  EXPECT_EQ(hints.min_width, 360);
  EXPECT_EQ(hints.min_height, 480);
  XCloseDisplay(display);
}

TEST(LauncherSecondLaunch, PresentsTheRunningWindowAndForwardsItsCommandLine) {
  std::string folder = makeTempDir("second");
  std::string report = folder + "/report.jsonl";
  PrivateBus bus(folder);
  Environment environment = testClientEnvironment(bus.address(), report);
  LauncherProcess primary(folder, "primary", {"velmora://first"}, environment);
  ASSERT_TRUE(waitFor([&] { return hasEvent(report, "shown") || primary.exited(); }))
      << primary.errorOutput();
  ASSERT_FALSE(primary.exited()) << primary.errorOutput();

  // The first later launch hides the window (through the test application); the next one must bring it back:
  // the running instance presents its window before the command line arrives.
  int expectedCommandLines = 0;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"hide"}, std::vector<std::string>{"velmora://calls/7", "second word"}}) {
    LauncherProcess later(folder, "later" + std::to_string(expectedCommandLines), arguments, environment);
    ASSERT_TRUE(later.waitForExit());
    EXPECT_EQ(later.exitStatus(), 0) << later.errorOutput();
    ++expectedCommandLines;
    ASSERT_TRUE(
        waitFor([&] { return readReport(report, "command-line").size() == size_t(expectedCommandLines); }));
    const json commandLine = readReport(report, "command-line").back();
    EXPECT_EQ(commandLine["arguments"].get<std::vector<std::string>>(), arguments);
    EXPECT_EQ(commandLine["pid"], primary.pid());
    EXPECT_EQ(commandLine["windows"], 1);
    EXPECT_EQ(commandLine["visible"], true);
  }

  // Each later launch activated the running instance; none built a window or an application of its own, and
  // the entry arguments stayed those of the first start.
  EXPECT_EQ(readReport(report, "activate").size(), 2u);
  auto entries = readReport(report, "entry");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries.front()["arguments"].get<std::vector<std::string>>(),
            std::vector<std::string>{"velmora://first"});
  for (const json& event : readReport(report)) EXPECT_EQ(event["pid"], primary.pid()) << event.dump();

  LauncherProcess quit(folder, "quit", {"quit"}, environment);
  EXPECT_TRUE(quit.waitForExit());
  EXPECT_TRUE(primary.waitForExit()) << "the running instance did not end";
}

TEST(LauncherRegistration, AFailureIsAWarningAndStatusOneWithoutAWindow) {
  std::string folder = makeTempDir("refused");
  std::string report = folder + "/report.jsonl";
  PrivateBus bus(folder, std::string(VELMORA_APP_ID));
  LauncherProcess program(folder, "velmora", {"velmora://calls/1"},
                          testClientEnvironment(bus.address(), report));
  ASSERT_TRUE(program.waitForExit());
  EXPECT_EQ(program.exitStatus(), 1);
  std::string errors = program.errorOutput();
  EXPECT_NE(errors.find("WARNING **"), std::string::npos) << errors;
  EXPECT_NE(errors.find("Failed to register: "), std::string::npos) << errors;
  EXPECT_NE(errors.find("not allowed to own the service"), std::string::npos) << errors;
  EXPECT_TRUE(readReport(report).empty()) << "the application was started";
}

struct RefusalCase {
  const char* name;
  std::string library;
  std::vector<std::string> reasonParts;
};

// Names the case in test listings.
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class LauncherRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(LauncherRefusal, ALibraryItCannotStartIsAWarningAndStatusOneWithoutAWindow) {
  const RefusalCase& c = GetParam();
  std::string folder = makeTempDir("refused-library");
  std::string report = folder + "/report.jsonl";
  PrivateBus bus(folder);
  Environment environment = testClientEnvironment(bus.address(), report);
  environment["VELMORA_CLIENT_LIBRARY"] = c.library;
  LauncherProcess program(folder, "velmora", {"velmora://calls/1"}, environment);
  ASSERT_TRUE(program.waitForExit()) << "the program went on running";
  EXPECT_EQ(program.exitStatus(), 1);
  std::string errors = program.errorOutput();
  EXPECT_NE(errors.find("WARNING **"), std::string::npos) << errors;
  EXPECT_NE(errors.find("Cannot load the application library " + c.library + ": "), std::string::npos)
      << errors;
  for (const auto& part : c.reasonParts) EXPECT_NE(errors.find(part), std::string::npos) << errors;
  // The test application reports its entry as its first deed: it was never called.
  EXPECT_TRUE(readReport(report).empty()) << "the application was started";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherRefusal,
    ::testing::Values(
        RefusalCase{"BuiltForAnotherInterface",
                    LAUNCHER_TEST_CLIENT_NEWER,
                    {"built for version " + std::to_string(velmora::engine::kClientAbiVersion + 1) +
                         " of the engine's interface",
                     "this program for version " + std::to_string(velmora::engine::kClientAbiVersion),
                     "must come from the same build"}},
        RefusalCase{"SaysNoInterfaceVersion",
                    LAUNCHER_TEST_CLIENT_UNVERSIONED,
                    {"does not say which version", "velmora_client_abi_version"}},
        RefusalCase{
            "Missing", LAUNCHER_TEST_LIBRARY_DIR "/libnothing-here.so", {"cannot open shared object"}}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
