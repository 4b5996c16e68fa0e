// The development service's pictures as the app's picture loader reads them: the demo's avatar, a stored
// upload served back, and a missing logo that the app shows as its fallback.

#include "tests/support/dev_service/dev_pictures.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include "clientcore/core/images/remote_image_loader.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_pictures.h"

namespace velmora::testing {
namespace {

TEST(DevPictures, ServesTheDemosPicturesAndTheUploadsToTheLoader) {
  FakeService service;
  dev_pictures::DevPictures pictures(service);
  images::RemoteImageOptions options;
  options.plainHttpOrigin = service.baseUrl();
  images::RemoteImageLoader loader(options);

  const images::ImagePixels avatar = runUntilDone(loader.load(pictures.urlOf("avatar")));
  EXPECT_GT(gdk_pixbuf_get_width(avatar.get()), 0);

  const std::string uploaded = pictures.store(pngPicture(30, 20));
  const images::ImagePixels back = runUntilDone(loader.load(uploaded));
  EXPECT_EQ(gdk_pixbuf_get_width(back.get()), 30);
  EXPECT_EQ(gdk_pixbuf_get_height(back.get()), 20);

  EXPECT_THROW(runUntilDone(loader.load(pictures.urlOf("logo-zendesk"))), images::RemoteImageError);
}

}  // namespace
}  // namespace velmora::testing
