// Starts the program as a user does (with the real application library, against the fake service through the
// test base-URL option) and writes a screenshot of its window to screenshots/launcher.png in the build folder:
// a first start, signed out, goes from the splash screen to sign-in. Runs alone, so that no other test's
// window covers it.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/launcher/launcher_process.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/launcher/private_bus.h"
#include "tests/support/test_environment.h"

// Last: Xlib defines macros (None, Status, ...) that clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using velmora::testing::LauncherProcess;
using velmora::testing::makeTempDir;
using velmora::testing::PrivateBus;
using velmora::testing::waitFor;

// The viewable top-level window of process `pid`, or 0.
Window viewableWindowOf(Display* display, int pid) {
  Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
  if (pidAtom == None) return 0;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                           &remaining, &data) == Success &&
        data && items == 1 && static_cast<int>(*reinterpret_cast<unsigned long*>(data)) == pid) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
        found = children[i];
      }
    }
    if (data) XFree(data);
  }
  if (children) XFree(children);
  return found;
}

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

// Writes the window's picture to `png` with ImageMagick's import and reads it back; nullptr on failure.
GdkPixbuf* capture(Window window, const std::string& png) {
  g_autofree char* id = g_strdup_printf("0x%lx", window);
  const char* argv[] = {"import", "-window", id, png.c_str(), nullptr};
  int status = 0;
  if (!g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr,
                    static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
                    nullptr, nullptr, nullptr, &status, nullptr) ||
      !g_spawn_check_wait_status(status, nullptr)) {
    return nullptr;
  }
  return gdk_pixbuf_new_from_file(png.c_str(), nullptr);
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
  ASSERT_TRUE(waitFor([&] {
    return program.exited() ||
           program.errorOutput().find("Started navigation transaction: /login") != std::string::npos;
  })) << program.errorOutput();
  ASSERT_FALSE(program.exited()) << program.errorOutput();
  // The sign-in page fades in over 220 ms: the picture is taken once it has settled.
  const gint64 settled = g_get_monotonic_time() + 800 * 1000;
  waitFor([&] { return g_get_monotonic_time() >= settled; });
  XRaiseWindow(display, window);
  XSync(display, False);

  std::string shots = std::string(VELMORA_BUILD_FOLDER) + "/screenshots";
  g_mkdir_with_parents(shots.c_str(), 0755);
  std::string png = shots + "/launcher.png";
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
  EXPECT_EQ(gdk_pixbuf_get_width(shot), 1280);
  EXPECT_EQ(gdk_pixbuf_get_height(shot), 720);
  // The app's light page (the private session's desktop asks for no dark look), with the hero panel's brand
  // and texts beside the sign-in form.
  EXPECT_GT(brightness(shot, 5, 5), 230);
  EXPECT_GT(brightness(shot, 1274, 714), 230);
  EXPECT_GT(inkPixelsInTheHero(shot), 200) << "no hero panel in " << png;
  // A signed-out start needs nothing of the service.
  EXPECT_TRUE(service.requests().empty());
  g_object_unref(shot);
}

}  // namespace
