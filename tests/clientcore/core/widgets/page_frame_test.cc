// The page frame in real windows: the readable content width at window widths around it, short content
// centred between the insets of a scrolling page, the fill-height rule, and the logo's size and its asset
// following the theme, and F5 reloading the page around the focus.
#include "clientcore/core/widgets/page_frame.h"

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include "clientcore/core/widgets/velmora_logo.h"
#include "tests/clientcore/core/widgets/page_test_window.h"
#include "tests/support/gtk_input.h"

namespace velmora::widgets {
namespace {

using testing::PageTestWindow;
using testing::pressKey;
using testing::runMainLoopUntil;

Gdk::Rectangle placeOf(Gtk::Widget& widget, Gtk::Widget& in) {
  int x = 0, y = 0;
  widget.translate_coordinates(in, 0, 0, x, y);
  return {x, y, widget.get_allocated_width(), widget.get_allocated_height()};
}

TEST(ConstrainedContent, TakesTheWindowUpToItsMaximumAndCentresBeyondIt) {
  struct Case {
    int window;
    int maxWidth;
    int width;
    int x;
  };
  for (const Case& c : {Case{400, 600, 400, 0}, Case{600, 600, 600, 0}, Case{1000, 600, 600, 200},
                        Case{1000, 440, 440, 280}, Case{1280, 1100, 1100, 90}}) {
    SCOPED_TRACE(std::to_string(c.window) + " px window, at most " + std::to_string(c.maxWidth));
    PageTestWindow window(c.window, 500);
    auto* text = Gtk::make_managed<Gtk::Label>("Calls answered while you work");
    auto& content = window.show(Gtk::make_managed<ConstrainedContent>(*text, c.maxWidth));
    const Gdk::Rectangle placed = placeOf(*text, content);
    EXPECT_EQ(placed.get_width(), c.width);
    EXPECT_EQ(placed.get_x(), c.x);
    EXPECT_EQ(placed.get_y(), 0);
    // Without fill height the child keeps its own height at the top.
    EXPECT_LT(placed.get_height(), content.get_allocated_height());
  }
}

TEST(ConstrainedContent, FillHeightMakesTheChildAtLeastAsTallAsWhatItIsGiven) {
  PageTestWindow window(800, 500);
  auto* text = Gtk::make_managed<Gtk::Label>("Short");
  auto& content = window.show(Gtk::make_managed<ConstrainedContent>(*text, 600, true));
  EXPECT_EQ(text->get_allocated_height(), content.get_allocated_height());
  EXPECT_EQ(text->get_allocated_width(), 600);
}

TEST(ScrollableCenter, CentresShortContentBetweenTheInsetsAndScrollsLongContent) {
  struct Case {
    int contentHeight;
    int expectedTop;  // in the scroll view's frame
    bool scrolls;
  };
  // 300 px high: the content is centred in the 252 px between the two 24-px insets.
  for (const Case& c : {Case{100, 24 + (252 - 100) / 2, false}, Case{252, 24, false}, Case{900, 24, true}}) {
    SCOPED_TRACE(std::to_string(c.contentHeight) + " px of content");
    PageTestWindow window(500, 300);
    auto* block = Gtk::make_managed<Gtk::Label>("Delete account");
    block->set_size_request(-1, c.contentHeight);
    auto* content = Gtk::make_managed<ConstrainedContent>(*block, 600);
    auto& center = window.show(Gtk::make_managed<ScrollableCenter>(*content));
    ASSERT_EQ(center.get_allocated_height(), 300);
    Gtk::Widget* frame = center.get_child();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(placeOf(*content, *frame).get_y(), c.expectedTop);
    EXPECT_EQ(content->get_allocated_height(), c.contentHeight);
    auto adjustment = center.get_vadjustment();
    EXPECT_EQ(adjustment->get_upper() > adjustment->get_page_size(), c.scrolls);
    if (c.scrolls) {
      EXPECT_EQ(adjustment->get_upper(), c.contentHeight + 48);
    }
  }
}

// F5 reloads the page whatever control inside it has the focus, and only the innermost page that has a
// reload of its own (a list inside a tab page) reloads; other keys reload nothing.
TEST(RefreshOnF5, F5ReloadsTheInnermostPageAroundTheFocus) {
  struct Case {
    const char* name;
    bool focusInner;
    guint key;
    int outerReloads;
    int innerReloads;
  };
  const Case cases[] = {
      {"F5 on the page's button", false, GDK_KEY_F5, 1, 0},
      {"F5 in the inner list's field", true, GDK_KEY_F5, 0, 1},
      {"another key", false, GDK_KEY_F6, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageTestWindow window(500, 300);
    int outerReloads = 0;
    int innerReloads = 0;
    auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    auto* button = Gtk::make_managed<Gtk::Button>("Add");
    auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    auto* field = Gtk::make_managed<Gtk::Entry>();
    inner->pack_start(*field, Gtk::PACK_SHRINK);
    page->pack_start(*button, Gtk::PACK_SHRINK);
    page->pack_start(*inner, Gtk::PACK_SHRINK);
    refreshOnF5(*page, [&] { ++outerReloads; });
    refreshOnF5(*inner, [&] { ++innerReloads; });
    window.show(page);
    window.activate();
    (c.focusInner ? static_cast<Gtk::Widget*>(field) : button)->grab_focus();
    pressKey(window.window(), c.key);
    EXPECT_EQ(outerReloads, c.outerReloads);
    EXPECT_EQ(innerReloads, c.innerReloads);
  }
}

TEST(VelmoraLogo, KeepsTheMarksProportionsAndDrawsTheAssetOfTheTheme) {
  for (auto [width, height] :
       {std::pair{92, 88}, std::pair{132, 127}, std::pair{64, 61}, std::pair{32, 31}}) {
    VelmoraLogo logo(width);
    int w = 0, h = 0;
    logo.get_size_request(w, h);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
  }
  EXPECT_NEAR(VelmoraLogo(92).logoHeight(), 88.3, 0.05);

  PageTestWindow window(600, 400);
  auto& logo = window.show(Gtk::make_managed<VelmoraLogo>(92));
  EXPECT_EQ(logo.get_allocated_width(), 92);
  EXPECT_EQ(logo.get_allocated_height(), 88);
  for (auto [mode, asset] : {std::pair{theme::ThemeMode::dark, "assets/brand/velmora_logo.svg"},
                             std::pair{theme::ThemeMode::light, "assets/brand/velmora_logo_light.svg"},
                             std::pair{theme::ThemeMode::dark, "assets/brand/velmora_logo.svg"}}) {
    window.theme().setMode(mode);
    ASSERT_TRUE(runMainLoopUntil([&] { return logo.drawnAsset() == asset; })) << asset;
  }
}

// The rail's small logo is the mark alone, square and filling its width, since a wordmark 32 px wide would be
// about 6 px high; the full logo keeps its wordmark.
TEST(VelmoraLogo, TheMarkAloneFillsASquare) {
  struct Case {
    VelmoraLogo::Form form;
    int height;
    bool edgeFilled;  // the mark reaches the left edge half-way down
  };
  for (const Case& c : {Case{VelmoraLogo::Form::mark, 32, true}, Case{VelmoraLogo::Form::full, 31, false}}) {
    SCOPED_TRACE(c.height);
    PageTestWindow window(200, 200);
    auto& logo = window.show(Gtk::make_managed<VelmoraLogo>(32, c.form));
    int w = 0, h = 0;
    logo.get_size_request(w, h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, c.height);
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 32, c.height);
    auto cr = Cairo::Context::create(surface);
    gtk_widget_draw(GTK_WIDGET(logo.gobj()), cr->cobj());
    surface->flush();
    const unsigned char* pixel = surface->get_data() + (c.height / 2) * surface->get_stride() + 2 * 4;
    EXPECT_EQ(pixel[3] > 200, c.edgeFilled) << "alpha " << int(pixel[3]);
    const unsigned char* below = surface->get_data() + (c.height - 2) * surface->get_stride() + 16 * 4;
    if (c.form == VelmoraLogo::Form::mark) {
      EXPECT_GT(below[3], 200) << "the square reaches the bottom";
    }
  }
}

}  // namespace
}  // namespace velmora::widgets
