/*
 * Sizes, draws and places the capsule of glass tabs. Labels are measured with Pango at the current
 * text scale, and their extents go through one pure rule that yields cell widths and a column
 * count. The grid inside the island keeps the extents between size requests and allocations and
 * drops them when style, screen or text scale changes. The header container compares the bar's
 * needed width with its own to choose between side by side and stacked, using the same test for
 * requests and allocation. The bottom bar's helpers apply the rule to freshly measured labels,
 * without an island.
 */
#include "clientcore/app/chrome/glass_bottom_nav_bar.h"

#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/settings.h>
#include <pangomm/layout.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_capsule_tabs.h"
#include "clientcore/core/widgets/glyph.h"

namespace velmora::widgets {
namespace {

// The island's 4-px padding and 1-px border on each side.
constexpr double kIslandChrome = 10;
// Serves as the floor of the inner width, as the least width a label counts for when natural
// widths are summed, and as the grid's minimum request. Equal shares may still be narrower when
// many short labels fit them.
constexpr double kMinInner = 48;

}  // namespace

// Rounds up, so a last row that is only partly filled still counts: 3 tabs in 2 columns give (3 +
// 1) / 2 = 2 rows.
int IslandLayout::rows() const {
  const int n = static_cast<int>(widths.size());
  if (n == 0 || columns < 1) return 0;
  return (n + columns - 1) / columns;
}

// Tries equal shares first, then natural widths, then a grid. With widths 30, 90 and 40 in an
// outer 250, the inner width is 240 and the share 80, which 90 exceeds; the natural sum 48 + 90 +
// 48 = 186 fits, so each cell gets 18 more: 66, 108 and 66.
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
    // Never negative, because the branch above has taken the case where the natural sum exceeds
    // the inner width; the cells together fill that width exactly.
    const double extra = (inner - natural) / static_cast<double>(n);
    for (const LabelExtent& label : labels) layout.widths.push_back(std::max(label.width, kMinInner) + extra);
    layout.columns = static_cast<int>(n);
  }
  return layout;
}

// Widths 30 and 50 give 10 + 64 + 74 = 148. Each term is at least the max(width, 48) that the
// layout rule sums, so at this width the rule cannot reach its grid branch. An empty list gives
// just the 10 px of chrome.
double islandNeededWidthFor(const std::vector<LabelExtent>& labels) {
  double width = kIslandChrome;
  for (const LabelExtent& label : labels) width += std::max(64.0, label.width + 24);
  return width;
}

LabelExtent measureLine(const Gtk::Widget& widget, const std::string& text, double sizePx, int weight,
                        double lineHeight) {
  // The cast is needed because creating a Pango layout is a non-const call on the widget, while
  // the size requests that lead here are const.
  Glib::RefPtr<Pango::Layout> layout = const_cast<Gtk::Widget&>(widget).create_pango_layout(text);
  Pango::FontDescription font{std::string(theme::kFontFamilies)};
  // An absolute size is in device units times PANGO_SCALE, so Pango does not apply the screen's
  // resolution to it again; the caller has already put the text scale into sizePx.
  font.set_absolute_size(sizePx * PANGO_SCALE);
  font.set_weight(static_cast<Pango::Weight>(weight));
  layout->set_font_description(font);
  // A width of -1 turns wrapping off, and single-paragraph mode keeps a line break in the text
  // from starting a second line, so the extent is that of one line.
  layout->set_width(-1);
  layout->set_single_paragraph_mode(true);
  int width = 0;
  int height = 0;
  layout->get_pixel_size(width, height);
  // A line height given as a multiple of the size sets the line box, as the text styles define it.
  const double h = lineHeight > 0 ? sizePx * lineHeight : height;
  return LabelExtent{static_cast<double>(width), h};
}

// Returns one extent per label in the same order, which the layout rule needs to match widths to
// tabs. At a text scale of 1.5 the labels are measured at 18 px. Nothing is cached here; the grid
// keeps its own result.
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

// A label 15 px high gives 59; the floor of 50 applies only to labels lower than 6 px.
double GlassIslandTabs::rowHeight(double labelHeight) { return std::max(50.0, labelHeight + 44); }

// The cells of the island, placed by the layout rule for the width the grid is given. The labels are laid out
// once and the extents kept for every size request and allocation; a change of style (theme, CSS, fonts), of
// screen or of the text scale lays them out again.
class GlassIslandTabs::Grid : public Gtk::Container {
 public:
  explicit Grid(std::vector<std::string> labels) : labels_(std::move(labels)) {
    set_has_window(false);
    watchTextScale();
  }
  // The handler captures this grid and the settings object can outlive it, so the connection has
  // to be cut here.
  ~Grid() override { textScale_.disconnect(); }

  // Cells must be appended in the order of the labels given to the constructor: allocation pairs
  // cell i with width i by position alone.
  void append(Gtk::Widget& cell) {
    cells_.push_back(&cell);
    cell.set_parent(*this);
  }
  const IslandLayout& layout() const { return layout_; }
  int measurements() const { return measurements_; }

  // Measures on first use and again once the cache was reset. Comparing the scale as well catches
  // a change that is read here before the settings handler has cleared the cache. The cached
  // members are mutable because the const size requests fill them.
  const std::vector<LabelExtent>& extents() const {
    const double scale = textScaleOf(*this);
    if (!extents_ || scale != measuredScale_) {
      extents_ = GlassIslandTabs::measureLabels(*this, labels_);
      measuredScale_ = scale;
      ++measurements_;
    }
    return *extents_;
  }
  IslandLayout layoutFor(double maxWidth) const { return islandLayoutFor(extents(), maxWidth); }
  double neededWidth() const { return islandNeededWidthFor(extents()); }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    minimum = static_cast<int>(kMinInner);
    // The chrome is taken off because the island's own padding adds it again around the grid.
    natural = static_cast<int>(std::ceil(neededWidth() - kIslandChrome));
  }
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    // The rule expects an outer width and subtracts the chrome itself, so it is added back: a grid
    // 240 wide passes 250 and is laid out for 240. Allocation does the same, which keeps the
    // requested height in line with the rows actually placed.
    const IslandLayout layout = layoutFor(width + kIslandChrome);
    minimum = natural =
        static_cast<int>(std::ceil(layout.rows() * GlassIslandTabs::rowHeight(layout.labelHeight)));
  }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    int width = 0;
    int ignored = 0;
    get_preferred_width_vfunc(ignored, width);
    get_preferred_height_for_width_vfunc(width, minimum, natural);
  }
  void get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const override {
    get_preferred_width_vfunc(minimum, natural);
  }
  // A new font or theme can change every extent, so the cache is dropped before the base class
  // reacts to the style change.
  void on_style_updated() override {
    extents_.reset();
    Gtk::Container::on_style_updated();
  }
  void on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) override {
    extents_.reset();
    // Settings belong to a screen, so the handler has to move to the settings of the new one.
    watchTextScale();
    Gtk::Container::on_screen_changed(previous);
  }
  void on_size_allocate(Gtk::Allocation& allocation) override {
    set_allocation(allocation);
    layout_ = layoutFor(allocation.get_width() + kIslandChrome);
    // Keeps the modulo and the division below from dividing by zero.
    const int columns = std::max(1, layout_.columns);
    const double rowHeight = GlassIslandTabs::rowHeight(layout_.labelHeight);
    const bool rtl = get_direction() == Gtk::TEXT_DIR_RTL;
    double x = 0;
    for (std::size_t i = 0; i < cells_.size() && i < layout_.widths.size(); ++i) {
      if (i % static_cast<std::size_t>(columns) == 0) x = 0;
      const double w = layout_.widths[i];
      // Right-to-left mirrors each row: with two cells of 100 in a width of 200, the first starts
      // at 100 and the second at 0.
      const double left = rtl ? allocation.get_width() - x - w : x;
      // Starts are rounded and widths floored, so a cell does not run into its neighbour: three
      // cells of 66.67 start at 0, 67 and 133, each 66 wide. The row number comes from integer
      // division, before the multiplication by the row height.
      Gtk::Allocation cell(allocation.get_x() + static_cast<int>(std::lround(left)),
                           allocation.get_y() + static_cast<int>(std::lround(
                                                    (i / static_cast<std::size_t>(columns)) * rowHeight)),
                           static_cast<int>(std::floor(w)), static_cast<int>(rowHeight));
      cells_[i]->size_allocate(cell);
      x += w;
    }
  }
  void forall_vfunc(gboolean, GtkCallback callback, gpointer data) override {
    // Iterates over a copy because the callback may destroy a cell, which comes back through
    // on_remove and erases it from cells_.
    const std::vector<Gtk::Widget*> cells = cells_;
    for (Gtk::Widget* cell : cells) callback(cell->gobj(), data);
  }
  // The cell leaves the list before it is unparented, so the grid no longer visits a widget it has
  // let go. A widget that is not a cell is ignored.
  void on_remove(Gtk::Widget* child) override {
    auto it = std::find(cells_.begin(), cells_.end(), child);
    if (it == cells_.end()) return;
    cells_.erase(it);
    child->unparent();
  }
  // G_TYPE_NONE tells GTK that the container takes no further children through the generic add;
  // cells come in through append.
  GType child_type_vfunc() const override { return G_TYPE_NONE; }

 private:
  // A new text scale changes the labels' extents but not the grid's style: the grid asks for a new layout.
  void watchTextScale() {
    // Disconnecting first keeps one live handler at most, since this runs at construction and
    // again on each change of screen.
    textScale_.disconnect();
    Glib::RefPtr<Gtk::Settings> settings = get_settings();
    if (!settings) return;
    textScale_ = settings->property_gtk_xft_dpi().signal_changed().connect([this] {
      extents_.reset();
      queue_resize();
    });
  }

  std::vector<std::string> labels_;
  std::vector<Gtk::Widget*> cells_;
  IslandLayout layout_;
  sigc::connection textScale_;
  mutable std::optional<std::vector<LabelExtent>> extents_;
  mutable double measuredScale_ = 0;
  mutable int measurements_ = 0;
};

GlassIslandTabs::GlassIslandTabs(std::vector<GlassTabItem> tabs, int selectedIndex,
                                 std::function<void(int index)> onSelected)
    // 4 px of padding inside the 1-px border on each side.
    : AppGlassContainer(GlassStyle{.padding = Insets::all(5), .radius = 9999, .blur = true}),
      tabs_(std::move(tabs)),
      onSelected_(std::move(onSelected)),
      selected_(selectedIndex) {
  std::vector<std::string> labels;
  for (const GlassTabItem& tab : tabs_) labels.push_back(tab.label);
  grid_ = Gtk::make_managed<Grid>(labels);
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    auto* cell = Gtk::make_managed<TapTarget>();
    cell->setRole(TapTarget::Role::button);
    theme::setCssClass(*cell, theme::css::kIslandTab);
    setAccessibleName(*cell, tabs_[i].label);
    if (!tabs_[i].id.empty()) setAutomationId(*cell, tabs_[i].id);
    cell->set_tooltip_text(tabs_[i].label);
    // The tap only reports the index and leaves the selection alone; the highlight moves when the
    // owner calls setSelectedIndex.
    cell->setOnTap([this, i] {
      if (onSelected_) onSelected_(static_cast<int>(i));
    });
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    column->set_valign(Gtk::ALIGN_CENTER);
    // The margins of 8, the 24 px icon and the spacing of 4 are the 44 that rowHeight adds to the
    // label height; a change here has to be made there too.
    column->set_margin_top(8);
    column->set_margin_bottom(8);
    column->pack_start(*makeGlyph(tabs_[i].icon, 24), Gtk::PACK_SHRINK);
    // A label longer than its cell is clipped and scrolls inside it; the tooltip shows it whole.
    auto* clip = Gtk::make_managed<Gtk::ScrolledWindow>();
    // The external policy shows no scrollbar yet lets the label be wider than the viewport.
    // Without it a long label would force its cell's minimum width beyond the width the rule
    // assigned.
    clip->set_policy(Gtk::POLICY_EXTERNAL, Gtk::POLICY_NEVER);
    clip->set_shadow_type(Gtk::SHADOW_NONE);
    clip->set_propagate_natural_width(false);
    auto* label = Gtk::make_managed<Gtk::Label>(tabs_[i].label);
    label->set_single_line_mode(true);
    label->set_justify(Gtk::JUSTIFY_CENTER);
    label->set_hexpand(true);
    clip->add(*label);
    column->pack_start(*clip, Gtk::PACK_SHRINK);
    cell->add(*column);
    grid_->append(*cell);
    cells_.push_back(cell);
  }
  add(*grid_);
  setBlur(!prefersHighContrast(*this));
  signal_style_updated().connect([this] { setBlur(!prefersHighContrast(*this)); });
  // Needed although selected_ is already set: this puts the selected state and CSS class on the
  // cells, which did not exist before the loop.
  setSelectedIndex(selectedIndex);
  show_all();
}

// Does not call onSelected_, so an owner can call it from that callback without a loop. An index
// matching no cell, such as -1, leaves every tab unselected.
void GlassIslandTabs::setSelectedIndex(int index) {
  selected_ = index;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    const bool selected = static_cast<int>(i) == index;
    cells_[i]->setSelectedState(selected);
    theme::setCssClass(*cells_[i], "selected", selected);
  }
}

// Before the first allocation this is the default layout, with no widths and one column.
const IslandLayout& GlassIslandTabs::layout() const { return grid_->layout(); }

double GlassIslandTabs::neededWidth() const { return grid_->neededWidth(); }

int GlassIslandTabs::labelMeasurements() const { return grid_->measurements(); }

GlassTabBar::GlassTabBar(std::vector<GlassTabItem> tabs, int selectedIndex,
                         std::function<void(int index)> onSelected, Insets islandPadding)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), padding_(islandPadding) {
  island_ = Gtk::make_managed<GlassIslandTabs>(std::move(tabs), selectedIndex, std::move(onSelected));
  applyInsets(*island_, islandPadding);
  pack_start(*island_, Gtk::PACK_SHRINK);
  show_all();
}

// Start and end paddings of 16 around an island needing 148 give 180. padding_ is kept for this
// sum, since the island's own figure does not include it.
double GlassTabBar::neededWidth() const { return padding_.start + padding_.end + island_->neededWidth(); }

GlassTabHeader::GlassTabHeader(Gtk::Widget& leading, double leadingMinWidth, GlassTabBar& tabBar)
    : leading_(&leading), tabBar_(&tabBar), leadingMinWidth_(leadingMinWidth) {
  set_has_window(false);
  leading.set_parent(*this);
  tabBar.set_parent(*this);
}

// on_remove clears the pointer of a child that has already left, so only children still held are
// unparented here.
GlassTabHeader::~GlassTabHeader() {
  if (leading_) leading_->unparent();
  if (tabBar_) tabBar_->unparent();
}

// With a leading minimum of 300 and a bar needing 180, the two fit from a width of 480. Without a
// bar the answer is false.
bool GlassTabHeader::fits(double width) const {
  return tabBar_ && leadingMinWidth_ + tabBar_->neededWidth() <= width;
}

Gtk::SizeRequestMode GlassTabHeader::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

void GlassTabHeader::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  if (!leading_ || !tabBar_) return;
  int leadMin = 0, leadNat = 0, barMin = 0, barNat = 0;
  leading_->get_preferred_width(leadMin, leadNat);
  tabBar_->get_preferred_width(barMin, barNat);
  // The minimum is that of the stacked form, where each child has the full width; the natural
  // width is enough for the side-by-side form.
  minimum = std::max(leadMin, barMin);
  natural = std::max(static_cast<int>(std::ceil(leadingMinWidth_ + tabBar_->neededWidth())), leadNat);
}

void GlassTabHeader::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  minimum = natural = 0;
  if (!leading_ || !tabBar_) return;
  int leadMin = 0, leadNat = 0, barMin = 0, barNat = 0;
  if (fits(width)) {
    const int bar = static_cast<int>(std::ceil(tabBar_->neededWidth()));
    // The bar gets its needed width rounded up and the leading content the rest, at least 1 so
    // that the height query has a usable width. The split must match the one in on_size_allocate,
    // or children would be measured at other widths than they receive.
    leading_->get_preferred_height_for_width(std::max(1, width - bar), leadMin, leadNat);
    tabBar_->get_preferred_height_for_width(bar, barMin, barNat);
    minimum = std::max(leadMin, barMin);
    natural = std::max(leadNat, barNat);
    return;
  }
  leading_->get_preferred_height_for_width(width, leadMin, leadNat);
  tabBar_->get_preferred_height_for_width(width, barMin, barNat);
  minimum = leadMin + barMin;
  natural = leadNat + barNat;
}

void GlassTabHeader::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int ignored = 0;
  int width = 0;
  get_preferred_width_vfunc(ignored, width);
  get_preferred_height_for_width_vfunc(width, minimum, natural);
}

void GlassTabHeader::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void GlassTabHeader::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  if (!leading_ || !tabBar_) return;
  const int width = allocation.get_width();
  // Decided afresh on each allocation, so a resize or a new text scale can switch the form;
  // sideBySide() reports the last outcome.
  sideBySide_ = fits(width);
  const bool rtl = get_direction() == Gtk::TEXT_DIR_RTL;
  int ignored = 0;
  if (sideBySide_) {
    const int bar = static_cast<int>(std::ceil(tabBar_->neededWidth()));
    const int lead = width - bar;
    Gtk::Allocation leading(allocation.get_x() + (rtl ? bar : 0), allocation.get_y(), lead,
                            allocation.get_height());
    Gtk::Allocation tabs(allocation.get_x() + (rtl ? 0 : lead), allocation.get_y(), bar,
                         allocation.get_height());
    leading_->size_allocate(leading);
    tabBar_->size_allocate(tabs);
    return;
  }
  int leadHeight = 0;
  leading_->get_preferred_height_for_width(width, ignored, leadHeight);
  // In a height of 100, leading content with a natural height of 60 leaves 40 for the bar. If the
  // leading content wants more than there is, it is cut to the allocation and the bar gets zero,
  // not a negative height.
  leadHeight = std::min(leadHeight, allocation.get_height());
  Gtk::Allocation leading(allocation.get_x(), allocation.get_y(), width, leadHeight);
  Gtk::Allocation tabs(allocation.get_x(), allocation.get_y() + leadHeight, width,
                       std::max(0, allocation.get_height() - leadHeight));
  leading_->size_allocate(leading);
  tabBar_->size_allocate(tabs);
}

void GlassTabHeader::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  // Both pointers are copied first because the callback may remove a child, which clears the
  // matching member.
  Gtk::Widget* leading = leading_;
  Gtk::Widget* tabBar = tabBar_;
  if (leading) callback(leading->gobj(), data);
  if (tabBar) callback(tabBar->gobj(), data);
}

void GlassTabHeader::on_remove(Gtk::Widget* child) {
  if (child == leading_) leading_ = nullptr;
  if (child == tabBar_) tabBar_ = nullptr;
  child->unparent();
}

// Labels 15 px high in one row give 59 + 10 = 69, and a footprint of 93. Each call measures the
// labels again, and the height grows by a whole row when the window is too narrow for one. An
// empty list has no rows and gives 10.
double GlassBottomNavBar::contentHeight(const Gtk::Widget& widget, const std::vector<std::string>& labels,
                                        double windowWidth) {
  const IslandLayout layout = GlassIslandTabs::layoutFor(widget, labels, windowWidth - 24);
  return layout.rows() * GlassIslandTabs::rowHeight(layout.labelHeight) + 10;
}

double GlassBottomNavBar::footprint(const Gtk::Widget& widget, const std::vector<std::string>& labels,
                                    double windowWidth) {
  return contentHeight(widget, labels, windowWidth) + 24;
}

}  // namespace velmora::widgets
