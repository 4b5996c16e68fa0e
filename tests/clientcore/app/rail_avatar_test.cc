// The navigation rail's account avatar against the fake service: the account's picture in the circle when it
// has one, the user glyph when it has none or the picture fails.

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include "clientcore/app/chrome/glass_navigation_rail.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/widgets/remote_picture.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/gtk_input.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_pictures.h"

namespace velmora {
namespace {

using testing::FakeReply;
using testing::RecordedRequest;

TEST(RailAvatar, ShowsTheAccountsPictureOrTheGlyph) {
  testing::FakeService service;
  service.onGet("/pictures/ada.png", [](const RecordedRequest&, FakeReply& reply) {
    reply.body(testing::pngPicture(64, 64), "image/png");
  });
  images::RemoteImageOptions options;
  options.plainHttpOrigin = service.baseUrl();
  auto loader = std::make_shared<images::RemoteImageLoader>(options);
  const auto texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));

  struct Case {
    std::string avatarUrl;
    bool picture;
  };
  for (const Case& c : {Case{service.baseUrl() + "/pictures/ada.png", true},
                        Case{service.baseUrl() + "/pictures/gone.png", false}, Case{"", false}}) {
    SCOPED_TRACE(c.avatarUrl);
    Gtk::Window window;
    auto* rail =
        Gtk::make_managed<widgets::GlassNavigationRail>(*texts, widgets::RailActions{.pictures = loader});
    window.add(*rail);
    rail->setAccount(widgets::RailAccount{"Ada Lovelace", "ada@example.com", c.avatarUrl});
    window.show_all();
    Gtk::Widget* avatar = testing::findByName(*rail, "nav.account.avatar");
    ASSERT_NE(avatar, nullptr);
    // The avatar reads as the account, the gear beside it as the settings: no two controls of one name.
    Gtk::Widget* settings = testing::findByName(*rail, "nav.account.settings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(testing::accessibleName(*avatar), "Ada Lovelace");
    EXPECT_EQ(testing::accessibleName(*settings), texts->settingsTitle());
    auto pictures = testing::findAllOf<widgets::RemotePicture>(*avatar);
    ASSERT_EQ(pictures.size(), 1u);
    if (c.picture) {
      EXPECT_TRUE(testing::runMainLoopUntil([&] { return pictures.front()->showsPicture(); }));
    } else {
      if (!c.avatarUrl.empty()) {
        EXPECT_TRUE(testing::runMainLoopUntil([&] { return loader->failedBefore(c.avatarUrl); }));
      }
      testing::drainMainLoop();
      EXPECT_FALSE(pictures.front()->showsPicture());
    }
  }
}

}  // namespace
}  // namespace velmora
