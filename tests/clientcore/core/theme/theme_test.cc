// The design tokens and the theme: palette rules, the stylesheet generated from the tokens as GTK reads it on
// real widgets in both palettes, the desktop's dark preference (GTK's settings and the desktop portal) being
// followed until the user picks a mode, and the spacing tokens.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>

#include <string>
#include <vector>

#include "clientcore/core/theme/app_colors.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/design_tokens.h"
#include "engine/async/fake_clock.h"
#include "tests/clientcore/core/theme/fake_portal.h"
#include "tests/support/run_until_done.h"

namespace velmora::theme {
namespace {

using testing::drainMainLoop;
using testing::runMainLoopUntil;

// foregroundFor maps a palette's status and accent colours to their text variants and returns any
// other colour as it came, like 0xFF123456 here. In the light palette dangerFill has the same
// value as danger, so it gives dangerText; the dark dangerFill has a value of its own and comes
// back unchanged.
TEST(AppColors, ForegroundForGivesTheTextVariantOfStatusAndAccentColours) {
  struct Case {
    const char* name;
    const AppColors& palette;
    Argb color;
    Argb expected;
  };
  const AppColors& light = AppColors::light();
  const AppColors& dark = AppColors::dark();
  for (const Case& c : std::vector<Case>{
           {"light tint", light, light.tint, light.tintText},
           {"light tintFill", light, light.tintFill, light.tintText},
           {"dark tintFill", dark, dark.tintFill, dark.tintText},
           {"light success", light, light.success, light.successText},
           {"dark warning", dark, dark.warning, dark.warningText},
           {"light dangerFill equals danger", light, light.dangerFill, light.dangerText},
           {"dark dangerFill is its own", dark, dark.dangerFill, dark.dangerFill},
           {"other colour", light, argb(0xFF123456), argb(0xFF123456)},
       }) {
    EXPECT_EQ(c.palette.foregroundFor(c.color).value, c.expected.value) << c.name;
  }
}

// Single colours are blended by t, while gradients and shadows can't be mixed and switch as a
// whole: 0.49 still has the light ones, 0.5 already the dark ones.
TEST(AppColors, LerpBlendsColoursAndSwitchesGradientsAndShadowsAtTheMiddle) {
  const AppColors& light = AppColors::light();
  const AppColors& dark = AppColors::dark();
  const AppColors early = light.lerp(dark, 0.49);
  const AppColors late = light.lerp(dark, 0.5);
  EXPECT_EQ(early.tintGradient, light.tintGradient);
  EXPECT_EQ(early.elevationShadows, light.elevationShadows);
  EXPECT_EQ(late.tintGradient, dark.tintGradient);
  EXPECT_EQ(late.tintSweep, dark.tintSweep);
  EXPECT_EQ(late.elevationShadows, dark.elevationShadows);
  // NaN must land on a defined side. It counts as the later half, so the dark gradient is
  // expected.
  EXPECT_EQ(light.lerp(dark, std::nan("")).backgroundGradient, dark.backgroundGradient);
  // The brand gradient stays the light palette's even at t = 1, where the plain colours have
  // become the dark ones.
  for (double t : {0.0, 0.3, 1.0}) EXPECT_EQ(light.lerp(dark, t).brandGradient, light.brandGradient);
  EXPECT_EQ(light.lerp(dark, 0).background, light.background);
  EXPECT_EQ(light.lerp(dark, 1).background, dark.background);
  // #FFF5F6F7 halfway to #FF111315.
  EXPECT_EQ(late.background.value, 0xFF838586u);
}

// A style property of a widget as GTK resolves it with the installed providers.
Gdk::RGBA cssColor(Gtk::Widget& widget, const char* property) {
  // gtk_style_context_get allocates the colour it hands back, and its list of properties ends with
  // a null pointer. The Gdk::RGBA made from it is a copy, so the original has to be freed here.
  GdkRGBA* value = nullptr;
  gtk_style_context_get(gtk_widget_get_style_context(GTK_WIDGET(widget.gobj())),
                        gtk_widget_get_state_flags(GTK_WIDGET(widget.gobj())), property, &value, nullptr);
  Gdk::RGBA out(value);
  gdk_rgba_free(value);
  return out;
}

// The tolerance of 0.01 is about two and a half steps of an 8-bit channel (1/255 is 0.0039), so
// rounding in GTK passes but a different token doesn't. Alpha is compared too.
bool same(const Gdk::RGBA& rgba, Argb expected) {
  return std::abs(rgba.get_red() - expected.r()) < 0.01 && std::abs(rgba.get_green() - expected.g()) < 0.01 &&
         std::abs(rgba.get_blue() - expected.b()) < 0.01 && std::abs(rgba.get_alpha() - expected.a()) < 0.01;
}

// The stylesheet is text built from the tokens, so a bad value would surface only when GTK parses
// it. Both palettes are loaded into a provider of their own, which isn't installed on any screen.
TEST(AppStylesheet, ParsesCleanlyAndDefinesEveryRoleAndTextStyle) {
  for (Brightness brightness : {Brightness::light, Brightness::dark}) {
    const std::string css = appStylesheet(AppColors::of(brightness), brightness);
    auto provider = Gtk::CssProvider::create();
    std::vector<std::string> faults;
    // Connected before the load, because the parser reports errors through this signal while it
    // reads the text.
    provider->signal_parsing_error().connect([&](const Glib::RefPtr<const Gtk::CssSection>&,
                                                 const Glib::Error& e) { faults.push_back(e.what()); });
    EXPECT_NO_THROW(provider->load_from_data(css));
    // The streamed message is evaluated only when the expectation fails, so front() isn't called
    // on an empty list.
    EXPECT_TRUE(faults.empty()) << faults.front();
    // The trailing space in the searched text ends the name, so a longer name that starts with
    // this one doesn't count as a match. The " {" in the search for the text styles does the same.
    for (const ColorRole& role : colorRoles())
      EXPECT_NE(css.find("@define-color velmora_" + std::string(role.cssName) + " "), std::string::npos)
          << role.cssName;
    for (TextRole text : allTextRoles())
      EXPECT_NE(css.find("." + std::string(cssClass(text)) + " {"), std::string::npos) << cssClass(text);
  }
}

// Gtk's default settings object is shared by the whole process. The preference is therefore put
// back to light both before and after each test, and the main loop is drained so that no queued
// work runs into the next one.
class ThemeTest : public ::testing::Test {
 protected:
  ThemeTest() { setDesktopDark(false); }
  ~ThemeTest() override {
    setDesktopDark(false);
    drainMainLoop();
  }
  static void setDesktopDark(bool dark) {
    Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme() = dark;
  }
  // Tests that pass no bus steer the desktop's preference through setDesktopDark; the portal test
  // passes its private bus. The theme is returned by pointer so that a test can also end it early.
  std::unique_ptr<AppTheme> install(GDBusConnection* bus = nullptr) {
    return std::make_unique<AppTheme>(Gdk::Screen::get_default(),
                                      std::make_shared<DesktopAppearance>(Gtk::Settings::get_default(), bus));
  }
};

TEST_F(ThemeTest, RealWidgetsTakeThePaletteOfTheModeInBothBrightnesses) {
  auto theme = install();
  Gtk::Window window;
  Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
  Gtk::Button filled("Save");
  Gtk::Label secondary("Secondary");
  setCssClass(filled, css::kFilledButton);
  setCssClass(secondary, css::kTextSecondary);
  applyTextRole(secondary, TextRole::titleLarge);
  box.pack_start(filled);
  box.pack_start(secondary);
  window.add(box);
  window.show_all();
  for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    theme->setMode(mode);
    // A reference to the shared palette, not a copy: the check of colorsOf below compares
    // addresses.
    const AppColors& colors = AppColors::of(mode == ThemeMode::dark ? Brightness::dark : Brightness::light);
    // GTK restyles the widgets on its next frame; the button's colours ease over to the new ones.
    runMainLoopUntil([&] {
      return same(cssColor(secondary, "color"), colors.textSecondary) &&
             same(cssColor(filled, "background-color"), colors.tint) &&
             same(cssColor(filled, "color"), colors.onTint) &&
             same(cssColor(window, "background-color"), colors.background);
    });
    EXPECT_EQ(&AppTheme::colorsOf(filled), &colors);
    // The wait's own result isn't tested. If it runs out, these checks fail instead and name the
    // mode whose colour didn't arrive.
    EXPECT_TRUE(same(cssColor(window, "background-color"), colors.background)) << themeModeName(mode);
    EXPECT_TRUE(same(cssColor(filled, "background-color"), colors.tint)) << themeModeName(mode);
    EXPECT_TRUE(same(cssColor(filled, "color"), colors.onTint)) << themeModeName(mode);
    EXPECT_TRUE(same(cssColor(secondary, "color"), colors.textSecondary)) << themeModeName(mode);
  }
  // The font is handed over as an allocated copy as well and is freed with Pango's own function.
  PangoFontDescription* font = nullptr;
  gtk_style_context_get(secondary.get_style_context()->gobj(), GTK_STATE_FLAG_NORMAL, "font", &font, nullptr);
  // Both sides are cut to whole points: 17 px is 12.75 pt, and 17 * 3 / 4 in integers is 12.
  EXPECT_EQ(pango_font_description_get_size(font) / PANGO_SCALE, 17 * 3 / 4);  // 17 px as points at 96 dpi
  EXPECT_EQ(pango_font_description_get_weight(font), 600);
  pango_font_description_free(font);
}

TEST_F(ThemeTest, SystemModeFollowsTheDesktopUntilTheUserPicksAMode) {
  auto theme = install();
  // Collects what listeners hear, to prove at the end that desktop changes made while a mode is
  // picked stay silent.
  std::vector<Brightness> heard;
  auto listening = theme->changes().listen([&](Brightness b) { heard.push_back(b); });
  EXPECT_EQ(theme->mode(), ThemeMode::system);
  EXPECT_EQ(theme->brightness(), Brightness::light);
  setDesktopDark(true);
  EXPECT_EQ(theme->brightness(), Brightness::dark);
  theme->setMode(ThemeMode::light);  // the user's choice holds ...
  // The desktop goes to light and back to dark, so it ends up differing from the picked mode.
  // Handing the choice back then has a visible effect.
  setDesktopDark(false);
  setDesktopDark(true);
  EXPECT_EQ(theme->brightness(), Brightness::light);
  theme->setMode(ThemeMode::system);  // ... until they hand it back to the desktop
  EXPECT_EQ(theme->brightness(), Brightness::dark);
  // Three entries: the desktop turning dark, the user's pick of light, and the return to the dark
  // desktop. The two desktop changes under the picked mode add none.
  EXPECT_EQ(heard, (std::vector<Brightness>{Brightness::dark, Brightness::light, Brightness::dark}));
  // The label is in no window, yet the installed theme is found for it.
  EXPECT_EQ(AppTheme::of(Gtk::Label()), theme.get());
  theme.reset();
  EXPECT_EQ(&AppTheme::colorsOf(Gtk::Label()), &AppColors::dark());  // no theme: the dark palette
}

// A change of mode eases linearly from one palette to the other over the transition, on the engine clock's
// frames: halfway the palette (and the stylesheet, and what the palette's listeners hear) is the one between
// the two; at the end it is the new one, and a change back in the middle starts from what was shown.
TEST_F(ThemeTest, AChangeOfModeEasesBetweenThePalettes) {
  using namespace std::chrono_literals;
  // The fake clock moves only when the test advances it. It and the override are declared before
  // the theme, so they are in place when the theme is built and are destroyed after it.
  engine::FakeClock clock;
  engine::ScopedClockOverride useIt(clock);
  AppTheme theme(Gdk::Screen::get_default(),
                 std::make_shared<DesktopAppearance>(Gtk::Settings::get_default(), nullptr), ThemeMode::light,
                 AppTheme::kModeTransition);
  std::vector<Argb> heard;
  // Notes the background shown at the moment of each notification, so the list holds one colour
  // per notified step.
  auto listening = theme.changes().listen([&](Brightness) { heard.push_back(theme.colors().background); });
  const AppColors& light = AppColors::light();
  const AppColors& dark = AppColors::dark();
  // Looks for the complete definition up to its semicolon, which ties the generated stylesheet to
  // the palette shown at that moment.
  const auto defines = [&](const AppColors& colors) {
    return theme.stylesheet().find("@define-color velmora_background " + colors.background.css() + ";") !=
           std::string::npos;
  };
  theme.setMode(ThemeMode::dark);
  EXPECT_EQ(theme.brightness(), Brightness::dark) << "the mode's brightness at once";
  EXPECT_EQ(theme.colors(), light) << "nothing moved before the first frame";

  // Six frames of 16 ms: 96 ms of 200.
  clock.advance(100ms);
  // 6 * 16 / 200 = 0.48. That is still below 0.5, so the blended palette keeps the starting
  // palette's gradients and shadows.
  const double t = std::chrono::duration<double>(6 * AppTheme::kFrameInterval) /
                   std::chrono::duration<double>(AppTheme::kModeTransition);
  const AppColors between = light.lerp(dark, t);
  EXPECT_TRUE(theme.transitioning());
  EXPECT_EQ(theme.colors(), between);
  EXPECT_NE(theme.colors().background, light.background);
  EXPECT_NE(theme.colors().background, dark.background);
  EXPECT_TRUE(defines(between));
  // One notification per frame. The call of setMode itself sent none, or there would be seven.
  EXPECT_EQ(heard.size(), 6u);
  EXPECT_EQ(heard.back(), between.background);

  // Now 210 ms have passed. The twelfth frame falls at 192 ms, and the thirteenth, at 208 ms, is
  // past the 200 ms and ends the transition.
  clock.advance(110ms);
  EXPECT_FALSE(theme.transitioning());
  // Compared by address: at the end the theme refers to the shared dark palette again and not to a
  // blend that happens to equal it.
  EXPECT_EQ(&theme.colors(), &dark);
  EXPECT_EQ(theme.stylesheet(), appStylesheet(dark, Brightness::dark));
  EXPECT_EQ(heard.back(), dark.background);
  const std::size_t frames = heard.size();
  clock.advance(100ms);
  EXPECT_EQ(heard.size(), frames) << "no frames after the end";

  // Back to light halfway through: from the palette shown then.
  theme.setMode(ThemeMode::light);
  clock.advance(100ms);
  theme.setMode(ThemeMode::dark);
  // The second change starts from this blend and its time begins anew, so a further 100 ms is
  // again 0.48, this time of the way from the blend to dark.
  const AppColors shown = dark.lerp(light, t);
  clock.advance(100ms);
  EXPECT_EQ(theme.colors(), shown.lerp(dark, t));
  clock.advance(110ms);
  EXPECT_EQ(&theme.colors(), &dark);
}

TEST_F(ThemeTest, ThemeModeNamesRoundTrip) {
  for (ThemeMode mode : {ThemeMode::system, ThemeMode::light, ThemeMode::dark})
    EXPECT_EQ(themeModeFromName(themeModeName(mode)), mode);
  // Names are matched exactly. Empty text, another case, an unknown word or a trailing space gives
  // no mode instead of a default.
  for (const char* bad : {"", "Dark", "auto", "dark "})
    EXPECT_EQ(themeModeFromName(bad), std::nullopt) << bad;
}

// The portal's color-scheme is 1 for dark, 2 for light and 0 for no preference. The test walks
// through 1, 2 and 0 twice, first against a portal with ReadOne and then against one that refuses
// it.
TEST_F(ThemeTest, ThePortalsColourSchemeWinsOverGtkSettingsAndIsFollowed) {
  testing::FakePortal portal;
  struct Case {
    const char* method;  // the portal's read method
  };
  for (bool oldPortal : {false, true}) {
    SCOPED_TRACE(oldPortal ? "Read only" : "ReadOne");
    // Set before the theme is installed, so that its first reads already meet the refusal. The
    // values are set again too, since the first pass leaves them at 0 and 12h.
    portal.setOnlyOldRead(oldPortal);
    portal.set("org.freedesktop.appearance", "color-scheme", g_variant_new_uint32(1));
    portal.set("org.gnome.desktop.interface", "clock-format", g_variant_new_string("24h"));
    auto theme = install(portal.clientConnection());
    // The two settings are read separately; both answers arrive.
    ASSERT_TRUE(runMainLoopUntil(
        [&] { return theme->brightness() == Brightness::dark && theme->desktop().always24HourClock(); }));
    portal.change("org.freedesktop.appearance", "color-scheme", g_variant_new_uint32(2));
    ASSERT_TRUE(runMainLoopUntil([&] { return theme->brightness() == Brightness::light; }));
    setDesktopDark(true);  // GTK's setting counts only while the portal has no preference
    EXPECT_EQ(theme->brightness(), Brightness::light);
    // With no preference from the portal, GTK's setting decides, and that was set to dark above.
    portal.change("org.freedesktop.appearance", "color-scheme", g_variant_new_uint32(0));
    ASSERT_TRUE(runMainLoopUntil([&] { return theme->brightness() == Brightness::dark; }));
    portal.change("org.gnome.desktop.interface", "clock-format", g_variant_new_string("12h"));
    ASSERT_TRUE(runMainLoopUntil([&] { return !theme->desktop().always24HourClock(); }));
    // Back to light before the next pass; otherwise GTK's setting alone could satisfy the wait for
    // dark there.
    setDesktopDark(false);
  }
}

TEST(DesignTokens, BottomPaddingAndButtonOffsetFollowTheWindow) {
  struct Case {
    bool compact;
    bool fab;
    double inset;
    double footprint;
    double padding;
  };
  // With a compact window the footprint counts: 120 without a fab, 188 with one. An inset of 40
  // raises 120 by 20, not by 40. In the wide window the padding of 24 is smaller than the
  // footprint, so that isn't part of it.
  for (const Case& c :
       {Case{true, false, 0, 84, 120}, Case{true, true, 0, 84, 188}, Case{true, false, 40, 84, 140},
        Case{false, false, 0, 84, 24}, Case{false, true, 10, 84, 106}}) {
    EXPECT_EQ(adaptiveBottomPaddingFor(c.compact, c.fab, c.inset, c.footprint), c.padding)
        << c.compact << c.fab << c.inset;
  }
  EXPECT_EQ(fabBottomOffsetFor(0, 0), 12);
  // The footprint is added to the base offset: 84 + 12 = 96.
  EXPECT_EQ(fabBottomOffsetFor(0, 84), 96);
  Gtk::Window window;
  Gtk::Box holder;
  Gtk::Label inside("inside");
  holder.add(inside);
  window.add(holder);
  // Nothing is published yet, so the default of 84 applies. A value published on the holder is
  // found from the label inside it, and a negative one withdraws it again.
  EXPECT_EQ(islandFootprint(inside), 84);
  publishIslandFootprint(holder, 72);
  EXPECT_EQ(islandFootprint(inside), 72);
  publishIslandFootprint(holder, -1);
  EXPECT_EQ(islandFootprint(inside), 84);
  auto settings = Gtk::Settings::get_default();
  // With animations off, even an explicitly requested 500 ms becomes 0. The setting belongs to the
  // whole process, so it is switched on again below.
  settings->property_gtk_enable_animations() = false;
  EXPECT_EQ(motionDuration(inside, std::chrono::milliseconds(500)).count(), 0);
  settings->property_gtk_enable_animations() = true;
  EXPECT_EQ(motionDuration(inside).count(), 220);
}

}  // namespace
}  // namespace velmora::theme
