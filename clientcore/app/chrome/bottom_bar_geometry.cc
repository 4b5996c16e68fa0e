/*
 * Computes the bar's insets, tab sizes and corner radius from the window width, its padding and
 * the measured labels, and holds the rules by which the tray opens, stretches and counts filters.
 * BottomBar reads rows, height and radius from a finished geometry. During a drag it uses the
 * extent and stretch functions, which undo each other.
 */
#include "clientcore/app/chrome/bottom_bar_geometry.h"

#include <algorithm>
#include <cmath>

#include "clientcore/core/theme/design_tokens.h"
#include "clientcore/core/widgets/app_capsule_tabs.h"

namespace velmora::widgets {

// --- Geometry
// -----------------------------------------------------------------------------------------------

double BottomBarGeometry::availableWidth(double windowWidth, ViewPadding padding, bool nativeGlass) {
  const double side = nativeGlass ? 21 : 12;
  // The last 8 are the 4 px margins on either side of the bar's column. A 400 px window without
  // padding and glass leaves 368.
  return std::max(0.0, windowWidth - (padding.left + side) - (padding.right + side) - 8);
}

BottomBarGeometry BottomBarGeometry::from(double windowWidth, ViewPadding padding,
                                          const std::vector<LabelExtent>& labels, double labelLineHeight,
                                          bool nativeGlass) {
  const double side = nativeGlass ? 21 : 12;
  double bottom = padding.bottom + 12;
  // With glass, a bottom padding of 34 gives 21, while 20 gives the minimum of 12.
  if (nativeGlass) bottom = padding.bottom > 0 ? std::max(padding.bottom - 13, 12.0) : 12;
  const IslandLayout layout = islandLayoutFor(labels, availableWidth(windowWidth, padding, nativeGlass) + 10);
  BottomBarGeometry geometry;
  geometry.leftInset = padding.left + side;
  geometry.rightInset = padding.right + side;
  geometry.bottomInset = bottom;
  geometry.widths = layout.widths;
  // At least 1, because rows are found by dividing by it.
  geometry.columns = std::max(1, layout.columns);
  // A whole number, so casts to int lose nothing: a line height of 20.2 gives 56.
  geometry.tabHeight = std::ceil(std::max(48.0, labelLineHeight + 35));
  geometry.nativeGlass = nativeGlass;
  return geometry;
}

BottomBarGeometry BottomBarGeometry::of(const Gtk::Widget& widget, const std::vector<std::string>& labels,
                                        bool nativeGlass, double windowWidth, ViewPadding padding) {
  return from(windowWidth, padding, GlassIslandTabs::measureLabels(widget, labels),
              labelLineHeight(textScaleOf(widget)), nativeGlass);
}

// Rounds up: 5 tabs in 3 columns take 2 rows.
int BottomBarGeometry::rows(int count) const {
  const int c = std::max(1, columns);
  return (std::max(0, count) + c - 1) / c;
}

// The 12 are the tab rows' top margin of 8 and bottom margin of 4.
double BottomBarGeometry::height(int count) const { return rows(count) * tabHeight + 12; }

double BottomBarGeometry::radius(int count) const { return std::min(height(count) / 2, 38.0); }

// --- Tray rules
// ---------------------------------------------------------------------------------------------

namespace bottom_bar_tray {

// Grows ever more slowly with the pull past the full tray and stays below kStretchLimit; a pull of
// kStretchLimit / kStretchFactor gives half the limit.
double stretchFor(double extent, double trayHeight) {
  const double x = std::max(extent - std::max(trayHeight, 1.0), 0.0);
  return (1 - 1 / (x * kStretchFactor / kStretchLimit + 1)) * kStretchLimit;
}

// Inverse of stretchFor(), so a drag can pick up a stretched bar without a jump. The stretch has
// to be below kStretchLimit, or the division fails.
double extentFor(double open, double stretch, double trayHeight) {
  const double h = std::max(trayHeight, 1.0);
  const double travel =
      stretch > 0 ? (1 / (1 - stretch / kStretchLimit) - 1) * (kStretchLimit / kStretchFactor) : 0;
  return open * h + travel;
}

// A fast fling decides by direction alone; a slower release goes to the nearer end, with exactly
// half counting as open.
double releaseTarget(double open, double upwardVelocity) {
  if (std::abs(upwardVelocity) > kFlingVelocity) return upwardVelocity > 0 ? 1 : 0;
  return open >= 0.5 ? 1 : 0;
}

double maxTrayHeight(double windowHeight, double topPadding, double bottomInset, double barHeight) {
  return std::max(0.0, windowHeight - topPadding - 96 - bottomInset - barHeight - 8);
}

// A badge counts with its number and takes precedence: a badge of 2 and an active filter without
// one make 3.
int activeFilters(const TrayActionList& actions) {
  int count = 0;
  for (const TrayAction& action : actions) {
    if (action.badge >= 1) {
      count += action.badge;
    } else if (action.countsAsFilter && action.active) {
      count += 1;
    }
  }
  return count;
}

}  // namespace bottom_bar_tray

// --- Footprint
// ----------------------------------------------------------------------------------------------

void NavBarFootprintScope::provide(Gtk::Widget& holder, double footprint) {
  theme::publishIslandFootprint(holder, footprint);
}

std::optional<double> NavBarFootprintScope::maybeOf(const Gtk::Widget& widget) {
  return theme::publishedIslandFootprint(widget);
}

// The listener gets no value and has to read it again through maybeOf().
engine::Subscription NavBarFootprintScope::listen(std::function<void()> listener) {
  return theme::listenToIslandFootprint(std::move(listener));
}

}  // namespace velmora::widgets
