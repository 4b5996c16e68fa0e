// The pages of the screens not built yet: every screen on the list has a title text in each of the 16
// catalogs; its page shows that title and the kit's empty state, never the screen's class name; a page has a
// back button (a tab root would have none; every tab root is built). Pictures of an unbuilt page, light and
// dark, compact and wide, in English and Arabic, go to build/screenshots/keys/.

#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <memory>
#include <string>
#include <vector>

#include "clientcore/app/app_router.h"
#include "clientcore/app/route_placeholder_page.h"
#include "clientcore/app/unbuilt_screens.h"
#include "clientcore/core/auth/post_auth_gate.h"
#include "clientcore/core/auth/session_presence.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/supported_locales.h"
#include "clientcore/core/navigation/screens.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "tests/support/gtk_input.h"
#include "tests/support/themed_window.h"

namespace velmora {
namespace {

TEST(UnbuiltScreens, EveryScreenHasATitleInEveryCatalog) {
  const std::span<const UnbuiltScreen> unbuilt = unbuiltScreens();
  ASSERT_EQ(unbuilt.size(), 0u);
  ASSERT_EQ(i18n::toolkitLocales().size(), 16u);
  for (const i18n::Locale& locale : i18n::toolkitLocales()) {
    SCOPED_TRACE(locale.tag());
    const std::unique_ptr<AppLocalizations> texts = i18n::lookupAppLocalizations(locale);
    for (const UnbuiltScreen& screen : unbuilt) {
      SCOPED_TRACE(screen.key.name());
      const std::string& title = ((*texts).*(screen.title))();
      EXPECT_FALSE(title.empty());
      EXPECT_EQ(title.find("Screen"), std::string::npos) << title;
    }
  }
  int tabRoots = 0;
  for (const UnbuiltScreen& screen : unbuilt) tabRoots += screen.tabRoot;
  EXPECT_EQ(tabRoots, 0) << "every tab root is built";
  EXPECT_EQ(findUnbuiltScreen(screens::login), nullptr) << "a built screen is not on the list";
}

// The app's router with no screen registered, signed in, in a real window.
struct PlaceholderWindow {
  std::shared_ptr<const AppLocalizations> texts;
  SessionPresence session;
  PostAuthGate gate;
  testing::ThemedWindow frame;
  std::unique_ptr<engine::Router> router;

  explicit PlaceholderWindow(theme::ThemeMode mode = theme::ThemeMode::light, int width = 1024,
                             const std::string& locale = "en")
      : texts(i18n::lookupAppLocalizations(i18n::parseLocaleTag(locale))), frame(mode) {
    session.set(true);
    router = makeAppRouter(AppRouterSetup{.session = &session,
                                          .gate = &gate,
                                          .texts = texts,
                                          .windowWidth = [this] { return frame.window().get_width(); },
                                          .platformDefaultRoute = "/build"});
    frame.show(*router, width, 720, texts);
    frame.settle();
  }
  ~PlaceholderWindow() {
    frame.takeDown();
    router.reset();
  }

  // The placeholder pages on screen now (mapped: the pages a stack keeps behind the shown one are not).
  std::vector<RoutePlaceholderPage*> shown() {
    frame.settle();
    std::vector<RoutePlaceholderPage*> out;
    for (RoutePlaceholderPage* page : testing::findAllOf<RoutePlaceholderPage>(frame.window())) {
      if (page->get_mapped()) out.push_back(page);
    }
    return out;
  }
};

// No label of the page shows the screen's class name.
bool showsClassName(Gtk::Widget& page, const std::string& name) {
  return !testing::findAll(page, [&](Gtk::Widget& w) {
            auto* label = dynamic_cast<Gtk::Label*>(&w);
            return label && label->get_text().find(name) != std::string::npos;
          }).empty();
}

TEST(UnbuiltScreens, EachPageShowsItsTitleAndTheTabRootsHaveNoBack) {
  struct Case {
    std::string location;
    ScreenKey screen;
    bool back;
  };
  // Every screen of the route table is built now; a screen put on the list again gets its row here.
  const std::vector<Case> cases = {};
  for (const int width : {1024, 420}) {
    PlaceholderWindow window(theme::ThemeMode::light, width);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.location + " at " + std::to_string(width));
      window.router->go(c.location);
      const std::vector<RoutePlaceholderPage*> pages = window.shown();
      ASSERT_EQ(pages.size(), 1u);
      RoutePlaceholderPage& page = *pages.front();
      EXPECT_EQ(page.screenName(), c.screen.name());
      EXPECT_EQ(page.title(), ((*window.texts).*(findUnbuiltScreen(c.screen)->title))());
      EXPECT_EQ(page.notice().title().get_text(), window.texts->workflowUnavailable());
      EXPECT_FALSE(showsClassName(page, std::string(c.screen.name())));
      EXPECT_EQ(page.backButton() != nullptr, c.back);
      // No back button of any kind on a tab root, the page's or one of the kit's.
      bool anyBack = false;
      for (widgets::AppBackButton* back : testing::findAllOf<widgets::AppBackButton>(page)) {
        anyBack = anyBack || back->get_mapped();
      }
      EXPECT_EQ(anyBack, c.back);
    }
  }
}

TEST(UnbuiltScreens, EveryListedScreenTitlesItsPage) {
  PlaceholderWindow window;
  for (const UnbuiltScreen& screen : unbuiltScreens()) {
    SCOPED_TRACE(screen.key.name());
    RoutePlaceholderPage page(*window.texts, screen.key,
                              RouteContext(*window.router, window.router->state()));
    EXPECT_EQ(page.title(), ((*window.texts).*(screen.title))());
    EXPECT_FALSE(showsClassName(page, std::string(screen.key.name())));
    EXPECT_EQ(page.backButton() == nullptr, screen.tabRoot);
  }
}

TEST(UnbuiltScreens, Pictures) {
  const struct {
    const char* tag;
    theme::ThemeMode mode;
    int width;
    const char* location;
    const char* name;
  } pictures[] = {
      {"en", theme::ThemeMode::light, 1024, "/job/create", "unbuilt-page-wide-light"},
      {"en", theme::ThemeMode::dark, 1024, "/job/create", "unbuilt-page-wide-dark"},
      {"en", theme::ThemeMode::light, 420, "/job/create", "unbuilt-page-compact-light"},
      {"en", theme::ThemeMode::dark, 420, "/job/create", "unbuilt-page-compact-dark"},
      {"ar", theme::ThemeMode::light, 1024, "/job/create", "unbuilt-page-ar-wide-light"},
      {"ar", theme::ThemeMode::dark, 420, "/job/create", "unbuilt-page-ar-compact-dark"},
  };
  for (const auto& picture : pictures) {
    SCOPED_TRACE(picture.name);
    widgets::applyTextDirection(i18n::parseLocaleTag(picture.tag));
    PlaceholderWindow window(picture.mode, picture.width, picture.tag);
    window.router->go(picture.location);
    ASSERT_EQ(window.shown().size(), 1u);
    window.frame.screenshot("keys", picture.name);
  }
  widgets::applyTextDirection(i18n::parseLocaleTag("en"));
}

}  // namespace
}  // namespace velmora
