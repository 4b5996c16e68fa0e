// Pictures of each sign-in screen in both palettes, wide (beside the hero panel) and compact, into
// build/screenshots/sign-in/, for a person to look at.
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "clientcore/core/auth/device_challenge_args.h"
#include "clientcore/core/navigation/route_extra.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "tests/clientcore/features/auth/sign_in_window.h"

namespace velmora::auth {
namespace {

using testing::FakeService;
using testing::SignInWindow;

struct Picture {
  std::string name;
  std::string location;
  // Called at each visit, so every go() gets its own value; an empty std::any stands for a route
  // opened without an extra.
  std::function<std::any()> extra;
};

// The value's type has to fit the route: a plain string for the e-mail screens, a RouteExtraMap
// for /mfa-verify, a DeviceChallengeArgs for /device-challenge.
std::vector<Picture> pictures() {
  return {
      {"login", "/login", [] { return std::any(); }},
      {"signup", "/signup", [] { return std::any(); }},
      {"verify", "/verify", [] { return std::any(std::string("ada@example.com")); }},
      {"forgot-password", "/forgot-password", [] { return std::any(std::string("ada@example.com")); }},
      {"reset-password", "/reset-password", [] { return std::any(std::string("ada@example.com")); }},
      {"mfa-verify", "/mfa-verify",
       [] {
         return std::any(RouteExtraMap{{"challenge_token", std::string("ct")}});
       }},
      {"device-challenge", "/device-challenge",
       [] {
         return std::any(DeviceChallengeArgs{DeviceChallengeResponse{"ct", "U-1", "a***@example.com", 2, 2},
                                             "ada@example.com", std::nullopt});
       }},
      {"device-management", "/device-management", [] { return std::any(); }},
  };
}

TEST(SignInPictures, EachScreenInBothPalettesWideMediumAndCompactInEnglishAndArabic) {
  struct Size {
    std::string name;
    int width;
  };
  struct Variant {
    Size size;
    theme::ThemeMode mode;
    std::string locale;
  };
  std::vector<Variant> variants;
  // Three sizes in two palettes give six English variants; Arabic skips medium and adds four. Ten
  // variants of eight screens make 80 pictures.
  for (const Size& size : {Size{"wide", 1280}, Size{"medium", 700}, Size{"compact", 420}}) {
    for (const auto mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
      variants.push_back({size, mode, "en"});
      if (size.name != "medium") variants.push_back({size, mode, "ar"});
    }
  }
  for (const Variant& variant : variants) {
    const Size& size = variant.size;
    const theme::ThemeMode mode = variant.mode;
    {
      // Declared before the window, which holds on to it by reference, so it is destroyed after
      // the window. A new one per variant also starts the request count at zero.
      FakeService service;
      // Two active devices against a limit of two show the list at its limit. D-2 has no name and
      // D-3 neither name nor last login, so rows with absent values are pictured too.
      service.onGet("/api/v1/me/devices", [](const testing::RecordedRequest&, testing::FakeReply& reply) {
        reply.json({{"devices",
                     {{{"device_id", "D-1"},
                       {"platform", "linux"},
                       {"device_name", "Workstation"},
                       {"active", true},
                       {"is_current", true},
                       {"last_login", "2024-03-04T10:00:00Z"}},
                      {{"device_id", "D-2"},
                       {"platform", "ios"},
                       {"active", true},
                       {"last_login", "2024-02-01T08:30:00Z"}},
                      {{"device_id", "D-3"}, {"platform", "web"}, {"active", false}}}},
                    {"device_limit", 2},
                    {"active_count", 2}});
      });
      // Set ahead of the window, so its widgets are built under the variant's direction.
      widgets::applyTextDirection(i18n::parseLocaleTag(variant.locale));
      SignInWindow window(service, size.width, mode, {}, variant.locale);
      // The keyring belongs to this window's container, so each variant stores the token again,
      // before the first screen opens.
      testing::runUntilDone(window.wired().keyring->write("auth_token", "token"));
      for (const Picture& picture : pictures()) {
        window.go(picture.location, picture.extra());
        // For the other screens the condition is >= 0 and holds at once; only device-management
        // waits for a request to reach the service.
        window.waitFor(
            [&] { return service.requests().size() >= (picture.name == "device-management" ? 1u : 0u); });
        // English adds no suffix: "login-wide-dark" beside "login-wide-dark-ar".
        window.screenshot(picture.name + "-" + size.name + "-" +
                          (mode == theme::ThemeMode::light ? "light" : "dark") +
                          (variant.locale == "en" ? "" : "-" + variant.locale));
        // A redirect would picture another screen under this name. EXPECT lets the loop run on to
        // the direction reset at the end.
        EXPECT_EQ(window.location(), picture.location) << picture.name;
      }
    }
  }
  // The direction outlives the window, and the last variant is Arabic; later tests in this process
  // start from English again.
  widgets::applyTextDirection(i18n::parseLocaleTag("en"));
}

}  // namespace
}  // namespace velmora::auth
