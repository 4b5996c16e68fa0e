// How narrow the whole window goes: the root screen (title bar, routes, notification layer) on the app's
// route table with every feature's screens, against the demo account on the fake service, in the locales with
// the longest texts (German), right to left (Arabic) and without spaces between words (Japanese). On every
// sign-in, security and built page, and on the signed-in shell's tabs, the window's minimum width stays at
// most 360 px in every layout, so that it can be dragged from 1280 px down to 360 px, where the compact
// layout shows (the bottom bar on the tabs, the single page on the sign-in screens, no title bar); the
// sign-in card fits the default 1280 x 720 window without scrolling. Pictures of the sign-in screen and the
// shell go to build/screenshots/sizes/.

#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/viewport.h>

#include <algorithm>
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/app/adaptive_scaffold.h"
#include "clientcore/app/app_router.h"
#include "clientcore/app/app_screens.h"
#include "clientcore/app/chrome/actions_fab.h"
#include "clientcore/app/chrome/bottom_bar.h"
#include "clientcore/app/velmora_app.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/auth/device_challenge_args.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/i18n/locale.h"
#include "clientcore/core/navigation/route_extra.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/theme/design_tokens.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "clientcore/features/auth/widgets/auth_layouts.h"
#include "tests/clientcore/app/whole_window.h"
#include "tests/support/gtk_input.h"
#include "tests/support/run_until_done.h"
#include "tests/support/themed_window.h"
#include "tests/support/widget_widths.h"

namespace velmora {
namespace {

using testing::describeHolders;
using testing::holdersOfWidth;
using testing::minimumWidth;
using testing::runMainLoopUntil;
using testing::WholeWindow;

constexpr int kNarrowest = 360;
constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;

template <typename W>
W* shown(Gtk::Widget& root) {
  for (W* one : testing::findAllOf<W>(root)) {
    if (testing::reallyVisible(*one)) return one;
  }
  return nullptr;
}

struct Page {
  std::string name;
  std::string location;
  std::function<std::any()> extra = [] { return std::any(); };
};

std::vector<Page> signedOutPages() {
  return {
      {"sign-in", routes::login.str()},
      {"sign-up", routes::signup.str()},
      {"verify", routes::verify.str(), [] { return std::any(std::string("demo@velmora.test")); }},
      {"forgot-password", routes::forgotPassword.str(),
       [] { return std::any(std::string("demo@velmora.test")); }},
      {"reset-password", routes::resetPassword.str(),
       [] { return std::any(std::string("demo@velmora.test")); }},
      {"mfa", routes::mfaVerify.str(),
       [] {
         return std::any(RouteExtraMap{{"challenge_token", std::string("ct")}});
       }},
      {"new-device", routes::deviceChallenge.str(),
       [] {
         return std::any(DeviceChallengeArgs{DeviceChallengeResponse{"ct", "U-1", "d***@velmora.test", 2, 2},
                                             "demo@velmora.test", std::nullopt});
       }},
  };
}

std::vector<Page> signedInPages() {
  return {
      {"build tab", routes::build.str()},
      {"activity tab", routes::actions.str()},
      {"phone tab", routes::phone.str()},
      {"you tab", routes::profile.str()},
      {"settings", routes::settings.str()},
      {"security hub", routes::settingsSecurity.str()},
      {"signed-in devices", routes::settingsDevices.str()},
      {"two-step settings", routes::settingsMfa.str()},
      {"two-step setup", routes::settingsMfaSetup.str()},
      {"passkeys", routes::settingsPasskeys.str()},
      {"password change", routes::settingsChangePassword.str()},
      {"e-mail change", routes::settingsChangeEmail.str()},
      {"security activity", routes::settingsSecurityActivity.str()},
      {"account restore", routes::settingsRestore.str()},
      {"device limit", routes::deviceManagement.str()},
  };
}

bool isTab(const Page& page) { return page.name.ends_with(" tab"); }

// Whether the window shows the layout of its size class: the rail or the bottom bar on the tabs, the split
// beside the hero panel or the single page on the sign-in screens.
void expectLayoutOf(WholeWindow& window, const Page& page, int width) {
  if (isTab(page)) {
    AdaptiveScaffold* scaffold = shown<AdaptiveScaffold>(window.root());
    ASSERT_NE(scaffold, nullptr);
    EXPECT_EQ(scaffold->layout(), width < 600 ? ScaffoldLayout::bottomBar : ScaffoldLayout::rail);
    EXPECT_EQ(shown<widgets::BottomBar>(window.root()) != nullptr, width < 600);
  } else if (auto* form = shown<auth::AuthSplitLayout>(window.root())) {
    EXPECT_EQ(form->wide(), width >= 840);
  }
  EXPECT_EQ(window.root().titleBar().get_visible(), width >= 600);
}

// In every layout the window's minimum width is at most 360 px, so that it can be dragged down past each
// breakpoint to 360 px, where the compact layout shows.
void expectShrinksTo360(WholeWindow& window, const Page& page) {
  SCOPED_TRACE(page.name);
  for (const int width : {kDefaultWidth, 1100, 840, 600, 599, kNarrowest}) {
    SCOPED_TRACE(width);
    ASSERT_EQ(window.resize(width), width);
    EXPECT_LE(minimumWidth(window.window()), kNarrowest)
        << describeHolders(holdersOfWidth(window.window(), kNarrowest));
    expectLayoutOf(window, page, width);
  }
  window.resize(kDefaultWidth);
}

// One case per locale: each walks every page through every width, and the three run side by side.
class EveryScreenShrinksTo360 : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryScreenShrinksTo360, InTheLongestLocales) {
  WholeWindow window({.locale = GetParam()});
  for (const Page& page : signedOutPages()) {
    window.go(page.location, page.extra());
    ASSERT_EQ(window.location(), page.location) << page.name;
    expectShrinksTo360(window, page);
  }
  window.signIn();
  ASSERT_EQ(window.location(), routes::build.str());
  for (const Page& page : signedInPages()) {
    window.go(page.location, page.extra());
    expectShrinksTo360(window, page);
  }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, EveryScreenShrinksTo360, ::testing::Values("de", "ar", "ja"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

// The sign-in card stands whole in the default window below the title bar, in every locale's longest texts.
TEST(WindowSizes, TheSignInCardFitsTheDefaultWindowWithoutScrolling) {
  for (const char* locale : {"en", "de", "ar", "ja"}) {
    SCOPED_TRACE(locale);
    WholeWindow window({.locale = locale});
    window.go(routes::login.str());
    ASSERT_EQ(window.resize(kDefaultWidth), kDefaultWidth);
    auto* layout = shown<auth::AuthSplitLayout>(window.root());
    ASSERT_NE(layout, nullptr);
    ASSERT_TRUE(layout->wide());
    Gtk::Widget* card = layout->card();
    ASSERT_NE(card, nullptr);
    int minimum = 0, natural = 0;
    card->get_preferred_height_for_width(card->get_allocated_width(), minimum, natural);
    const int chrome = window.root().titleBar().get_allocated_height();
    EXPECT_EQ(chrome, 42);
    EXPECT_LE(natural, kDefaultHeight - chrome) << "the card's own height";
    Glib::RefPtr<Gtk::Adjustment> scroll = layout->scroller()->get_vadjustment();
    EXPECT_LE(scroll->get_upper(), scroll->get_page_size()) << "nothing of the card is scrolled away";
  }
}

// The pages under the shell's bottom bar in a compact window: the tabs and the pages they open.
std::vector<Page> barPages() {
  return {
      {"build tab", routes::build.str()},
      {"activity tab", routes::actions.str()},
      {"outcomes", routes::dashboard.str()},
      {"calendar", routes::calendar.str()},
      {"phone tab", routes::phone.str()},
      {"messages", routes::phone.str() + "?tab=messages"},
      {"you tab", routes::profile.str()},
      {"plan", routes::profile.str() + "?tab=1"},
      {"jobs", routes::jobs.str()},
      {"receptionists", routes::inboundAgents.str()},
      {"connected tools", routes::mcpServers.str()},
      {"marketplace", routes::mcpMarketplace.str()},
      {"settings", routes::settings.str()},
  };
}

// The bottom of the last shown child of `content`, in the window's coordinates.
std::optional<int> lastChildBottom(Gtk::Widget& content, Gtk::Window& window) {
  Gtk::Widget* last = &content;
  if (auto* container = dynamic_cast<Gtk::Container*>(&content)) {
    int lowest = -1;
    for (Gtk::Widget* child : container->get_children()) {
      if (!child->get_mapped() || child->get_allocated_height() <= 1) continue;
      const Gtk::Allocation a = child->get_allocation();
      if (a.get_y() + a.get_height() > lowest) {
        lowest = a.get_y() + a.get_height();
        last = child;
      }
    }
  }
  int x = 0, y = 0;
  if (!last->translate_coordinates(window, 0, 0, x, y)) return std::nullopt;
  return y + last->get_allocated_height() - (last == &content ? content.get_margin_bottom() : 0);
}

// At 360 px every page's scrolling content can be scrolled until its last row stands above the floating bar
// and above the quick-actions button where it shows, so that neither covers the last row's controls.
TEST(WindowSizes, TheLastRowOfEveryPageScrollsClearOfTheBottomBarAt360Pixels) {
  WholeWindow window;
  window.signIn();
  window.resize(599);
  ASSERT_EQ(window.resize(kNarrowest), kNarrowest);
  int checked = 0;
  for (const Page& page : barPages()) {
    SCOPED_TRACE(page.name);
    window.go(page.location, page.extra());
    auto* bar = shown<widgets::BottomBar>(window.root());
    if (!bar) continue;
    const int height = window.window().get_height();
    for (Gtk::ScrolledWindow* scroller : testing::findAllOf<Gtk::ScrolledWindow>(window.root())) {
      if (!scroller->get_mapped()) continue;
      Gtk::PolicyType horizontal = Gtk::POLICY_AUTOMATIC, vertical = Gtk::POLICY_AUTOMATIC;
      scroller->get_policy(horizontal, vertical);
      int x = 0, y = 0;
      if (vertical == Gtk::POLICY_NEVER || !scroller->translate_coordinates(window.window(), 0, 0, x, y))
        continue;
      // Only the scrollers that run under the bar.
      const std::optional<double> footprint = theme::publishedIslandFootprint(*scroller);
      if (!footprint || y + scroller->get_allocated_height() < height - *footprint) continue;
      auto* viewport = dynamic_cast<Gtk::Viewport*>(scroller->get_child());
      if (!viewport || !viewport->get_child()) continue;
      Glib::RefPtr<Gtk::Adjustment> scroll = scroller->get_vadjustment();
      scroll->set_value(scroll->get_upper() - scroll->get_page_size());
      window.settle();
      const std::optional<int> bottom = lastChildBottom(*viewport->get_child(), window.window());
      ASSERT_TRUE(bottom);
      int clear = height - static_cast<int>(*footprint);
      AdaptiveScaffold* scaffold = shown<AdaptiveScaffold>(window.root());
      ASSERT_NE(scaffold, nullptr);
      Gtk::Widget& fab = scaffold->quickActions();
      if (fab.get_mapped()) {
        int fx = 0, fy = 0;
        ASSERT_TRUE(fab.translate_coordinates(window.window(), 0, 0, fx, fy));
        clear = std::min(clear, fy);
      }
      EXPECT_LE(*bottom, clear) << "the last row ends " << *bottom
                                << ", the bar or the quick actions start at " << clear;
      ++checked;
    }
    std::string file = page.name;
    std::replace(file.begin(), file.end(), ' ', '-');
    window.frame().screenshot("sizes", "end-of-page-360-" + file);
  }
  EXPECT_GE(checked, 6) << "pages with a scroller under the bar";
}

// Pictures of the sign-in screen at the default size and at 360 px, and of the shell (on the Activity tab)
// at 360 px, in both
// palettes, in English, German, Arabic and Japanese.
TEST(WindowSizes, PicturesOfTheSignInScreenAndTheShellWideAndNarrow) {
  for (const char* locale : {"en", "de", "ar", "ja"}) {
    for (const auto mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
      const std::string suffix =
          std::string(locale) + "-" + (mode == theme::ThemeMode::light ? "light" : "dark");
      SCOPED_TRACE(suffix);
      WholeWindow window({.locale = locale, .mode = mode});
      window.go(routes::login.str());
      window.frame().screenshot("sizes", "sign-in-1280-" + suffix);
      window.resize(599);
      ASSERT_EQ(window.resize(kNarrowest), kNarrowest);
      window.frame().screenshot("sizes", "sign-in-360-" + suffix);
      window.resize(kDefaultWidth);
      window.signIn();
      // The Activity tab: a built tab root, with its header and view switcher.
      window.go(routes::actions.str());
      window.resize(599);
      ASSERT_EQ(window.resize(kNarrowest), kNarrowest);
      window.frame().screenshot("sizes", "shell-360-" + suffix);
    }
  }
}

}  // namespace
}  // namespace velmora
