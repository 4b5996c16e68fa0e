#pragma once

// The layout scopes between the window and every screen.
//
// Top padding: the room at the top of a view that its scrolling content starts below, published on a widget
// for everything inside it (topPaddingOf reads the nearest; 0 without one). GlassHeaderPage adds its header's
// height to it for its body.
//
// StatusBand: a band at the top of the window that the app's own chrome keeps clear of (its height, and a
// clearance at the trailing end of top bars for system status items). The root band is published by
// ChromeTopMargin; on this desktop it is always empty (height 0, end clearance 0). KeepStatusBand moves
// content below the band (by what the band exceeds the root's top padding of 16) and marks the band as taken
// care of below it (BelowStatusBand republishes it with no end clearance).
//
// ChromeTopMargin and AppRouteCanvas are the two outermost views of every route: the first normalises the top
// padding and publishes the root band, the second paints the route's background.

#include <gtkmm/box.h>

#include <optional>

namespace velmora::widgets {

// The top paddings of a view: `top` for its content, `topView` the system's own top inset.
struct TopPadding {
  double top = 0;
  double topView = 0;
  friend bool operator==(const TopPadding&, const TopPadding&) = default;
};

// The nearest published top padding above (or on) `widget`; zeros without one.
TopPadding topPaddingOf(const Gtk::Widget& widget);
// Publishes `padding` for the widgets inside `holder`.
void publishTopPadding(Gtk::Widget& holder, TopPadding padding);

struct StatusBand {
  double height = 0;
  double endClearance = 0;

  // The nearest band published above (or on) `widget`; none without a band scope.
  static std::optional<StatusBand> maybeOf(const Gtk::Widget& widget);
  // The trailing room header rows add to their end inset: 0 without a band.
  static double endClearanceOf(const Gtk::Widget& widget);
  static void publish(Gtk::Widget& holder, StatusBand band);

  // Whether dependents of a band hear of a change to `next` (a value that is not a number always differs).
  bool differsFrom(const StatusBand& next) const;

  friend bool operator==(const StatusBand&, const StatusBand&) = default;
};

// What ChromeTopMargin makes of the window's paddings.
struct ChromeTopMarginInput {
  TopPadding padding;
  bool verticalNavigationEdge = false;
  bool platformHasStatusBand = false;  // never on this desktop
  double windowWidth = 0;
  double windowHeight = 0;
  bool verticalFoldReported = false;
};
struct ChromeTopMarginResult {
  TopPadding padding;
  StatusBand band;
  bool addMiddleFold = false;
  friend bool operator==(const ChromeTopMarginResult&, const ChromeTopMarginResult&) = default;
};
ChromeTopMarginResult chromeTopMarginFor(const ChromeTopMarginInput& input);

// The extra top padding KeepStatusBand gives content under a band of `height`.
double keepStatusBandExtra(std::optional<StatusBand> band);

// A single-child holder: the base of the scopes below.
class ScopeBox : public Gtk::Box {
 public:
  explicit ScopeBox(Gtk::Widget& child);
};

class ChromeTopMargin : public ScopeBox {
 public:
  explicit ChromeTopMargin(Gtk::Widget& child);

  // Whether the screen keeps a vertical navigation edge (the duo rail); none on this desktop until a rail
  // says so.
  void setVerticalNavigationEdge(bool edge);
  const ChromeTopMarginResult& result() const { return result_; }

 private:
  void apply();
  bool edge_ = false;
  ChromeTopMarginResult result_;
};

class KeepStatusBand : public ScopeBox {
 public:
  explicit KeepStatusBand(Gtk::Widget& child);

 protected:
  void on_hierarchy_changed(Gtk::Widget* previous) override;

 private:
  void apply();
  Gtk::Widget* below_ = nullptr;
};

class BelowStatusBand : public ScopeBox {
 public:
  explicit BelowStatusBand(Gtk::Widget& child);

 protected:
  void on_hierarchy_changed(Gtk::Widget* previous) override;

 private:
  void apply();
};

}  // namespace velmora::widgets
