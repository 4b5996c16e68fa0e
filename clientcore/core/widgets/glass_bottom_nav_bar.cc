/*
 * Computes the sizes of the island tab bar from its measured labels. Labels are measured with
 * Pango at the widget's text scale, islandLayoutFor turns the extents into columns and tab widths,
 * and the bar's content height and footprint follow from that layout. The layout arithmetic takes
 * only numbers, so it can be worked out without a widget.
 */
#include "clientcore/core/widgets/glass_bottom_nav_bar.h"

#include <pangomm/layout.h>

#include <algorithm>
#include <cmath>

#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/widgets/app_capsule_tabs.h"

namespace velmora::widgets {
namespace {

// The island's 4-px padding and 1-px border on each side.
constexpr double kIslandChrome = 10;
// Serves both as the least inner width of the island and as the least width a single tab counts
// for in the natural total.
constexpr double kMinInner = 48;

}  // namespace

// Rounds up, so a part-filled last row counts: 5 tabs in 2 columns make 3 rows.
int IslandLayout::rows() const {
  const int n = static_cast<int>(widths.size());
  if (n == 0 || columns < 1) return 0;
  return (n + columns - 1) / columns;
}

// Tries equal shares first, then content-sized tabs in one row, then wrapping. With maxWidth 370
// the inner width is 360, so four labels get shares of 90. Widths 100, 50, 50, 50 miss the share
// but total 250, so the spare 110 adds 27.5 to each tab. Widths 150, 100, 100, 100 total 450 and
// wrap to 2 columns of 180; a label of 200 in place of the 150 exceeds half and forces 1 column.
IslandLayout islandLayoutFor(const std::vector<LabelExtent>& labels, double maxWidth) {
  IslandLayout layout;
  const std::size_t n = labels.size();
  for (const LabelExtent& label : labels) layout.labelHeight = std::max(layout.labelHeight, label.height);
  if (n == 0) return layout;
  // A width that is not a number or unbounded would make every share meaningless; such a bar gets the least
  // inner width.
  const double inner = std::isfinite(maxWidth) ? std::max(maxWidth - kIslandChrome, kMinInner) : kMinInner;
  const double share = inner / static_cast<double>(n);
  double natural = 0;
  bool allFitShare = true;
  bool allFitHalf = true;
  for (const LabelExtent& label : labels) {
    natural += std::max(label.width, kMinInner);
    allFitShare = allFitShare && label.width <= share;
    allFitHalf = allFitHalf && label.width <= inner / 2;
  }
  if (allFitShare) {
    layout.widths.assign(n, share);
    layout.columns = static_cast<int>(n);
  } else if (natural > inner) {
    layout.columns = n >= 2 && allFitHalf ? 2 : 1;
    layout.widths.assign(n, inner / layout.columns);
  } else {
    const double extra = (inner - natural) / static_cast<double>(n);
    for (const LabelExtent& label : labels) layout.widths.push_back(std::max(label.width, kMinInner) + extra);
    layout.columns = static_cast<int>(n);
  }
  return layout;
}

// Adds at least 64 per tab, or the label plus 24 once it is wider than 40: labels of 30 and 50
// need 10 + 64 + 74 = 148.
double islandNeededWidthFor(const std::vector<LabelExtent>& labels) {
  double width = kIslandChrome;
  for (const LabelExtent& label : labels) width += std::max(64.0, label.width + 24);
  return width;
}

LabelExtent measureLine(const Gtk::Widget& widget, const std::string& text, double sizePx, int weight,
                        double lineHeight) {
  Glib::RefPtr<Pango::Layout> layout = const_cast<Gtk::Widget&>(widget).create_pango_layout(text);
  Pango::FontDescription font(std::string(theme::kFontFamilies));
  // An absolute size is in pixels, so the screen's font resolution does not scale it again; Pango
  // counts in 1/PANGO_SCALE units.
  font.set_absolute_size(sizePx * PANGO_SCALE);
  font.set_weight(static_cast<Pango::Weight>(weight));
  layout->set_font_description(font);
  // No wrap width and a single paragraph: the result is the full width of one line, even if the
  // text holds a line break.
  layout->set_width(-1);
  layout->set_single_paragraph_mode(true);
  int width = 0;
  int height = 0;
  layout->get_pixel_size(width, height);
  // A line height given as a multiple of the size sets the line box, as the text styles define it.
  const double h = lineHeight > 0 ? sizePx * lineHeight : height;
  return LabelExtent{static_cast<double>(width), h};
}

std::vector<LabelExtent> GlassIslandTabs::measureLabels(const Gtk::Widget& widget,
                                                        const std::vector<std::string>& labels) {
  const double size = 12 * textScaleOf(widget);
  std::vector<LabelExtent> extents;
  extents.reserve(labels.size());
  for (const std::string& label : labels) extents.push_back(measureLine(widget, label, size, 700));
  return extents;
}

IslandLayout GlassIslandTabs::layoutFor(const Gtk::Widget& widget, const std::vector<std::string>& labels,
                                        double maxWidth) {
  return islandLayoutFor(measureLabels(widget, labels), maxWidth);
}

double GlassIslandTabs::neededWidth(const Gtk::Widget& widget, const std::vector<std::string>& labels) {
  return islandNeededWidthFor(measureLabels(widget, labels));
}

// A label 16 high gives a row of 60; the floor of 50 applies to labels up to 6 high.
double GlassIslandTabs::rowHeight(double labelHeight) { return std::max(50.0, labelHeight + 44); }

double GlassBottomNavBar::contentHeight(const Gtk::Widget& widget, const std::vector<std::string>& labels,
                                        double windowWidth) {
  const IslandLayout layout = GlassIslandTabs::layoutFor(widget, labels, windowWidth - 24);
  // An empty label list may leave no columns, and the next line divides by this number.
  const int columns = std::max(1, layout.columns);
  // Counted for four tabs: 4 columns make 1 row, 2 make 2, and 1 makes 4. Two rows with labels 16
  // high come to 2 * 60 + 10 = 130.
  const int rows = (4 + columns - 1) / columns;
  return rows * GlassIslandTabs::rowHeight(layout.labelHeight) + 10;
}

double GlassBottomNavBar::footprint(const Gtk::Widget& widget, const std::vector<std::string>& labels,
                                    double windowWidth) {
  return contentHeight(widget, labels, windowWidth) + 24;
}

}  // namespace velmora::widgets
