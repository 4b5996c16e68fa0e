// The sign-in screen and the signed-in main window in Arabic (laid out right to left) and Japanese, on the
// app's own route table and catalogs, with pictures of each into build/screenshots/l10n/ for a person to look
// at.
#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <string>

#include "clientcore/core/i18n/locale.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "tests/clientcore/features/auth/sign_in_window.h"

namespace velmora::auth {
namespace {

using testing::FakeService;
using testing::SignInWindow;

// The left edge of `widget` in its window.
int leftEdge(Gtk::Widget& widget, Gtk::Window& window) {
  int x = 0, y = 0;
  widget.translate_coordinates(window, 0, 0, x, y);
  return x;
}

Gtk::Widget* byAccessibleId(Gtk::Widget& root, const std::string& id) {
  for (Gtk::Widget* w :
       testing::findAll(root, [&](Gtk::Widget& one) { return testing::accessibleId(one) == id; })) {
    if (testing::reallyVisible(*w)) return w;
  }
  return nullptr;
}

TEST(LocalizedPictures, TheSignInScreenAndTheMainWindowInArabicAndJapanese) {
  const struct {
    const char* tag;
    bool rightToLeft;
  } languages[] = {{"ar", true}, {"ja", false}};
  for (const auto& language : languages) {
    SCOPED_TRACE(language.tag);
    widgets::applyTextDirection(i18n::parseLocaleTag(language.tag));
    for (const auto mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
      const std::string palette = mode == theme::ThemeMode::light ? "light" : "dark";
      FakeService service;
      SignInWindow window(service, 1280, mode, {}, language.tag);
      window.go("/login");
      const AppLocalizations& texts = window.texts();
      ASSERT_NE(testing::findButton(window.window(), texts.authLoginSignIn()), nullptr);
      EXPECT_EQ(window.window().get_direction(),
                language.rightToLeft ? Gtk::TEXT_DIR_RTL : Gtk::TEXT_DIR_LTR);
      window.screenshot(std::string("sign-in-") + language.tag + "-" + palette, "l10n");

      window.session().set(true);
      window.go("/build");
      Gtk::Widget* rail = byAccessibleId(window.window(), "nav.rail");
      ASSERT_NE(rail, nullptr);
      ASSERT_NE(testing::findByText(*rail, texts.navigationBuild()), nullptr);
      // The rail stands at the start edge of the reading direction: the right in Arabic.
      const int railLeft = leftEdge(*rail, window.window());
      if (language.rightToLeft) {
        EXPECT_GT(railLeft, 1280 / 2);
      } else {
        EXPECT_LT(railLeft, 1280 / 2);
      }
      window.screenshot(std::string("main-") + language.tag + "-" + palette, "l10n");
    }
  }
  widgets::applyTextDirection(i18n::parseLocaleTag("en"));
}

}  // namespace
}  // namespace velmora::auth
