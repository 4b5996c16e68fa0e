#pragma once

// Pictures of the program's window for the tests that drive it: taken from the X server, kept under
// screenshots/launcher/ in the build folder, and read back to see what is painted where. Include it last.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <cstdlib>
#include <string>

#include "tests/launcher/x_pointer.h"

namespace velmora::testing {

// The application's title bar: 42 px high, the caption buttons 46 px wide at the end edge.
inline constexpr int kBarHeight = 42;
inline constexpr int kCaptionWidth = 46;

struct Picture {
  Picture() = default;
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  GdkPixbuf* pixbuf = nullptr;
  ~Picture() { g_clear_object(&pixbuf); }
  int brightness(int x, int y) const {
    const guchar* pixel = gdk_pixbuf_read_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) +
                          x * gdk_pixbuf_get_n_channels(pixbuf);
    return (pixel[0] + pixel[1] + pixel[2]) / 3;
  }
  // Pixels in the box that stand out from its top-left pixel by more than a faint edge does.
  int inkIn(int x0, int y0, int x1, int y1) const {
    const int ground = brightness(x0, y0);
    int ink = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) ink += std::abs(brightness(x, y) - ground) > 60;
    }
    return ink;
  }
};

inline std::string screenshotFolder() {
  std::string folder = std::string(VELMORA_BUILD_FOLDER) + "/screenshots/launcher";
  g_mkdir_with_parents(folder.c_str(), 0755);
  return folder;
}

// The picture of `window` on the X server `server`, also kept as screenshots/launcher/<name>.png.
inline bool takePicture(const std::string& server, Window window, const std::string& name, Picture& into) {
  const std::string png = screenshotFolder() + "/" + name + ".png";
  g_clear_object(&into.pixbuf);
  if (!captureWindow(window, png, server)) return false;
  into.pixbuf = gdk_pixbuf_new_from_file(png.c_str(), nullptr);
  return into.pixbuf != nullptr;
}

// Waits until the application's title bar is painted across the window's top: the glyphs of the sidebar
// toggle and back button at the start and of the three caption buttons at the end, and nothing between.
// `inset` is the width of the frame around the window's content (the toolkit's, without a compositor).
// `startButtons`: the bar shows its sidebar toggle or Back at its start (the signed-in pages), or nothing
// there (the sign-in pages, where neither acts).
inline bool titleBarPainted(Display* display, const std::string& server, Window window,
                            const std::string& name, Picture& shot, int inset, bool startButtons = true) {
  const int end = boxOf(display, window).width - inset;
  const int top = inset + 2;
  const int bottom = inset + kBarHeight - 2;
  auto painted = [&] {
    if (!takePicture(server, window, name, shot)) return false;
    const int ground = shot.brightness(inset + 200, inset + kBarHeight / 2);
    auto ink = [&](int x0, int x1) {
      int count = 0;
      for (int y = top; y < bottom; ++y) {
        for (int x = x0; x < x1; ++x) count += std::abs(shot.brightness(x, y) - ground) > 60;
      }
      return count;
    };
    const int captions = end - 3 * kCaptionWidth;
    const int start = ink(inset + 8, inset + 88);
    return (startButtons ? start > 20 : start == 0) && ink(captions, captions + kCaptionWidth) > 4 &&
           ink(captions + kCaptionWidth, captions + 2 * kCaptionWidth) > 4 &&
           ink(end - kCaptionWidth, end) > 4 && ink(inset + 200, captions - 100) == 0;
  };
  return waitFor(painted);
}

}  // namespace velmora::testing
