// The states of the kit's buttons, radios and entries as the stylesheet draws them on real widgets, in both
// palettes: a disabled button of every kind (filled, destructive, text, secondary, outlined, and the icon
// buttons such as the header's "More") takes the disabled look instead of keeping its live colours, a
// selected radio shows a dot inside its ring, and placeholders take the palette's hint colour.
#include <cairo.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/radiobutton.h>

#include <cmath>
#include <string>
#include <vector>

#include "clientcore/core/theme/app_colors.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/contrast.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/app_status_badge.h"
#include "clientcore/core/widgets/theme_color.h"
#include "tests/clientcore/core/widgets/kit_test_window.h"

namespace velmora::widgets {
namespace {

using testing::KitTestWindow;
using theme::AppColors;
using theme::Argb;

Argb argbOf(const Gdk::RGBA& c) {
  auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(v * 255)); };
  return theme::argb(byte(c.get_alpha()) << 24 | byte(c.get_red()) << 16 | byte(c.get_green()) << 8 |
                     byte(c.get_blue()));
}

Argb foregroundOf(Gtk::Widget& widget) {
  auto style = widget.get_style_context();
  return argbOf(style->get_color(style->get_state()));
}

Argb backgroundOf(Gtk::Widget& widget) {
  auto style = widget.get_style_context();
  GdkRGBA* color = nullptr;
  gtk_style_context_get(style->gobj(), static_cast<GtkStateFlags>(style->get_state()), "background-color",
                        &color, nullptr);
  Gdk::RGBA rgba(color, false);  // takes the copy GTK made
  return argbOf(rgba);
}

bool near(Argb a, Argb b) {
  auto close = [](int x, int y) { return std::abs(x - y) <= 2; };
  return close(a.alpha(), b.alpha()) && close(a.red(), b.red()) && close(a.green(), b.green()) &&
         close(a.blue(), b.blue());
}

TEST(ButtonStates, DisabledButtonsOfEveryKindTakeTheDisabledLook) {
  struct Kind {
    const char* name;
    std::vector<std::string_view> classes;
    bool filled;  // a kind with a fill of its own when enabled
  };
  const std::vector<Kind> kinds{
      {"filled", {theme::css::kFilledButton}, true},
      {"destructive", {theme::css::kDestructiveButton}, true},
      {"text", {theme::css::kTextButton}, false},
      {"secondary text", {theme::css::kTextButton, theme::css::kSecondary}, false},
      {"outlined", {theme::css::kOutlinedButton}, false},
      {"icon", {theme::css::kIconButton}, false},
  };
  for (theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
    const bool dark = mode == theme::ThemeMode::dark;
    const AppColors& colors = AppColors::of(dark ? theme::Brightness::dark : theme::Brightness::light);
    KitTestWindow window(800, 400);
    window.theme().setMode(mode);
    std::vector<std::pair<const Kind*, Gtk::Button*>> buttons;
    for (const Kind& kind : kinds) {
      auto* button = Gtk::make_managed<Gtk::Button>(kind.name);
      for (std::string_view c : kind.classes) theme::setCssClass(*button, c);
      buttons.emplace_back(&kind, &window.place(button));
    }
    // The header's "More" button, as a header builds it.
    auto& header = window.place(Gtk::make_managed<AppPageHeader>(
        window.texts(),
        AppPageHeaderOptions{.overflowActions = {{.label = "Delete", .icon = Glyph::close}}}));
    static const Kind more{"More (header overflow)", {}, false};
    buttons.emplace_back(&more, header.overflowButton());
    for (auto& [kind, button] : buttons) {
      SCOPED_TRACE(std::string(kind->name) + (dark ? " (dark)" : " (light)"));
      button->set_sensitive(true);
      window.settle();
      const Argb liveForeground = foregroundOf(*button);
      const Argb liveBackground = backgroundOf(*button);
      EXPECT_FALSE(near(liveForeground, colors.textDisabled));
      button->set_sensitive(false);
      window.settle();
      EXPECT_TRUE(near(foregroundOf(*button), colors.textDisabled))
          << std::hex << foregroundOf(*button).value;
      const Argb background = backgroundOf(*button);
      if (kind->filled) {
        EXPECT_FALSE(near(background, liveBackground)) << "keeps its live fill";
        EXPECT_TRUE(near(background, colors.textPrimary.withOpacity(0.1))) << std::hex << background.value;
      } else {
        EXPECT_EQ(background.alpha(), 0) << "a fill of its own while disabled";
      }
    }
  }
}

// A status badge shows its colours (wash, outline, readable text, dot) in both palettes and after a change of
// palette; a badge in a palette role or an icon tone, or a neutral one, takes them from the stylesheet's
// class with no rules of its own (a stylesheet parsed for each badge of a long list's rows); only a fixed
// colour has rules of the badge's own.
TEST(StatusBadgeColours, ShowTheirColoursByTheStylesheetsClassUnlessFixed) {
  struct Case {
    const char* name;
    AppStatusBadgeOptions options;
    bool ownRules;
  };
  const std::vector<Case> cases{
      {"neutral", {.label = "Draft", .neutral = true}, false},
      {"the tint, with a dot", {.label = "Calling"}, false},
      {"a status role, with an icon",
       {.label = "Failed", .color = ThemeColor::role(&AppColors::danger), .icon = Glyph::warningCircle},
       false},
      {"the warning role", {.label = "Pending", .color = ThemeColor::role(&AppColors::warning)}, false},
      {"an icon tone", {.label = "Booked", .color = ThemeColor::tone(AppIconTone::violet)}, false},
      {"a fixed colour", {.label = "Custom", .color = ThemeColor::fixed(theme::argb(0xFF336699))}, true},
  };
  KitTestWindow window(800, 400);
  window.theme().setMode(theme::ThemeMode::light);
  std::vector<std::pair<const Case*, AppStatusBadge*>> badges;
  for (const Case& c : cases)
    badges.emplace_back(&c, &window.place(Gtk::make_managed<AppStatusBadge>(c.options)));
  for (theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark, theme::ThemeMode::light}) {
    const bool dark = mode == theme::ThemeMode::dark;
    const theme::Brightness brightness = dark ? theme::Brightness::dark : theme::Brightness::light;
    const AppColors& colors = AppColors::of(brightness);
    window.theme().setMode(mode);
    window.settle();
    for (auto& [c, badge] : badges) {
      SCOPED_TRACE(std::string(c->name) + (dark ? " (dark)" : " (light)"));
      const theme::StatusBadgeColors expected =
          theme::statusBadgeColors(colors, c->options.neutral, c->options.color.resolve(colors, brightness));
      EXPECT_EQ(badge->colors(), expected);
      EXPECT_TRUE(near(backgroundOf(*badge), expected.fill)) << std::hex << backgroundOf(*badge).value;
      GdkRGBA* outline = nullptr;
      auto style = badge->get_style_context();
      gtk_style_context_get(style->gobj(), static_cast<GtkStateFlags>(style->get_state()), "border-top-color",
                            &outline, nullptr);
      EXPECT_TRUE(near(argbOf(Gdk::RGBA(outline, false)), expected.border));
      EXPECT_TRUE(near(foregroundOf(badge->labelView()), expected.foreground))
          << std::hex << foregroundOf(badge->labelView()).value;
      if (Gtk::Widget* dot = badge->dot()) {
        EXPECT_TRUE(near(backgroundOf(*dot), expected.dot)) << std::hex << backgroundOf(*dot).value;
        EXPECT_EQ(g_object_get_data(G_OBJECT(dot->gobj()), "velmora-widget-css") != nullptr, c->ownRules);
      }
      EXPECT_EQ(g_object_get_data(G_OBJECT(badge->gobj()), "velmora-widget-css") != nullptr, c->ownRules);
    }
  }
}

// GTK draws an entry's placeholder in the colour the theme names placeholder_text_color (its channels alone,
// without its alpha), and in a fixed grey of 3.95:1 on white without one: the stylesheet names the hint
// colour as it shows over the field's surface, opaque.
TEST(EntryPlaceholder, TakesTheHintColourOfThePalette) {
  for (theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
    const bool dark = mode == theme::ThemeMode::dark;
    SCOPED_TRACE(dark ? "dark" : "light");
    const AppColors& colors = AppColors::of(dark ? theme::Brightness::dark : theme::Brightness::light);
    KitTestWindow window(400, 200);
    window.theme().setMode(mode);
    auto& entry = window.place(Gtk::make_managed<Gtk::Entry>());
    entry.set_placeholder_text("Work");
    window.settle();
    Gdk::RGBA placeholder;
    ASSERT_TRUE(entry.get_style_context()->lookup_color("placeholder_text_color", placeholder));
    EXPECT_TRUE(near(argbOf(placeholder), theme::over(colors.textTertiary, colors.surface)))
        << std::hex << argbOf(placeholder).value;
    EXPECT_EQ(argbOf(placeholder).alpha(), 0xFF);
    EXPECT_GE(theme::contrastRatio(argbOf(placeholder), colors.surface), theme::kTextContrast);
  }
}

// The tint-coloured pixels of a rendering: how many, and their bounding box.
struct Found {
  int count = 0;
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
};

TEST(RadioIndicator, TheSelectedRadioShowsADotInsideItsRing) {
  for (theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
    const bool dark = mode == theme::ThemeMode::dark;
    SCOPED_TRACE(dark ? "dark" : "light");
    const AppColors& colors = AppColors::of(dark ? theme::Brightness::dark : theme::Brightness::light);
    KitTestWindow window(400, 200);
    window.theme().setMode(mode);
    Gtk::RadioButton::Group group;
    auto& selected = window.place(Gtk::make_managed<Gtk::RadioButton>(group, "Light"));
    auto& other = window.place(Gtk::make_managed<Gtk::RadioButton>(group, "Dark"));
    selected.set_active(true);
    window.settle();
    for (auto [radio, active] : {std::pair{&selected, true}, std::pair{&other, false}}) {
      const int width = radio->get_allocated_width(), height = radio->get_allocated_height();
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
      cairo_t* cr = cairo_create(surface);
      gtk_widget_draw(GTK_WIDGET(radio->gobj()), cr);
      cairo_destroy(cr);
      cairo_surface_flush(surface);
      const unsigned char* data = cairo_image_surface_get_data(surface);
      const int stride = cairo_image_surface_get_stride(surface);
      auto pixel = [&](int x, int y) {
        const auto* p = reinterpret_cast<const std::uint32_t*>(data + y * stride) + x;
        return theme::argb(*p);
      };
      auto isTint = [&](Argb p) {
        return p.alpha() > 240 && std::abs(p.red() - colors.tint.red()) < 12 &&
               std::abs(p.green() - colors.tint.green()) < 12 && std::abs(p.blue() - colors.tint.blue()) < 12;
      };
      // Only the indicator lies left of the label: search the first 30 px.
      Found tint;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < std::min(width, 30); ++x) {
          if (!isTint(pixel(x, y))) continue;
          ++tint.count;
          tint.left = std::min(tint.left, x);
          tint.right = std::max(tint.right, x);
          tint.top = std::min(tint.top, y);
          tint.bottom = std::max(tint.bottom, y);
        }
      }
      if (active) {
        ASSERT_GT(tint.count, 0);
        const int cx = (tint.left + tint.right) / 2, cy = (tint.top + tint.bottom) / 2;
        const int radius = (tint.right - tint.left) / 2;
        EXPECT_GE(radius, 7);
        EXPECT_TRUE(isTint(pixel(cx, cy))) << "no dot";
        // Between the dot and the ring lies the ground, not the tint.
        EXPECT_FALSE(isTint(pixel(cx + (radius * 3) / 4 - 1, cy))) << "a filled disc, not a dot in a ring";
        EXPECT_TRUE(isTint(pixel(tint.right, cy)));
      } else {
        EXPECT_EQ(tint.count, 0) << "an unselected radio shows no tint";
      }
      cairo_surface_destroy(surface);
    }
  }
}

}  // namespace
}  // namespace velmora::widgets
