// The app's icon set: every Glyph is a drawing of the kit's own resource, loads as a symbolic icon that takes
// the colour it is given (and the CSS colour of its widget, the kit's tones), mirrors where it points along
// the reading direction, and stays the same whatever icon theme the user has.

#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/offscreenwindow.h>
#include <gtkmm/settings.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/theme/app_colors.h"
#include "clientcore/core/theme/app_icon_tone.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/glyph.h"
#include "tests/support/gtk_input.h"
#include "tests/support/run_until_done.h"
#include "tests/support/themed_window.h"

namespace velmora::widgets {
namespace {

constexpr int kSize = 24;

std::string resourceOf(const std::string& iconName) {
  return std::string(kGlyphResourcePath) + "/scalable/actions/" + iconName + ".svg";
}

bool inResource(const std::string& path) {
  return g_resources_get_info(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr, nullptr);
}

// A looked-up icon; empty when the theme has none of that name.
struct Looked {
  GtkIconInfo* info = nullptr;
  ~Looked() {
    if (info) g_object_unref(info);
  }
  std::string file() const {
    const gchar* name = info ? gtk_icon_info_get_filename(info) : nullptr;
    return name ? name : "";
  }
};

GtkIconInfo* lookUp(const char* name, GtkIconLookupFlags flags = static_cast<GtkIconLookupFlags>(0)) {
  return gtk_icon_theme_lookup_icon(gtk_icon_theme_get_default(), name, kSize, flags);
}

// The icon drawn in `colour` as straight RGBA rows (kSize x kSize).
struct Pixels {
  std::vector<std::uint8_t> rgba;
  int inked = 0;  // pixels with any coverage
};

Pixels drawn(GtkIconInfo* info, const char* colour) {
  GdkRGBA fg;
  gdk_rgba_parse(&fg, colour);
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gtk_icon_info_load_symbolic(info, &fg, nullptr, nullptr, nullptr, nullptr, &error);
  Pixels out;
  if (!pixbuf) {
    ADD_FAILURE() << (error ? error->message : "no pixbuf");
    if (error) g_error_free(error);
    return out;
  }
  EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), kSize);
  EXPECT_EQ(gdk_pixbuf_get_n_channels(pixbuf), 4);
  const int rowstride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* data = gdk_pixbuf_get_pixels(pixbuf);
  for (int y = 0; y < gdk_pixbuf_get_height(pixbuf); ++y) {
    for (int x = 0; x < gdk_pixbuf_get_width(pixbuf); ++x) {
      const guchar* p = data + y * rowstride + x * 4;
      out.rgba.insert(out.rgba.end(), p, p + 4);
      if (p[3] > 0) ++out.inked;
    }
  }
  g_object_unref(pixbuf);
  return out;
}

// `widget` drawn as it is now, premultiplied ARGB32.
std::vector<std::uint32_t> rendered(Gtk::Widget& widget) {
  const int w = widget.get_allocated_width();
  const int h = widget.get_allocated_height();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  gtk_widget_draw(widget.gobj(), cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  std::vector<std::uint32_t> out;
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    out.insert(out.end(), row, row + w);
  }
  cairo_surface_destroy(surface);
  return out;
}

class GlyphIconsTest : public ::testing::Test {
 protected:
  void SetUp() override { registerGlyphIcons(); }
};

TEST_F(GlyphIconsTest, EveryGlyphIsItsOwnSymbolicDrawingOfTheKitsResourceAndTakesTheColourItIsGiven) {
  std::set<std::uint32_t> codePoints;
  std::set<std::string> names;
  for (Glyph glyph : allGlyphs()) {
    const std::string name = iconNameOf(glyph);
    SCOPED_TRACE(name);
    EXPECT_TRUE(codePoints.insert(static_cast<std::uint32_t>(glyph)).second)
        << "two glyphs share a code point";
    EXPECT_TRUE(names.insert(name).second) << "two glyphs share a drawing";
    EXPECT_EQ(name, "velmora-" + std::string(iconSetNameOf(glyph)) + "-symbolic");
    EXPECT_TRUE(inResource(resourceOf(name)));
    EXPECT_EQ(inResource(resourceOf(name + "-rtl")), mirrorsInRightToLeft(glyph));

    Looked looked{lookUp(name.c_str())};
    ASSERT_NE(looked.info, nullptr) << "the icon theme does not find the glyph";
    EXPECT_EQ(looked.file(), resourceOf(name)) << "drawn from somewhere else than the kit's resource";
    EXPECT_TRUE(gtk_icon_info_is_symbolic(looked.info));

    // The same mask in any colour, and that colour: recoloured, not a picture of its own.
    const Pixels red = drawn(looked.info, "#ff0000");
    const Pixels blue = drawn(looked.info, "#0000ff");
    ASSERT_EQ(red.rgba.size(), blue.rgba.size());
    EXPECT_GT(red.inked, kSize) << "an empty drawing";
    EXPECT_LT(red.inked, kSize * kSize * 3 / 4) << "a filled block, not an outline";
    for (std::size_t i = 0; i < red.rgba.size(); i += 4) {
      ASSERT_EQ(red.rgba[i + 3], blue.rgba[i + 3]) << "pixel " << i / 4;
      if (red.rgba[i + 3] == 0) continue;
      ASSERT_EQ(red.rgba[i], 255);
      ASSERT_EQ(red.rgba[i + 2], 0);
      ASSERT_EQ(blue.rgba[i], 0);
      ASSERT_EQ(blue.rgba[i + 2], 255);
    }
  }
  // Exactly the drawings the glyphs use, and their mirrored forms.
  std::set<std::string> expected;
  for (Glyph glyph : allGlyphs()) {
    expected.insert(std::string(iconNameOf(glyph)) + ".svg");
    if (mirrorsInRightToLeft(glyph)) expected.insert(std::string(iconNameOf(glyph)) + "-rtl.svg");
  }
  std::set<std::string> present;
  gchar** children =
      g_resources_enumerate_children((std::string(kGlyphResourcePath) + "/scalable/actions/").c_str(),
                                     G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  ASSERT_NE(children, nullptr);
  for (gchar** child = children; *child; ++child) present.insert(*child);
  g_strfreev(children);
  EXPECT_EQ(present, expected);
}

TEST_F(GlyphIconsTest, GlyphsThatPointAlongTheReadingDirectionAreMirroredInRightToLeftLayouts) {
  struct Case {
    Glyph glyph;
    bool mirrored;
  };
  const std::vector<Case> cases{{Glyph::caretLeft, true},     {Glyph::caretRight, true},
                                {Glyph::sidebarSimple, true}, {Glyph::signOut, true},
                                {Glyph::phone, false},        {Glyph::magnifyingGlass, false}};
  for (const Case& c : cases) {
    const std::string name = iconNameOf(c.glyph);
    SCOPED_TRACE(name);
    EXPECT_EQ(mirrorsInRightToLeft(c.glyph), c.mirrored);
    Looked ltr{lookUp(name.c_str(), GTK_ICON_LOOKUP_DIR_LTR)};
    Looked rtl{lookUp(name.c_str(), GTK_ICON_LOOKUP_DIR_RTL)};
    ASSERT_TRUE(ltr.info && rtl.info);
    EXPECT_EQ(ltr.file(), resourceOf(name));
    EXPECT_EQ(rtl.file(), resourceOf(c.mirrored ? name + "-rtl" : name));
  }
  // The mirrored back caret is the forward caret's drawing.
  Looked back{lookUp(iconNameOf(Glyph::caretLeft), GTK_ICON_LOOKUP_DIR_RTL)};
  Looked forward{lookUp(iconNameOf(Glyph::caretRight))};
  ASSERT_TRUE(back.info && forward.info);
  const Pixels a = drawn(back.info, "#000000");
  const Pixels b = drawn(forward.info, "#000000");
  int differing = 0;
  for (std::size_t i = 3; i < a.rgba.size(); i += 4) differing += std::abs(a.rgba[i] - b.rgba[i]) > 64;
  EXPECT_LE(differing, kSize / 2);
}

// A glyph in a tone class of the stylesheet is drawn in that tone, in the light and the dark palette.
TEST_F(GlyphIconsTest, GlyphsAreDrawnInTheKitsTones) {
  for (theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
    testing::ThemedWindow frame(mode);
    const theme::Brightness brightness =
        mode == theme::ThemeMode::dark ? theme::Brightness::dark : theme::Brightness::light;
    for (AppIconTone tone : {AppIconTone::blue, AppIconTone::green, AppIconTone::rose}) {
      SCOPED_TRACE(theme::iconToneName(tone));
      Gtk::OffscreenWindow window;
      Gtk::Image* image = makeGlyph(Glyph::record, 48);
      image->get_style_context()->add_class(std::string(theme::css::kTonePrefix) + theme::iconToneName(tone));
      window.add(*image);
      window.show_all();
      testing::drainMainLoop();
      const theme::Argb want = theme::iconToneColor(tone, brightness);
      int matching = 0;
      for (std::uint32_t pixel : rendered(*image)) {
        if ((pixel >> 24) != 0xFF) continue;  // only fully covered pixels carry the plain colour
        const theme::Argb got = theme::argb(pixel);
        matching += got == want;
      }
      EXPECT_GT(matching, 48) << "no pixel in the tone's colour " << want.css();
    }
  }
}

// A glyph on screen is drawn in the new palette's colour as soon as the test window says the palette
// changed: a picture taken right after a switch never shows the glyphs in the colours of the palette before.
TEST_F(GlyphIconsTest, AGlyphOnScreenTakesTheNewPalettesColourRightAfterASwitch) {
  testing::ThemedWindow frame(theme::ThemeMode::light);
  Gtk::Image* image = makeGlyph(Glyph::record, 48);
  image->get_style_context()->add_class(std::string(theme::css::kTextPrimary));
  frame.window().add(*image);
  frame.window().show_all();
  frame.settle();
  for (int round = 0; round < 4; ++round) {
    for (theme::ThemeMode mode : {theme::ThemeMode::dark, theme::ThemeMode::light}) {
      SCOPED_TRACE(mode == theme::ThemeMode::dark ? "dark" : "light");
      frame.setPalette(mode);
      const theme::Argb want =
          (mode == theme::ThemeMode::dark ? theme::AppColors::dark() : theme::AppColors::light()).textPrimary;
      int matching = 0;
      for (std::uint32_t pixel : rendered(*image)) {
        if ((pixel >> 24) == 0xFF) matching += theme::argb(pixel) == want;
      }
      ASSERT_GT(matching, 48) << "no pixel in the palette's text colour " << want.css();
    }
  }
  frame.window().remove();
}

// A sheet of every glyph with its drawing's name, in both palettes (build/screenshots/icons/).
TEST_F(GlyphIconsTest, PicturesOfTheIconSetInBothPalettes) {
  for (const auto& [mode, palette] : std::vector<std::pair<theme::ThemeMode, std::string>>{
           {theme::ThemeMode::light, "light"}, {theme::ThemeMode::dark, "dark"}}) {
    testing::ThemedWindow frame(mode);
    Gtk::OffscreenWindow window;
    auto* sheet = Gtk::make_managed<Gtk::FlowBox>();
    sheet->set_selection_mode(Gtk::SELECTION_NONE);
    sheet->set_homogeneous(true);
    sheet->set_min_children_per_line(9);
    sheet->set_max_children_per_line(9);
    sheet->set_row_spacing(12);
    sheet->set_margin_start(16);
    sheet->set_margin_end(16);
    sheet->set_margin_top(16);
    sheet->set_margin_bottom(16);
    for (Glyph glyph : allGlyphs()) {
      auto* cell = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
      Gtk::Image* image = makeGlyph(glyph, 24);
      image->get_style_context()->add_class(std::string(theme::css::kTextPrimary));
      cell->pack_start(*image, Gtk::PACK_SHRINK);
      auto* name = Gtk::make_managed<Gtk::Label>(iconSetNameOf(glyph));
      name->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
      cell->pack_start(*name, Gtk::PACK_SHRINK);
      sheet->add(*cell);
    }
    sheet->set_size_request(1200, -1);
    window.add(*sheet);
    window.show_all();
    testing::drainMainLoop();
    EXPECT_FALSE(testing::writeScreenshot(window, "icons", "kit-glyphs-" + palette).empty());
  }
}

// A user icon theme that defines the freedesktop names the glyphs were once drawn from (as a filled square
// each) changes nothing the app draws.
TEST_F(GlyphIconsTest, AUserIconThemeDoesNotChangeTheAppsGlyphs) {
  const std::vector<std::string> freedesktop{
      "view-dual-symbolic",      "mail-message-new-symbolic", "auth-smartcard-symbolic",
      "insert-link-symbolic",    "go-previous-symbolic",      "go-next-symbolic",
      "window-close-symbolic",   "system-search-symbolic",    "call-start-symbolic",
      "avatar-default-symbolic", "view-app-grid-symbolic",    "emblem-system-symbolic"};
  const std::filesystem::path theme =
      std::filesystem::path(g_get_home_dir()) / ".icons" / "VelmoraTestSquares";
  std::filesystem::create_directories(theme / "scalable" / "actions");
  std::ofstream(theme / "index.theme") << "[Icon Theme]\nName=VelmoraTestSquares\nInherits=hicolor\n"
                                          "Directories=scalable/actions\n\n[scalable/actions]\nSize=16\n"
                                          "MinSize=8\nMaxSize=512\nType=Scalable\n";
  for (const std::string& name : freedesktop) {
    std::ofstream(theme / "scalable" / "actions" / (name + ".svg"))
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect width="16" height="16"/></svg>)";
  }

  auto drawAll = [] {
    std::vector<std::vector<std::uint8_t>> out;
    for (Glyph glyph : allGlyphs()) {
      Looked looked{lookUp(iconNameOf(glyph))};
      EXPECT_NE(looked.info, nullptr) << iconNameOf(glyph);
      out.push_back(looked.info ? drawn(looked.info, "#202020").rgba : std::vector<std::uint8_t>{});
    }
    return out;
  };
  Glib::RefPtr<Gtk::Settings> settings = Gtk::Settings::get_default();
  const Glib::ustring before = settings->property_gtk_icon_theme_name();
  const auto withDesktopTheme = drawAll();
  settings->property_gtk_icon_theme_name() = "VelmoraTestSquares";
  testing::drainMainLoop();
  // The user's theme is in force: it answers the freedesktop names.
  {
    Looked square{lookUp("view-dual-symbolic")};
    ASSERT_NE(square.info, nullptr);
    EXPECT_NE(square.file().find("VelmoraTestSquares"), std::string::npos) << square.file();
  }
  const auto withUserTheme = drawAll();
  settings->property_gtk_icon_theme_name() = before;
  testing::drainMainLoop();
  ASSERT_EQ(withUserTheme.size(), withDesktopTheme.size());
  for (std::size_t i = 0; i < withUserTheme.size(); ++i) {
    EXPECT_EQ(withUserTheme[i], withDesktopTheme[i]) << iconNameOf(allGlyphs()[i]);
  }
}

// A button that shows a glyph alone says what it does in its tooltip and to a screen reader, and a second
// glyph replaces the first (a play button turning into pause), whatever the button held before.
TEST_F(GlyphIconsTest, AGlyphOnlyButtonIsNamedByItsLabelAndHoldsOnlyTheLatestGlyph) {
  struct Case {
    const char* name;
    bool startsWithText;
    Glyph first;
    Glyph second;
  };
  const Case cases[] = {
      {"empty button", false, Glyph::play, Glyph::pause},
      {"button with a text", true, Glyph::trash, Glyph::trash},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Gtk::Button button;
    if (c.startsWithText) button.add(*Gtk::make_managed<Gtk::Label>("Old"));
    setGlyphOnly(button, c.first, 20, "Play");
    setGlyphOnly(button, c.second, 24, "Pause");
    auto* image = dynamic_cast<Gtk::Image*>(button.get_child());
    ASSERT_NE(image, nullptr) << "the glyph is the button's only content";
    EXPECT_TRUE(image->get_visible());
    EXPECT_EQ(image->property_icon_name().get_value(), iconNameOf(c.second));
    EXPECT_EQ(image->get_pixel_size(), 24);
    EXPECT_EQ(button.get_tooltip_text(), "Pause");
    EXPECT_EQ(testing::accessibleName(button), "Pause");
  }
}

}  // namespace
}  // namespace velmora::widgets
