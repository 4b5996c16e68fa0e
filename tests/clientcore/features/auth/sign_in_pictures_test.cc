// Pictures of each sign-in screen in both palettes, wide (beside the hero panel) and compact, into
// build/screenshots/sign-in/, for a person to look at.
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "clientcore/core/auth/device_challenge_args.h"
#include "clientcore/core/navigation/route_extra.h"
#include "tests/clientcore/features/auth/sign_in_window.h"

namespace velmora {
namespace {

using testing::FakeService;
using testing::SignInWindow;

struct Picture {
  std::string name;
  std::string location;
  std::function<std::any()> extra;
};

std::vector<Picture> pictures() {
  return {
      {"login", "/login", [] { return std::any(); }},
      {"signup", "/signup", [] { return std::any(); }},
      {"verify", "/verify", [] { return std::any(std::string("ada@example.com")); }},
      {"forgot-password", "/forgot-password", [] { return std::any(std::string("ada@example.com")); }},
      {"reset-password", "/reset-password", [] { return std::any(std::string("ada@example.com")); }},
      {"mfa-verify", "/mfa-verify",
       [] { return std::any(RouteExtraMap{{"challenge_token", std::string("ct")}}); }},
      {"device-challenge", "/device-challenge",
       [] {
         return std::any(DeviceChallengeArgs{DeviceChallengeResponse{"ct", "U-1", "a***@example.com", 2, 2},
                                             "ada@example.com", std::nullopt});
       }},
  };
}

TEST(SignInPictures, EachScreenInBothPalettesWideAndCompact) {
  struct Size {
    std::string name;
    int width;
  };
  for (const Size& size : {Size{"wide", 1280}, Size{"compact", 420}}) {
    for (const auto mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
      FakeService service;
      SignInWindow window(service, size.width, mode);
      for (const Picture& picture : pictures()) {
        window.go(picture.location, picture.extra());
        window.screenshot(picture.name + "-" + size.name + "-" +
                          (mode == theme::ThemeMode::light ? "light" : "dark"));
        EXPECT_EQ(window.location(), picture.location) << picture.name;
      }
    }
  }
}

}  // namespace
}  // namespace velmora
