/*
 * Hangs top paddings and status bands on widgets as GObject data and finds them again by walking
 * up the parents to the nearest one. ChromeTopMargin works out the root values with
 * chromeTopMarginFor and publishes both. Further in, KeepStatusBand raises the padding by what
 * keepStatusBandExtra returns, and the BelowStatusBand it puts around its child publishes the band
 * again. These two depend on their ancestors, so they compute again when their widget hierarchy
 * changes; publishing by itself notifies nobody.
 */
#include "clientcore/core/widgets/chrome_top_margin.h"

#include <algorithm>
#include <cmath>

#include "clientcore/core/adaptive/window_size_class.h"

namespace velmora::widgets {
namespace {

constexpr const char* kTopPaddingKey = "velmora-top-padding";
constexpr const char* kStatusBandKey = "velmora-status-band";
constexpr double kRootTopPadding = 16;
constexpr double kStatusEndClearance = 184;
constexpr double kFoldMinWidth = 840;

// The stored pointer carries no type, so T must be the one published under this key. The result
// belongs to the widget it was found on and dies when that widget publishes the key again, so
// callers copy what they need.
template <typename T>
const T* nearest(const Gtk::Widget& widget, const char* key, bool skipSelf = false) {
  GtkWidget* w = const_cast<GtkWidget*>(widget.gobj());
  if (skipSelf && w) w = gtk_widget_get_parent(w);
  for (; w; w = gtk_widget_get_parent(w)) {
    if (auto* published = static_cast<const T*>(g_object_get_data(G_OBJECT(w), key))) return published;
  }
  return nullptr;
}

template <typename T>
void publish(Gtk::Widget& holder, const char* key, T value) {
  // The holder owns this copy: GObject runs the deleter when the key is set again or the widget is
  // finalised.
  g_object_set_data_full(G_OBJECT(holder.gobj()), key, new T(value),
                         [](gpointer data) { delete static_cast<T*>(data); });
}

bool sameNumber(double a, double b) { return !std::isnan(a) && !std::isnan(b) && a == b; }

}  // namespace

TopPadding topPaddingOf(const Gtk::Widget& widget) {
  const TopPadding* found = nearest<TopPadding>(widget, kTopPaddingKey);
  return found ? *found : TopPadding{};
}

void publishTopPadding(Gtk::Widget& holder, TopPadding padding) { publish(holder, kTopPaddingKey, padding); }

std::optional<StatusBand> StatusBand::maybeOf(const Gtk::Widget& widget) {
  const StatusBand* found = nearest<StatusBand>(widget, kStatusBandKey);
  if (!found) return std::nullopt;
  return *found;
}

double StatusBand::endClearanceOf(const Gtk::Widget& widget) {
  const std::optional<StatusBand> band = maybeOf(widget);
  return band ? band->endClearance : 0;
}

void StatusBand::publish(Gtk::Widget& holder, StatusBand band) {
  // The qualified name reaches the template above; a bare publish would find this member function
  // first.
  widgets::publish(holder, kStatusBandKey, band);
}

bool StatusBand::differsFrom(const StatusBand& next) const {
  return !sameNumber(height, next.height) || !sameNumber(endClearance, next.endClearance);
}

// Without a navigation edge, a platform band takes over the system inset: a topView of 40 gives a
// band 40 high with an end clearance of 184, and paddings of 16 and 16. With neither edge nor band
// the paddings pass through unchanged.
ChromeTopMarginResult chromeTopMarginFor(const ChromeTopMarginInput& input) {
  ChromeTopMarginResult result{.padding = input.padding};
  double bandHeight = 0;
  if (!input.verticalNavigationEdge) {
    if (input.platformHasStatusBand) {
      bandHeight = input.padding.topView;
      result.padding = TopPadding{kRootTopPadding, kRootTopPadding};
    }
  } else {
    // Acts only on a top below 16: a top of 0 with a topView of 24 becomes 16 and 24, while a top
    // of 20 leaves both values alone.
    if (input.padding.top < kRootTopPadding) {
      result.padding.top = kRootTopPadding;
      result.padding.topView = std::max(input.padding.topView, kRootTopPadding);
    }
    result.addMiddleFold = input.windowWidth >= kFoldMinWidth && input.windowWidth > input.windowHeight &&
                           !input.verticalFoldReported;
  }
  result.band = StatusBand{.height = bandHeight, .endClearance = bandHeight > 0 ? kStatusEndClearance : 0};
  return result;
}

// A band of 40 gives 24, since the root padding already covers 16; a band of 10, or none, gives 0.
double keepStatusBandExtra(std::optional<StatusBand> band) {
  return std::max(0.0, (band ? band->height : 0) - kRootTopPadding);
}

ScopeBox::ScopeBox(Gtk::Widget& child) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  pack_start(child, Gtk::PACK_EXPAND_WIDGET);
  child.show();
}

ChromeTopMargin::ChromeTopMargin(Gtk::Widget& child) : ScopeBox(child) {
  set_can_focus(false);
  apply();
}

void ChromeTopMargin::setVerticalNavigationEdge(bool edge) {
  if (edge_ == edge) return;
  edge_ = edge;
  apply();
}

void ChromeTopMargin::apply() {
  // The window of this desktop reports no top inset of its own and no status band.
  const int width = adaptive::windowWidthOf(*this).value_or(0);
  // With these inputs both paddings are 0 without a navigation edge and 16 with one, and a missing
  // width counts as 0, which rules the fold out.
  ChromeTopMarginInput input{.padding = TopPadding{},
                             .verticalNavigationEdge = edge_,
                             .platformHasStatusBand = false,
                             .windowWidth = static_cast<double>(width),
                             .windowHeight = static_cast<double>(adaptive::windowHeightOf(*this)),
                             .verticalFoldReported = false};
  result_ = chromeTopMarginFor(input);
  publishTopPadding(*this, result_.padding);
  StatusBand::publish(*this, result_.band);
}

KeepStatusBand::KeepStatusBand(Gtk::Widget& child) : ScopeBox(child) {
  // The child sits in BelowStatusBand under the raised padding.
  remove(child);
  // ScopeBox has already packed the child, and a GTK widget has one parent at a time, so it had to
  // be taken out before BelowStatusBand packs it.
  auto* below = Gtk::make_managed<BelowStatusBand>(child);
  below_ = below;
  pack_start(*below, Gtk::PACK_EXPAND_WIDGET);
  below->show();
  apply();
}

void KeepStatusBand::on_hierarchy_changed(Gtk::Widget* previous) {
  ScopeBox::on_hierarchy_changed(previous);
  apply();
}

void KeepStatusBand::apply() {
  const StatusBand* above = nearest<StatusBand>(*this, kStatusBandKey, true);
  // Skips this widget's own entry: reading back its own padding would add the extra again on each
  // run, from 16 to 40 to 64 under a band of 40.
  const TopPadding* outer = nearest<TopPadding>(*this, kTopPaddingKey, true);
  TopPadding padding = outer ? *outer : TopPadding{};
  const double extra = keepStatusBandExtra(above ? std::optional<StatusBand>(*above) : std::nullopt);
  if (extra > 0) {
    padding.top += extra;
    padding.topView += extra;
  }
  publishTopPadding(*this, padding);
}

BelowStatusBand::BelowStatusBand(Gtk::Widget& child) : ScopeBox(child) { apply(); }

void BelowStatusBand::on_hierarchy_changed(Gtk::Widget* previous) {
  ScopeBox::on_hierarchy_changed(previous);
  apply();
}

void BelowStatusBand::apply() {
  const StatusBand* above = nearest<StatusBand>(*this, kStatusBandKey, true);
  // With no band above, this still publishes one of height 0, so maybeOf finds a band inside and
  // not nullopt.
  StatusBand::publish(*this, StatusBand{.height = above ? above->height : 0, .endClearance = 0});
}

}  // namespace velmora::widgets
