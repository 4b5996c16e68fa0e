#pragma once

// The island of glass tabs and the rule that sizes every tab bar of the glass look.
//
// IslandLayout decides how the tabs of a bar share its width: equal cells when every label fits its share,
// each label's own width plus an equal part of the rest when that fits, and otherwise a grid of two columns
// (when every label fits half the width) or of one. The bottom bar of compact windows and the island in page
// headers both follow it. GlassIslandTabs measures the labels of the tabs in the island's label style and
// applies the rule; `layoutFor` and `neededWidth` are what the headers and the bottom bar ask.
//
// GlassBottomNavBar answers how much of the window the bottom navigation covers (its footprint) when no
// scaffold has published the exact value.

#include <gtkmm/box.h>
#include <gtkmm/widget.h>

#include <functional>
#include <string>
#include <vector>

#include "clientcore/app/chrome/primary_tab_items.h"
#include "clientcore/core/widgets/glass/app_glass_container.h"
#include "clientcore/core/widgets/insets.h"
#include "clientcore/core/widgets/tap_target.h"

namespace velmora::widgets {

// One label as laid out on a single line.
struct LabelExtent {
  double width = 0;
  double height = 0;
};

struct IslandLayout {
  // The width of each tab cell, in tab order.
  std::vector<double> widths;
  // Tabs per row.
  int columns = 1;
  // The tallest label.
  double labelHeight = 0;

  int rows() const;
  friend bool operator==(const IslandLayout&, const IslandLayout&) = default;
};

// The layout rule on measured labels, for an island of outer width `maxWidth` (4 px padding and a 1-px border
// on each side; the inner width never drops below 48). An empty list gives no cells and one column.
IslandLayout islandLayoutFor(const std::vector<LabelExtent>& labels, double maxWidth);
// The outer width at which every tab gets at least max(64, label width + 24): always one row.
double islandNeededWidthFor(const std::vector<LabelExtent>& labels);

// The island: a frosted capsule of one cell per tab (icon over label), laid out by the rule for the width it
// is given, in rows when the labels do not fit side by side. Every tap reports its index, the selected tab's
// too; the owner selects. Each cell is a TapTarget with the tab's label as name and its id as automation id.
class GlassIslandTabs : public AppGlassContainer {
 public:
  GlassIslandTabs(std::vector<GlassTabItem> tabs, int selectedIndex,
                  std::function<void(int index)> onSelected);

  void setSelectedIndex(int index);
  int selectedIndex() const { return selected_; }
  TapTarget& cell(int index) { return *cells_.at(static_cast<std::size_t>(index)); }
  int count() const { return static_cast<int>(cells_.size()); }
  // The layout of the last allocation.
  const IslandLayout& layout() const;
  // The outer width at which these tabs show in one row, from the island's kept label extents.
  double neededWidth() const;
  // How often the island laid out its labels: once, and again after each change of style, screen or text
  // scale, however many size requests and allocations came between.
  int labelMeasurements() const;

  // The island's label style: 12 px, weight 700, at the text scale of the widget's settings.
  static std::vector<LabelExtent> measureLabels(const Gtk::Widget& widget,
                                                const std::vector<std::string>& labels);
  static IslandLayout layoutFor(const Gtk::Widget& widget, const std::vector<std::string>& labels,
                                double maxWidth);
  static double neededWidth(const Gtk::Widget& widget, const std::vector<std::string>& labels);
  // The height of one row of island cells: 8 + 24 icon + 4 + label + 8, at least 50.
  static double rowHeight(double labelHeight);

 private:
  class Grid;
  std::vector<GlassTabItem> tabs_;
  std::function<void(int)> onSelected_;
  int selected_;
  Grid* grid_ = nullptr;
  std::vector<TapTarget*> cells_;
};

// The segmented tab control of page headers: the island inside its padding. This desktop has no native glass
// tab bar, so the bar is always the drawn island.
class GlassTabBar : public Gtk::Box {
 public:
  GlassTabBar(std::vector<GlassTabItem> tabs, int selectedIndex, std::function<void(int index)> onSelected,
              Insets islandPadding = {});

  GlassIslandTabs& island() { return *island_; }
  void setSelectedIndex(int index) { island_->setSelectedIndex(index); }
  // The padding plus the island's needed width: the width at which the tabs show in one row.
  double neededWidth() const;

 private:
  Insets padding_;
  GlassIslandTabs* island_ = nullptr;
};

// Lays out `text` on one line with the given size in pixels (already scaled) and weight in the app's font and
// gives its extent; the layout is released at once.
LabelExtent measureLine(const Gtk::Widget& widget, const std::string& text, double sizePx, int weight,
                        double lineHeight = 0);

// A page header with its own content beside the tab bar when both fit (the leading content needs at least
// `leadingMinWidth` next to the bar's needed width), else the content above the bar at full width.
class GlassTabHeader : public Gtk::Container {
 public:
  GlassTabHeader(Gtk::Widget& leading, double leadingMinWidth, GlassTabBar& tabBar);
  ~GlassTabHeader() override;

  // Whether a header of this width shows the two side by side.
  bool fits(double width) const;
  bool sideBySide() const { return sideBySide_; }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  void on_remove(Gtk::Widget* child) override;
  GType child_type_vfunc() const override { return G_TYPE_NONE; }

 private:
  Gtk::Widget* leading_;
  GlassTabBar* tabBar_;
  double leadingMinWidth_;
  bool sideBySide_ = false;
};

class GlassBottomNavBar {
 public:
  static constexpr double kFallbackFootprint = 84;
  // rows × max(label height + 44, 50) + 10 for the four primary tab labels at the window width minus 24.
  static double contentHeight(const Gtk::Widget& widget, const std::vector<std::string>& labels,
                              double windowWidth);
  // contentHeight + 24.
  static double footprint(const Gtk::Widget& widget, const std::vector<std::string>& labels,
                          double windowWidth);
};

}  // namespace velmora::widgets
