#pragma once

// The bottom bar's measurements and rules, apart from the bar (bottom_bar.h): BottomBarGeometry, which the
// scaffold also uses to keep its content clear of the bar; the tray's drag and settle rules; and
// NavBarFootprintScope, which carries the height the bottom navigation covers to the views below it.
//
//   const BottomBarGeometry geometry = BottomBarGeometry::of(window, labels, padding, false);
//   double clearance = geometry.height(tabCount);

#include <gtkmm/widget.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/app/chrome/glass_bottom_nav_bar.h"
#include "clientcore/core/widgets/tools_tray.h"
#include "engine/async/subscription.h"

namespace velmora::widgets {

// The window's system padding (none on this desktop, kept for windows that have one).
struct ViewPadding {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

struct BottomBarGeometry {
  double leftInset = 12;
  double rightInset = 12;
  double bottomInset = 12;
  // Each tab's width, by tab index.
  std::vector<double> widths;
  int columns = 1;
  // One row of tabs, whole pixels.
  double tabHeight = 49;
  bool nativeGlass = false;

  // The measurements for these tab labels in a window `windowWidth` wide.
  static BottomBarGeometry of(const Gtk::Widget& widget, const std::vector<std::string>& labels,
                              bool nativeGlass, double windowWidth, ViewPadding padding = {});
  // The same from the label line height ("Ag" in the label style) and the layout rule, without measuring.
  static BottomBarGeometry from(double windowWidth, ViewPadding padding,
                                const std::vector<LabelExtent>& labels, double labelLineHeight,
                                bool nativeGlass);
  // The width the island layout gets: the window minus both insets and 8.
  static double availableWidth(double windowWidth, ViewPadding padding, bool nativeGlass);
  // The label line height of the tabs at a text scale: 11 px at line height 1.2.
  static double labelLineHeight(double textScale) { return 11 * 1.2 * textScale; }

  int rows(int count) const;
  // rows × tabHeight + 12 (8 above and 4 below the rows).
  double height(int count) const;
  // min(height / 2, 38).
  double radius(int count) const;

  friend bool operator==(const BottomBarGeometry&, const BottomBarGeometry&) = default;
};

// The tray's drag and settle rules, in pixels of tray height.
namespace bottom_bar_tray {
inline constexpr double kStretchLimit = 64;
inline constexpr double kStretchFactor = 0.55;
inline constexpr double kFlingVelocity = 300;
// The rubber-band stretch for a finger travel of `extent` over a tray of height `trayHeight`.
double stretchFor(double extent, double trayHeight);
// The finger travel that gives this open fraction and stretch (a drag that starts mid-settle).
double extentFor(double open, double stretch, double trayHeight);
// Where a release settles: a fling beyond 300 px/s decides by its direction (upward positive), else the
// nearer end, half open counting as open.
double releaseTarget(double open, double upwardVelocity);
// The tray's greatest height: the open bar leaves 96 px below the top safe area.
double maxTrayHeight(double windowHeight, double topPadding, double bottomInset, double barHeight);
// The count on the handle's chip: each badge, else one per active action that counts as a filter.
int activeFilters(const TrayActionList& actions);
}  // namespace bottom_bar_tray

// The height the bottom navigation covers, published on the widget that holds the content: the theme's island
// footprint (design_tokens.h), which is also where its changes are announced.
class NavBarFootprintScope {
 public:
  // Sets the footprint for the widgets below `holder` (a negative value withdraws it); listeners hear only a
  // value that differs from the previous one (a value that is not a number always differs).
  static void provide(Gtk::Widget& holder, double footprint);
  static std::optional<double> maybeOf(const Gtk::Widget& widget);
  static engine::Subscription listen(std::function<void()> listener);
};

}  // namespace velmora::widgets
