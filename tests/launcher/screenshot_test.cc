// Starts the program as a user does (with the real application library, against the fake service through the
// test base-URL option) and writes a screenshot of its window to screenshots/launcher.png in the build
// folder: a first start, signed out, goes from the splash screen to sign-in. Runs alone, so that no other
// test's window covers it.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/launcher/private_bus.h"
#include "tests/support/fake_service/fake_service.h"

// Last: Xlib defines macros (None, Status, ...) that clash with names in the headers above.
#include "tests/launcher/window_picture.h"

namespace {

using velmora::testing::captureWindow;
using velmora::testing::LauncherProcess;
using velmora::testing::makeTempDir;
using velmora::testing::navigatedTo;
using velmora::testing::PrivateBus;
using velmora::testing::viewableWindowOf;
using velmora::testing::waitFor;
using velmora::testing::waitForPageToSettle;

int brightness(const GdkPixbuf* pixbuf, int x, int y) {
  const guchar* pixel = gdk_pixbuf_read_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) +
                        x * gdk_pixbuf_get_n_channels(pixbuf);
  return (pixel[0] + pixel[1] + pixel[2]) / 3;
}

// Pixels of text in the sign-in hero panel (the left half, around the middle): those darker than the light
// page around them.
int inkPixelsInTheHero(const GdkPixbuf* pixbuf) {
  int ink = 0;
  int width = gdk_pixbuf_get_width(pixbuf);
  int height = gdk_pixbuf_get_height(pixbuf);
  for (int y = height / 2 - 150; y >= 0 && y < height / 2 + 150 && y < height; ++y) {
    for (int x = 0; x < width / 2; ++x) ink += brightness(pixbuf, x, y) < 120;
  }
  return ink;
}

// The window's picture, written to `png` and read back; nullptr on failure.
GdkPixbuf* capture(Window window, const std::string& png) {
  return captureWindow(window, png) ? gdk_pixbuf_new_from_file(png.c_str(), nullptr) : nullptr;
}

TEST(LauncherScreenshot, TheStartedWindowShowsTheApplication) {
  std::string folder = makeTempDir("screenshot");
  PrivateBus bus(folder);
  velmora::testing::FakeService service;
  LauncherProcess program(folder, "velmora", {},
                          {{"DBUS_SESSION_BUS_ADDRESS", bus.address()},
                           {"VELMORA_CLIENT_LIBRARY", std::nullopt},
                           {"VELMORA_API_BASE_URL", service.baseUrl() + "/api/v1"},
                           {"GDK_BACKEND", "x11"},
                           {"NO_AT_BRIDGE", "1"}});
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr) << "run inside scripts/with-session";
  Window window = 0;
  ASSERT_TRUE(waitFor([&] {
    return program.exited() || (window = viewableWindowOf(display, program.pid()));
  })) << program.errorOutput();
  ASSERT_NE(window, 0u) << program.errorOutput();
  // Signed out: the splash screen publishes the session flag and goes to sign-in.
  ASSERT_TRUE(waitFor([&] { return program.exited() || navigatedTo(program, "/login"); }))
      << program.errorOutput();
  ASSERT_FALSE(program.exited()) << program.errorOutput();
  // The sign-in page fades in over 220 ms: the picture is taken once it has settled.
  waitForPageToSettle();
  XRaiseWindow(display, window);
  XSync(display, False);

  std::string shots = std::string(VELMORA_BUILD_FOLDER) + "/screenshots";
  g_mkdir_with_parents(shots.c_str(), 0755);
  std::string png = shots + "/launcher.png";
  // The title bar is painted with its window buttons from the first show on (the sign-in page: nothing at
  // its start).
  {
    velmora::testing::Picture bar;
    const int inset = (velmora::testing::boxOf(display, window).width - 1280) / 2;
    EXPECT_TRUE(velmora::testing::titleBarPainted(display, DisplayString(display), window,
                                                  "launcher-title-bar", bar, inset, false))
        << "see screenshots/launcher/launcher-title-bar.png";
  }
  // The paint follows the map by a frame, so the picture is taken until it shows the text (or the guard
  // ends).
  GdkPixbuf* shot = nullptr;
  waitFor([&] {
    g_clear_object(&shot);
    shot = capture(window, png);
    return shot && inkPixelsInTheHero(shot) > 200;
  });
  XCloseDisplay(display);

  ASSERT_NE(shot, nullptr) << "no picture of the window";
  // The default 1280 x 720, inside the thin frame that the toolkit draws around a client-decorated window
  // where no compositor draws its shadow.
  const int width = gdk_pixbuf_get_width(shot);
  const int height = gdk_pixbuf_get_height(shot);
  const int frame = (width - 1280) / 2;
  EXPECT_GE(frame, 0);
  EXPECT_LE(frame, 8);
  EXPECT_EQ(height, 720 + 2 * frame);
  // The app's light page (the private session's desktop asks for no dark look), with the hero panel's brand
  // and texts beside the sign-in form.
  EXPECT_GT(brightness(shot, frame + 5, frame + 5), 230);
  EXPECT_GT(brightness(shot, width - frame - 6, height - frame - 6), 230);
  EXPECT_GT(inkPixelsInTheHero(shot), 200) << "no hero panel in " << png;
  // A signed-out start needs nothing of the service.
  EXPECT_TRUE(service.requests().empty());
  g_object_unref(shot);
}

}  // namespace
