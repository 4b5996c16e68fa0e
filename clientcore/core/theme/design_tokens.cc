/*
 * Works out animation lengths and bottom spacing for a widget from its settings, its window's
 * compactness and the island's footprint. The footprint is a heap-allocated double attached to the
 * holder's GObject under one key; readers climb the parents until they find one. Publishing
 * replaces that double first and then emits a broadcast shared by all holders, so a listener that
 * reads again sees the new value.
 */
#include "clientcore/core/theme/design_tokens.h"

#include <glib-object.h>
#include <gtkmm/settings.h>

#include <algorithm>
#include <cmath>

#include "clientcore/core/adaptive/window_size_class.h"
#include "engine/async/broadcast.h"

namespace velmora::theme {
namespace {

constexpr const char* kFootprintKey = "velmora-island-footprint";

engine::Broadcast<void>& footprintChanges() {
  // One broadcast for the whole process. It carries neither holder nor value, which is why
  // listeners read their own place again.
  static engine::Broadcast<void> changes;
  return changes;
}

const double* footprintOn(Gtk::Widget& holder) {
  return static_cast<const double*>(g_object_get_data(G_OBJECT(holder.gobj()), kFootprintKey));
}

}  // namespace

bool reducedMotion(const Gtk::Widget& widget) {
  auto settings = const_cast<Gtk::Widget&>(widget).get_settings();
  return settings && !settings->property_gtk_enable_animations().get_value();
}

std::chrono::milliseconds motionDuration(const Gtk::Widget& widget, std::chrono::milliseconds duration) {
  return reducedMotion(widget) ? std::chrono::milliseconds(0) : duration;
}

double adaptiveBottomPaddingFor(bool compact, bool hasFab, double bottomInset, double footprint) {
  if (!compact) return bottomInset + (hasFab ? 96 : 24);
  // With no inset and a footprint of 84 the sum is 100, so the floor of 120 applies; a floating
  // button raises that to 188.
  return std::max(120.0, bottomInset + footprint + 16) + (hasFab ? 68 : 0);
}

double fabBottomOffsetFor(double bottomInset, double footprint) {
  const double s = bottomInset + footprint;
  return s <= 0 ? tokens::kFabOffset : s + tokens::kFabOffset;
}

double adaptiveBottomPadding(const Gtk::Widget& widget, bool hasFab, double bottomInset) {
  return adaptiveBottomPaddingFor(adaptive::isCompact(widget), hasFab, bottomInset, islandFootprint(widget));
}

double fabBottomOffset(const Gtk::Widget& widget, double bottomInset) {
  return fabBottomOffsetFor(bottomInset, islandFootprint(widget));
}

std::optional<double> publishedIslandFootprint(const Gtk::Widget& widget) {
  // The climb starts at the widget itself, so a holder also sees its own value, and a nearer
  // holder hides one further up.
  for (GtkWidget* w = const_cast<GtkWidget*>(widget.gobj()); w; w = gtk_widget_get_parent(w)) {
    if (auto* published = static_cast<double*>(g_object_get_data(G_OBJECT(w), kFootprintKey)))
      return *published;
  }
  return std::nullopt;
}

double islandFootprint(const Gtk::Widget& widget) {
  return publishedIslandFootprint(widget).value_or(tokens::kIslandFootprintFallback);
}

void publishIslandFootprint(Gtk::Widget& holder, double footprint) {
  const double* previous = footprintOn(holder);
  // A NaN is not below zero, so it is stored as a value and does not withdraw the old one.
  if (footprint < 0) {
    if (!previous) return;
    g_object_set_data(G_OBJECT(holder.gobj()), kFootprintKey, nullptr);
    footprintChanges().emit();
    return;
  }
  // The comparison has to come before the store: replacing the data runs the old value's deleter,
  // and `previous` then points to freed memory.
  const bool changed = !previous || std::isnan(*previous) || std::isnan(footprint) || *previous != footprint;
  if (!changed) return;
  g_object_set_data_full(G_OBJECT(holder.gobj()), kFootprintKey, new double(footprint),
                         [](gpointer data) { delete static_cast<double*>(data); });
  footprintChanges().emit();
}

engine::Subscription listenToIslandFootprint(std::function<void()> listener) {
  return footprintChanges().listen(std::move(listener));
}

}  // namespace velmora::theme
