/*
 * Fills a pixbuf with a diagonal blend of two colours and returns it encoded as PNG bytes,
 * throwing if either the pixels or the encoding cannot be had.
 */
#include "tests/support/test_pictures.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <stdexcept>

namespace velmora::testing {

std::string pngPicture(int width, int height, PictureColours colours) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, false, 8, width, height);
  if (!pixbuf) throw std::runtime_error("pngPicture: no pixels");
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  auto channel = [](std::uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); };
  // The largest x + y in the picture, so the last pixel gets exactly the second colour; at 1 x 1
  // it would be 0 and divide by zero.
  const int span = std::max(1, width + height - 2);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int t = x + y;
      // Rows are stepped by the stride, since a row may be padded beyond width * 3 bytes.
      guchar* at = pixels + y * stride + x * 3;
      for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;
        // Signed arithmetic, as a channel may fall: green from 107 to 93 at t 2 of span 4 gives
        // 107 + (-14 * 2) / 4 = 100.
        at[c] = static_cast<guchar>(channel(colours.from, shift) +
                                    (channel(colours.to, shift) - channel(colours.from, shift)) * t / span);
      }
    }
  }
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  const bool saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", &error, nullptr);
  g_object_unref(pixbuf);
  if (!saved) {
    g_clear_error(&error);
    throw std::runtime_error("pngPicture: the picture could not be written");
  }
  // The size is passed because PNG data holds zero bytes.
  std::string bytes(buffer, size);
  g_free(buffer);
  return bytes;
}

}  // namespace velmora::testing
