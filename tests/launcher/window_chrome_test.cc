// The real program's window on an X server of its own with a window manager (openbox), driven by real pointer
// events through the X server: the window wears one set of chrome (the application's own title bar, no
// frame of the window manager's, no second header bar), the title bar is painted with its buttons, and they,
// its double click and its drag reach the window manager; closing hides the window to the tray while a tray
// host's watcher answers on the session bus (and brings it back when the host goes) and quits where none
// does; a compact window wears the desktop's header bar instead, whose close button closes the same way.
// The pictures go to screenshots/launcher/ in the build folder.

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/launcher/private_bus.h"
#include "tests/launcher/private_display.h"
#include "tests/plugins/fake_status_notifier_watcher.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/test_environment.h"

// Last: Xlib defines macros (None, Status, ...) that clash with names in the headers above.
#include "tests/launcher/window_picture.h"

namespace {

using velmora::testing::activate;
using velmora::testing::boxOf;
using velmora::testing::captureWindow;
using velmora::testing::clickAt;
using velmora::testing::dragFrom;
using velmora::testing::FakeService;
using velmora::testing::FakeStatusNotifierWatcher;
using velmora::testing::isIconic;
using velmora::testing::isMaximized;
using velmora::testing::isViewable;
using velmora::testing::LauncherProcess;
using velmora::testing::longsOf;
using velmora::testing::makeTempDir;
using velmora::testing::navigatedTo;
using velmora::testing::PrivateBus;
using velmora::testing::PrivateDisplay;
using velmora::testing::viewableWindowOf;
using velmora::testing::waitFor;
using velmora::testing::waitForPageToSettle;
using velmora::testing::WindowBox;

using velmora::testing::kBarHeight;
using velmora::testing::kCaptionWidth;
using velmora::testing::Picture;
using velmora::testing::takePicture;

enum Caption { minimise = 0, maximise = 1, close = 2 };

// The middle of a caption button of a window `width` wide.
int captionAt(int width, Caption caption) {
  return width - (3 - caption) * kCaptionWidth + kCaptionWidth / 2;
}

class WindowChrome : public ::testing::Test {
 protected:
  WindowChrome() {
    g_mkdir_with_parents((home + "/data/velmora").c_str(), 0700);
    display = XOpenDisplay(screen.name().c_str());
  }
  ~WindowChrome() override {
    if (display) XCloseDisplay(display);
  }

  // The stored preferences the program starts with (the theme, whether the tray notice was seen).
  void seedPreferences(const std::string& json) const {
    g_file_set_contents((home + "/data/velmora/preferences.json").c_str(), json.c_str(), -1, nullptr);
  }

  std::map<std::string, std::optional<std::string>> environment() const {
    return velmora::testing::programEnvironment(home, bus.address(), service.baseUrl(),
                                                {{"DISPLAY", screen.name()}});
  }

  // Waits for the program's window on the sign-in page, settled; 0 when it never came.
  Window signInWindow(LauncherProcess& program) {
    Window window = 0;
    waitFor([&] { return program.exited() || (window = viewableWindowOf(display, program.pid())); });
    if (!window) return 0;
    if (!waitFor([&] { return program.exited() || navigatedTo(program, "/login"); })) return 0;
    waitForPageToSettle();
    return program.exited() ? 0 : window;
  }

  // The window's picture, also kept as screenshots/launcher/<name>.png.
  bool picture(Window window, const std::string& name, Picture& into) {
    return takePicture(screen.name(), window, name, into);
  }
  // The sign-in window's bar: its window buttons, and nothing at its start.
  bool titleBarPainted(Window window, const std::string& name, Picture& shot, int inset) {
    return velmora::testing::titleBarPainted(display, screen.name(), window, name, shot, inset, false);
  }

  std::string folder = makeTempDir("window-chrome");
  std::string home = folder + "/home";
  PrivateDisplay screen;
  PrivateBus bus{folder};
  FakeService service;
  Display* display = nullptr;
};

TEST_F(WindowChrome, TheTitleBarIsTheOnlyChromeAndItsButtonsTakeTheMouse) {
  ASSERT_NE(display, nullptr);
  LauncherProcess program(folder, "velmora", {}, environment());
  const Window window = signInWindow(program);
  ASSERT_NE(window, 0u) << program.errorOutput();

  // Decorated client-side: the window manager draws no frame around it.
  EXPECT_EQ(longsOf(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL), (std::vector<long>{0, 0, 0, 0}));
  Picture shot;
  // The default 1280 x 720, inside the thin frame that the toolkit draws where no compositor draws shadows.
  const WindowBox normal = boxOf(display, window);
  const int frame = (normal.width - 1280) / 2;
  EXPECT_GE(frame, 0);
  EXPECT_LE(frame, 8);
  EXPECT_EQ(normal.height, 720 + 2 * frame);
  ASSERT_TRUE(titleBarPainted(window, "window-wide-light", shot, frame)) << "see screenshots/launcher";
  EXPECT_GT(shot.brightness(frame + 200, frame + kBarHeight / 2), 230) << "the light page's bar";
  const int middle = normal.width / 2;

  clickAt(display, window, captionAt(normal.width, maximise), kBarHeight / 2);
  ASSERT_TRUE(waitFor([&] { return isMaximized(display, window); })) << "the maximise button";
  ASSERT_TRUE(waitFor([&] { return boxOf(display, window).width == 1920; }));
  // The same button restores down now; the bar is painted again at the new width.
  ASSERT_TRUE(titleBarPainted(window, "window-maximized-light", shot, 0));
  clickAt(display, window, captionAt(1920, maximise), kBarHeight / 2);
  ASSERT_TRUE(waitFor([&] { return !isMaximized(display, window); })) << "the restore-down button";
  // The window manager sets the state before it gives the window its size back; the toolkit tells two
  // presses for a double click by where they fall in the window, so neither may land on a window between
  // two sizes.
  ASSERT_TRUE(waitFor([&] { return boxOf(display, window).width < 1920; })) << boxOf(display, window).width;

  clickAt(display, window, middle, kBarHeight / 2, 2);
  EXPECT_TRUE(waitFor([&] { return isMaximized(display, window); })) << "a double click on the bar";
  ASSERT_TRUE(waitFor([&] { return boxOf(display, window).width == 1920; })) << boxOf(display, window).width;
  clickAt(display, window, 960, kBarHeight / 2, 2);
  EXPECT_TRUE(waitFor([&] { return !isMaximized(display, window); })) << "a second double click";
  ASSERT_TRUE(waitFor([&] { return boxOf(display, window).width < 1920; })) << boxOf(display, window).width;

  const WindowBox before = boxOf(display, window);
  dragFrom(display, window, middle, kBarHeight / 2, 120, 80);
  // The window follows the pointer from the drag threshold on (a few pixels after the press).
  EXPECT_TRUE(waitFor([&] {
    const WindowBox after = boxOf(display, window);
    return after.x - before.x >= 100 && after.x - before.x <= 120 && after.y - before.y >= 60 &&
           after.y - before.y <= 80;
  })) << "dragging the bar moves the window";

  clickAt(display, window, captionAt(boxOf(display, window).width, minimise), kBarHeight / 2);
  ASSERT_TRUE(waitFor([&] { return isIconic(display, window); })) << "the minimise button";
  activate(display, window);
  ASSERT_TRUE(waitFor([&] { return !isIconic(display, window) && isViewable(display, window); }));

  // No tray host answers on this bus: closing quits, in order.
  waitForPageToSettle();
  clickAt(display, window, captionAt(boxOf(display, window).width, close), kBarHeight / 2);
  ASSERT_TRUE(program.waitForExit()) << "the close button";
  EXPECT_EQ(program.exitStatus(), 0) << program.errorOutput();
  EXPECT_NE(program.errorOutput().find("No tray host answers; closing the window quits"), std::string::npos);
}

TEST_F(WindowChrome, ClosingHidesToTheTrayOnlyWhileATrayHostAnswers) {
  ASSERT_NE(display, nullptr);
  FakeStatusNotifierWatcher watcher(bus.address());
  ASSERT_TRUE(watcher.start());
  // Dark, and the tray notice seen: the close goes straight to the tray.
  seedPreferences(R"({"theme_mode": "dark", "has_seen_tray_hide_banner": true})");
  LauncherProcess program(folder, "velmora", {}, environment());
  const Window window = signInWindow(program);
  ASSERT_NE(window, 0u) << program.errorOutput();
  Picture shot;
  const int frame = (boxOf(display, window).width - 1280) / 2;
  ASSERT_TRUE(titleBarPainted(window, "window-wide-dark", shot, frame)) << "see screenshots/launcher";
  EXPECT_LT(shot.brightness(frame + 200, frame + kBarHeight / 2), 60) << "the dark page's bar";
  // The icon registered with the host.
  EXPECT_TRUE(waitFor([&] { return !watcher.items().empty(); }));

  clickAt(display, window, captionAt(boxOf(display, window).width, close), kBarHeight / 2);
  ASSERT_TRUE(waitFor([&] { return !isViewable(display, window); })) << "closed to the tray";
  EXPECT_FALSE(program.exited());

  // The host goes away: the window comes back rather than stay out of reach, and closing now quits.
  watcher.stop();
  ASSERT_TRUE(waitFor([&] { return viewableWindowOf(display, program.pid()) != 0; }));
  const Window back = viewableWindowOf(display, program.pid());
  waitForPageToSettle();
  clickAt(display, back, captionAt(boxOf(display, back).width, close), kBarHeight / 2);
  ASSERT_TRUE(program.waitForExit());
  EXPECT_EQ(program.exitStatus(), 0) << program.errorOutput();
}

TEST_F(WindowChrome, ACompactWindowWearsTheDesktopsTitleBarInstead) {
  ASSERT_NE(display, nullptr);
  for (const char* palette : {"light", "dark"}) {
    SCOPED_TRACE(palette);
    seedPreferences(std::string(R"({"theme_mode": ")") + palette + "\"}");
    LauncherProcess program(folder, std::string("velmora-") + palette, {}, environment());
    const Window window = signInWindow(program);
    ASSERT_NE(window, 0u) << program.errorOutput();
    const int frame = (boxOf(display, window).width - 1280) / 2;
    XResizeWindow(display, window, 480 + 2 * frame, 720 + 2 * frame);
    XSync(display, False);
    waitFor([&] { return boxOf(display, window).width < 1280; });
    waitForPageToSettle();
    const int width = boxOf(display, window).width - 2 * frame;
    // The narrowest the page lets the window become (the window manager grants no less).
    if (width >= 600)
      GTEST_SKIP() << "the sign-in page keeps the window " << width << " px wide, not compact";
    // The toolkit's header bar: the title in its middle, its close button at the end, and still no frame of
    // the window manager's.
    Picture shot;
    const std::string name = std::string("window-compact-") + palette;
    ASSERT_TRUE(waitFor([&] {
      return picture(window, name, shot) &&
             shot.inkIn(frame + width / 2 - 60, frame + 8, frame + width / 2 + 60, frame + 38) > 20;
    })) << "see screenshots/launcher/"
        << name << ".png";
    EXPECT_EQ(longsOf(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL), (std::vector<long>{0, 0, 0, 0}));
    EXPECT_GT(shot.inkIn(frame + width - 40, frame + 6, frame + width - 6, frame + 40), 4)
        << "the header bar's close button";

    clickAt(display, window, frame + width - 23, frame + 23);
    ASSERT_TRUE(program.waitForExit()) << "the header bar's close button";
    EXPECT_EQ(program.exitStatus(), 0) << program.errorOutput();
  }
}

}  // namespace
