#include "clientcore/core/widgets/motion.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

namespace velmora::widgets {

namespace {

// The y of the cubic Bézier curve from (0, 0) to (1, 1) with control points (x1, y1) and (x2, y2) where its x
// is `t` (x grows with the parameter for control x values in 0..1, so bisection finds it).
double cubicBezier(double x1, double y1, double x2, double y2, double t) {
  auto at = [](double a, double b, double s) {
    const double u = 1 - s;
    return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
  };
  double low = 0;
  double high = 1;
  double s = t;
  for (int i = 0; i < 40; ++i) {
    s = (low + high) / 2;
    if (at(x1, x2, s) < t) {
      low = s;
    } else {
      high = s;
    }
  }
  return at(y1, y2, s);
}

}  // namespace

double ease(Curve curve, double t) {
  t = std::clamp(t, 0.0, 1.0);
  switch (curve) {
    case Curve::linear:
      return t;
    case Curve::easeOut:
      return 1 - (1 - t) * (1 - t);
    case Curve::easeOutCubic:
      return 1 - std::pow(1 - t, 3);
    case Curve::decelerate:
      return 1 - std::pow(1 - t, 2.5);
    case Curve::emphasized:
      return cubicBezier(0.16, 1, 0.3, 1, t);
  }
  return t;
}

Motion::Motion(Gtk::Widget& widget, Curve curve, std::function<void(double)> onValue)
    : widget_(widget), curve_(curve), onValue_(std::move(onValue)) {}

Motion::~Motion() { stop(); }

void Motion::stop() {
  // A motion that ends with its widget's finalization has nothing to remove: GTK dropped the callback.
  if (tick_ && widget_.gobj()) gtk_widget_remove_tick_callback(GTK_WIDGET(widget_.gobj()), tick_);
  tick_ = 0;
}

void Motion::set(double value) {
  stop();
  done_ = nullptr;
  value_ = value;
  onValue_(value_);
}

void Motion::run(double target, std::chrono::milliseconds duration, std::function<void()> done) {
  stop();
  from_ = value_;
  target_ = target;
  done_ = std::move(done);
  length_ = static_cast<gint64>(std::abs(target_ - from_) * static_cast<double>(duration.count()) * 1000.0);
  if (length_ <= 0) {
    value_ = target_;
    onValue_(value_);
    if (auto finished = std::move(done_)) finished();
    return;
  }
  start_ = -1;
  tick_ = gtk_widget_add_tick_callback(GTK_WIDGET(widget_.gobj()), &Motion::onTick, this, nullptr);
}

gboolean Motion::onTick(GtkWidget*, GdkFrameClock* clock, gpointer data) {
  auto* self = static_cast<Motion*>(data);
  const gint64 now = gdk_frame_clock_get_frame_time(clock);
  if (self->start_ < 0) self->start_ = now;
  const double t =
      std::min(1.0, static_cast<double>(now - self->start_) / static_cast<double>(self->length_));
  // The curve shapes the whole run; a run that starts midway (a reversal) keeps its direction.
  self->value_ = self->from_ + (self->target_ - self->from_) * ease(self->curve_, t);
  self->onValue_(self->value_);
  if (t < 1.0) return G_SOURCE_CONTINUE;
  self->tick_ = 0;
  if (auto finished = std::move(self->done_)) finished();
  return G_SOURCE_REMOVE;
}

}  // namespace velmora::widgets
