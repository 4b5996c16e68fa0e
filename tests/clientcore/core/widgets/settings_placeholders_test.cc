// Settings placeholders in real windows: bars that follow the real line breaks of known texts as the width
// changes, lines that grow with larger text, a switch slot that keeps a finished row's size, and the whole
// assembly under one shimmer.
#include "clientcore/core/widgets/settings_placeholders.h"

#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/switch.h>

#include "tests/clientcore/core/widgets/page_test_window.h"
#include "tests/support/gtk_input.h"

namespace velmora::widgets {
namespace {

using testing::findAllOf;
using testing::PageTestWindow;
using testing::ScopedTextScale;

constexpr const char* kTitle = "Record calls automatically when the other person has agreed to it";

// The widths of the lines `text` breaks into when laid out in `context`'s font, `width` pixels wide.
std::vector<int> realLineWidths(Gtk::Widget& context, const std::string& text, int width) {
  // The layout comes from the widget itself, so it uses the font and text scale the placeholder is
  // drawn with. Pango measures in units of 1/1024 pixel, hence the multiplication: 360 pixels
  // become 368640.
  auto layout = context.create_pango_layout(text);
  layout->set_width(width * PANGO_SCALE);
  layout->set_wrap(Pango::WRAP_WORD_CHAR);
  std::vector<int> widths;
  for (int i = 0; i < layout->get_line_count(); ++i) {
    Pango::Rectangle ink, logical;
    layout->get_line(i)->get_pixel_extents(ink, logical);
    // The logical width is the space the line takes up, while the ink width covers only the
    // painted glyphs.
    widths.push_back(logical.get_width());
  }
  return widths;
}

TEST(TextRowPlaceholder, BarsFollowTheRealLineBreaksOfTheTitle) {
  struct Case {
    int window;
    std::size_t bars;
  };
  // The title needs two lines in the narrow window and fits on one in the wide window, so both a
  // broken and an unbroken text are covered.
  for (const Case& c : {Case{360, 2}, Case{1200, 1}}) {
    SCOPED_TRACE(std::to_string(c.window) + " px");
    PageTestWindow window(c.window, 400);
    auto& row = window.show(Gtk::make_managed<TextRowPlaceholder>(
        kTitle, std::string("Only where it’s allowed"), Gtk::make_managed<PlaceholderSwitchSlot>()));
    const std::vector<SkeletonShape> bars = row.title().bars();
    ASSERT_EQ(bars.size(), c.bars);
    // The comparison uses the width the title was given, not the window's, because the switch slot
    // takes part of the row. Both counts are asserted before the loop, which indexes the two lists
    // together.
    const std::vector<int> real = realLineWidths(row.title(), kTitle, row.title().get_allocated_width());
    ASSERT_EQ(real.size(), c.bars);
    for (std::size_t i = 0; i < bars.size(); ++i) {
      EXPECT_NEAR(bars[i].width, real[i], 1) << "line " << i;
      EXPECT_EQ(bars[i].x, 0);
      EXPECT_NEAR(bars[i].height, 0.75 * 16, 0.01);
    }
    if (c.bars == 2) {
      EXPECT_GT(bars[1].y, bars[0].y + bars[0].height);
    }
    ASSERT_NE(row.subtitle(), nullptr);
    EXPECT_EQ(row.subtitle()->bars().size(), 1u);
    EXPECT_GE(row.get_allocated_height(), 56);
    EXPECT_EQ(atk_object_get_role(gtk_widget_get_accessible(GTK_WIDGET(row.title().gobj()))),
              ATK_ROLE_REDUNDANT_OBJECT);
  }
}

TEST(PlaceholderLine, GrowsWithTheTextAndReservesALineOfTheStyle) {
  struct Case {
    double scale;
    double bar;
  };
  for (const Case& c : {Case{1, 12}, Case{1.5, 18}}) {
    SCOPED_TRACE(c.scale);
    // The scale is set before the window is built and, being declared first, is undone after the
    // window is gone. At scale 1 nothing is overridden.
    std::optional<ScopedTextScale> larger;
    if (c.scale != 1) larger.emplace(c.scale);
    PageTestWindow window(500, 300);
    auto* line = Gtk::make_managed<PlaceholderLine>(theme::TextRole::titleMedium, 0.55);
    // With the default fill alignment the line could be stretched to the height on offer, and the
    // height check below would no longer measure the line itself.
    line->set_valign(Gtk::ALIGN_START);
    auto& shown = window.show(line);
    // The bar is three quarters of the 16 pixel font: 12 at scale 1 and 18 at 1.5. Its width stays
    // at 0.55 * 500 = 275 in both cases, since it follows the space and not the text.
    EXPECT_NEAR(shown.bar().height, c.bar, 0.01);
    EXPECT_NEAR(shown.bar().width, 0.55 * 500, 0.01);
    int w = 0, h = 0;
    shown.create_pango_layout("Hg")->get_pixel_size(w, h);
    // The widget reserves a full line of text, which is measured here in its own font, and not
    // just the height of the bar.
    EXPECT_EQ(shown.get_allocated_height(), h);
    EXPECT_NEAR(scaledFontSizeOf(shown), 16 * c.scale, 0.01);
  }
}

TEST(PlaceholderSwitchSlot, KeepsTheFinishedRowsSizeAndShowsNothing) {
  PageTestWindow window(500, 400);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* placeholder = Gtk::make_managed<PlaceholderSwitchSlot>();
  auto* row = Gtk::make_managed<PlaceholderListRow>(nullptr, true, placeholder);
  auto* real = Gtk::make_managed<Gtk::Switch>();
  // A vertical box would otherwise stretch the switch across the column, and its width would say
  // nothing about its natural size. The slot is measured against this real switch, so no theme's
  // numbers are fixed here.
  real->set_halign(Gtk::ALIGN_START);
  column->pack_start(*row, Gtk::PACK_SHRINK);
  column->pack_start(*real, Gtk::PACK_SHRINK);
  window.show(column);
  EXPECT_EQ(placeholder->get_allocated_width(), real->get_allocated_width());
  EXPECT_EQ(placeholder->get_allocated_height(), real->get_allocated_height());
  EXPECT_TRUE(placeholder->shapes().empty());
  // The slot holds a switch of its own for the size, and keyboard focus must pass it by.
  EXPECT_FALSE(findAllOf<Gtk::Switch>(*placeholder).front()->get_can_focus());
  EXPECT_GE(row->get_allocated_height(), 56);
}

TEST(SettingsPlaceholder, SectionGroupAndRowsShimmerAsOne) {
  // Animations are turned on here because the test checks that the shimmer loop runs.
  PageTestWindow window(500, 600, /*animations=*/true);
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  page->pack_start(*Gtk::make_managed<PlaceholderSectionHeader>(), Gtk::PACK_SHRINK);
  page->pack_start(*Gtk::make_managed<PlaceholderGroup>(
                       std::vector<Gtk::Widget*>{Gtk::make_managed<PlaceholderListRow>(),
                                                 Gtk::make_managed<TextRowPlaceholder>("Voicemail"),
                                                 Gtk::make_managed<PlaceholderListRow>(nullptr, false)},
                       60),
                   Gtk::PACK_SHRINK);
  auto& placeholder = window.show(Gtk::make_managed<SettingsPlaceholder>(*page));
  EXPECT_TRUE(placeholder.loop().running());
  const auto lines = findAllOf<PlaceholderLine>(placeholder);
  // The header counts as one line, the default list row has two and the row made with false has
  // one. The "Voicemail" row adds none, as its text is checked through the paragraphs below.
  EXPECT_EQ(lines.size(), 1u + 2u + 1u);
  // Each line and paragraph has to find the outer placeholder as its scope, or parts of the page
  // would not share the one loop.
  for (PlaceholderLine* line : lines) EXPECT_EQ(line->link().scope(), &placeholder);
  for (PlaceholderParagraph* paragraph : findAllOf<PlaceholderParagraph>(placeholder))
    EXPECT_EQ(paragraph->link().scope(), &placeholder);
  const auto dividers = findAllOf<Gtk::Separator>(placeholder);
  // Three rows have two gaps between them, and each divider starts at the 60 passed to the group.
  ASSERT_EQ(dividers.size(), 2u);
  for (Gtk::Separator* divider : dividers) EXPECT_EQ(divider->get_margin_start(), 60);
  PlaceholderSectionHeader* header = findAllOf<PlaceholderSectionHeader>(placeholder).front();
  EXPECT_EQ(header->get_margin_start(), 4);
  EXPECT_EQ(header->get_margin_bottom(), 8);
  // The bar takes its share of what the margins leave: 0.4 * 492 = 196.8 pixels.
  EXPECT_NEAR(header->bar().width, 0.4 * (500 - 8), 0.01);
}

}  // namespace
}  // namespace velmora::widgets
