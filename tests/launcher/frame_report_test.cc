// The lines the start-up benchmark waits for: with VELMORA_REPORT_FRAMES set, the real program writes its
// window's first drawn frame and then the sign-in page drawn whole (a first start, signed out, goes there
// from the splash screen), each once and in that order; without it, it writes neither.

#include <glib.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/launcher/launcher_process.h"
#include "tests/launcher/private_bus.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/test_environment.h"

// Last: Xlib defines macros (None, Status, ...) that clash with names in the headers above.
#include "tests/launcher/x_windows.h"

namespace {

using velmora::testing::LauncherProcess;
using velmora::testing::makeTempDir;
using velmora::testing::navigatedTo;
using velmora::testing::PrivateBus;
using velmora::testing::waitFor;
using velmora::testing::waitForPageToSettle;

constexpr const char* kFirstFrame = "velmora: first frame drawn\n";
constexpr const char* kSignInDrawn = "velmora: page drawn: /login\n";

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    ++count;
  return count;
}

struct ReportCase {
  const char* name;
  std::optional<std::string> variable;  // VELMORA_REPORT_FRAMES, or unset
  bool reports;
};

class FrameReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(FrameReport, TheFirstFrameAndTheSignInPageAreWrittenOnceInOrderOnlyWhenAsked) {
  const ReportCase& c = GetParam();
  std::string folder = makeTempDir("frame-report");
  PrivateBus bus(folder);
  velmora::testing::FakeService service;
  LauncherProcess program(folder, "velmora", {},
                          {{"DBUS_SESSION_BUS_ADDRESS", bus.address()},
                           {"VELMORA_CLIENT_LIBRARY", std::nullopt},
                           {"VELMORA_API_BASE_URL", service.baseUrl() + "/api/v1"},
                           {"VELMORA_REPORT_FRAMES", c.variable},
                           {"GDK_BACKEND", "x11"},
                           {"NO_AT_BRIDGE", "1"}});
  if (c.reports) {
    ASSERT_TRUE(waitFor([&] {
      return program.exited() || program.errorOutput().find(kSignInDrawn) != std::string::npos;
    })) << program.errorOutput();
  } else {
    ASSERT_TRUE(waitFor([&] { return program.exited() || navigatedTo(program, "/login"); }))
        << program.errorOutput();
  }
  ASSERT_FALSE(program.exited()) << program.errorOutput();
  // Time for a late or repeated line to show up.
  waitForPageToSettle();
  const std::string output = program.errorOutput();
  if (!c.reports) {
    EXPECT_EQ(output.find("velmora: "), std::string::npos) << output;
    return;
  }
  EXPECT_EQ(occurrences(output, kFirstFrame), 1u) << output;
  EXPECT_EQ(occurrences(output, kSignInDrawn), 1u) << output;
  EXPECT_LT(output.find(kFirstFrame), output.find(kSignInDrawn)) << output;
}

INSTANTIATE_TEST_SUITE_P(Variable, FrameReport,
                         ::testing::Values(ReportCase{"Set", "1", true}, ReportCase{"Empty", "", true},
                                           ReportCase{"Unset", std::nullopt, false}),
                         [](const ::testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

}  // namespace
