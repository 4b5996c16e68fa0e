// RemotePicture in a real window against the fake service: the fallback first, the picture once it has
// arrived (drawn round, in the picture's own colours), at once for a picture already held, and the fallback
// for good for an address that fails or is refused. Pictures of a row of avatars, light and dark, in
// build/screenshots/kit/.

#include "clientcore/core/widgets/remote_picture.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include "clientcore/core/theme/app_stylesheet.h"
#include "tests/clientcore/core/widgets/kit_test_window.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/gtk_input.h"
#include "tests/support/test_pictures.h"

namespace velmora::widgets {
namespace {

using testing::FakeReply;
using testing::FakeService;
using testing::KitTestWindow;
using testing::RecordedRequest;

constexpr std::uint32_t kRed = 0xD03030u;

// The loader is built from the address of the running service, so the service is declared first:
// it is constructed before the loader and destroyed after it. The three routes registered here
// serve every test, and a test that needs to control the timing adds its own.
class RemotePictureTest : public ::testing::Test {
 protected:
  RemotePictureTest() {
    service.onGet("/pictures/red.png", [](const RecordedRequest&, FakeReply& reply) {
      reply.body(testing::pngPicture(64, 64, {kRed, kRed}), "image/png");
    });
    service.onGet("/pictures/blue.png", [](const RecordedRequest&, FakeReply& reply) {
      reply.body(testing::pngPicture(48, 48, {0x3050D0u, 0x60A0F0u}), "image/png");
    });
    service.onGet("/pictures/missing.png", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"error", "not found"}}, 404);
    });
    images::RemoteImageOptions options;
    // The fake service answers over plain HTTP, so its origin is named here for the pictures to
    // load at all. Any other plain address, such as the pictures.example.com one used below, is
    // expected to end up as failed.
    options.plainHttpOrigin = service.baseUrl();
    loader = std::make_shared<images::RemoteImageLoader>(options);
  }

  // Returns a managed widget that has no parent yet; the caller has to place or pack it, and the
  // container then owns it. One size serves for both sides, so the avatar is square before the
  // style class shapes it.
  RemotePicture* avatar(const std::string& source, int size = 56) {
    auto* initials = Gtk::make_managed<Gtk::Label>("AL");
    auto* picture = Gtk::make_managed<RemotePicture>(
        loader, RemotePicture::Options{.source = source, .width = size, .height = size}, *initials);
    picture->get_style_context()->add_class(std::string(theme::css::kAvatar));
    return picture;
  }

  std::string at(const std::string& path) const { return service.baseUrl() + path; }

  FakeService service;
  std::shared_ptr<images::RemoteImageLoader> loader;
};

// The colour at the middle of `widget` as drawn, 0xRRGGBB.
std::uint32_t middleColour(Gtk::Widget& widget, const std::string& name) {
  const std::string file = testing::writeScreenshot(widget, "kit", name);
  GdkPixbuf* shot = gdk_pixbuf_new_from_file(file.c_str(), nullptr);
  EXPECT_NE(shot, nullptr);
  // A function that returns a value can't use ASSERT, so the null case leaves by hand. The 0 it
  // returns differs from the expected red, so the caller's comparison fails as well.
  if (!shot) return 0;
  const int x = gdk_pixbuf_get_width(shot) / 2, y = gdk_pixbuf_get_height(shot) / 2;
  // Rows may be padded, so the step down uses the row stride and the step across uses the channel
  // count. In a 56 by 56 shot with four channels and unpadded rows, the middle is at 28 * 224 + 28
  // * 4 = 6384 bytes.
  const guchar* p =
      gdk_pixbuf_get_pixels(shot) + y * gdk_pixbuf_get_rowstride(shot) + x * gdk_pixbuf_get_n_channels(shot);
  // Bytes D0, 30, 30 become 0xD00000 | 0x3000 | 0x30 = 0xD03030, the form kRed has. An alpha byte,
  // if there is one, is left out.
  const std::uint32_t colour = (p[0] << 16) | (p[1] << 8) | p[2];
  g_object_unref(shot);
  return colour;
}

TEST_F(RemotePictureTest, ShowsTheFallbackUntilThePictureArrivesThenThePicture) {
  // The answer's body is held open until the fallback has been seen: a loopback answer would otherwise
  // arrive while the window is laid out.
  std::shared_ptr<testing::FakeStream> held;
  service.onGet("/pictures/held.png",
                [&](const RecordedRequest&, FakeReply& reply) { held = reply.stream("image/png"); });
  KitTestWindow window(420, 300);
  RemotePicture& picture = window.place(avatar(at("/pictures/held.png")));
  // Waiting for the stream proves that the request has reached the service, so the fallback
  // checked next belongs to a picture on its way and not to one never asked for. It also makes the
  // pointer valid for the push below.
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return held != nullptr; }));
  window.settle();
  EXPECT_FALSE(picture.showsPicture());
  EXPECT_EQ(picture.get_visible_child_name(), "fallback");
  held->push(testing::pngPicture(64, 64, {kRed, kRed}));
  held->end();
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return picture.showsPicture(); }));
  window.settle();
  EXPECT_EQ(picture.get_visible_child_name(), "picture");
  // Both colours of the source picture are the same red, so scaling can't blend in another one,
  // and the round shape cuts only the corners. That is why the middle can be compared exactly.
  EXPECT_EQ(middleColour(picture, "remote-picture-red"), kRed);
}

TEST_F(RemotePictureTest, APictureAlreadyHeldShowsAtOnceWithoutASecondRequest) {
  KitTestWindow window(420, 300);
  const std::string url = at("/pictures/blue.png");
  // The load goes through the same loader the avatar gets, and it is finished before the avatar
  // exists. The check after placing has no wait of its own, and the single request counted is this
  // one.
  testing::runUntilDone(loader->load(url));
  RemotePicture& picture = window.place(avatar(url));
  EXPECT_TRUE(picture.showsPicture());
  EXPECT_EQ(service.requests().size(), 1u);
}

TEST_F(RemotePictureTest, AFailedOrRefusedAddressKeepsTheFallback) {
  KitTestWindow window(420, 300);
  RemotePicture& missing = window.place(avatar(at("/pictures/missing.png")));
  RemotePicture& plain = window.place(avatar("http://pictures.example.com/a.png"));
  RemotePicture& none = window.place(avatar(""));
  // A failed picture looks just like a pending one, so the test waits on the loader's record of
  // failures. Without these waits the fallback checks could pass before either address had been
  // settled. The empty address has no such wait.
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return loader->failedBefore(at("/pictures/missing.png")); }));
  ASSERT_TRUE(
      testing::runMainLoopUntil([&] { return loader->failedBefore("http://pictures.example.com/a.png"); }));
  window.settle();
  for (RemotePicture* picture : {&missing, &plain, &none}) {
    EXPECT_FALSE(picture->showsPicture());
    EXPECT_EQ(picture->get_visible_child_name(), "fallback");
  }
  // Only the missing picture reached the service. The count is taken before the second avatar is
  // placed, so a repeated request would raise it to 2.
  EXPECT_EQ(service.requests().size(), 1u);
  // A second avatar of the failed address asks nothing again.
  RemotePicture& again = window.place(avatar(at("/pictures/missing.png")));
  window.settle();
  EXPECT_FALSE(again.showsPicture());
  EXPECT_EQ(service.requests().size(), 1u);
}

TEST_F(RemotePictureTest, PicturesOfARowOfAvatarsLightAndDark) {
  KitTestWindow window(420, 200);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  row->set_margin_start(24);
  row->set_margin_top(24);
  RemotePicture* red = avatar(at("/pictures/red.png"));
  RemotePicture* blue = avatar(at("/pictures/blue.png"), 40);
  row->pack_start(*red, Gtk::PACK_SHRINK);
  row->pack_start(*blue, Gtk::PACK_SHRINK);
  row->pack_start(*avatar(at("/pictures/missing.png")), Gtk::PACK_SHRINK);
  auto* logoFallback = Gtk::make_managed<Gtk::Label>("N");
  auto* logo = Gtk::make_managed<RemotePicture>(
      loader,
      RemotePicture::Options{
          .source = at("/pictures/blue.png"), .width = 24, .height = 24, .fit = RemotePicture::Fit::contain},
      *logoFallback);
  row->pack_start(*logo, Gtk::PACK_SHRINK);
  window.place(row);
  // Only the two avatars that can succeed are waited for. The missing one keeps its initials for
  // good, so waiting for its picture would never succeed.
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return red->showsPicture() && blue->showsPicture(); }));
  window.settle();
  // The same widgets are drawn in both modes. Settling after each switch lets the new style reach
  // them before the shot is written.
  for (const theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
    window.theme().setMode(mode);
    window.settle();
    testing::writeScreenshot(
        window.window(), "kit",
        std::string("remote-pictures-") + (mode == theme::ThemeMode::dark ? "dark" : "light"));
  }
}

}  // namespace
}  // namespace velmora::widgets
