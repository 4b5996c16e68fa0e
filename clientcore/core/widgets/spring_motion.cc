/*
 * Moves a value to a target along a critically damped spring, one step per frame of the widget's
 * clock. Each tick evaluates the closed formula at the elapsed time instead of adding up steps, so
 * dropped frames do not alter the path. set and run both stop the current motion first, so at most
 * one tick callback is installed.
 */
#include "clientcore/core/widgets/spring_motion.h"

#include <cmath>
#include <numbers>

namespace velmora::widgets {

// A response of 0.5 s gives ω ≈ 12.57, stiffness ≈ 157.9 and damping ≈ 25.1. The response is a
// divisor and must be above 0.
CriticalSpring CriticalSpring::withResponse(double responseSeconds) {
  const double omega = 2 * std::numbers::pi / responseSeconds;
  const double stiffness = omega * omega;
  return CriticalSpring{stiffness, 2 * std::sqrt(stiffness)};
}

double CriticalSpring::omega() const { return std::sqrt(stiffness); }

// x(t) = to + (c1 + c2·t)·e^(−ωt), with c1 = from − to and c2 = v0 + ω·c1.
double CriticalSpring::positionAt(double from, double to, double velocity, double t) const {
  const double w = omega();
  const double c1 = from - to;
  const double c2 = velocity + w * c1;
  return to + (c1 + c2 * t) * std::exp(-w * t);
}

// The derivative of positionAt; at t = 0 it reduces to the starting velocity.
double CriticalSpring::velocityAt(double from, double to, double velocity, double t) const {
  const double w = omega();
  const double c1 = from - to;
  const double c2 = velocity + w * c1;
  return (c2 - w * (c1 + c2 * t)) * std::exp(-w * t);
}

// Both limits must hold, so a value crossing the target at speed does not count as settled.
bool CriticalSpring::settled(double position, double velocity, double to) {
  return std::abs(position - to) < 1e-3 && std::abs(velocity) < 1e-2;
}

SpringMotion::SpringMotion(Gtk::Widget& widget, CriticalSpring spring, std::function<void(double)> onValue)
    : widget_(widget), spring_(spring), onValue_(std::move(onValue)) {}

// The tick callback holds a plain pointer to this object, so it must go first.
SpringMotion::~SpringMotion() { stop(); }

void SpringMotion::stop() {
  if (tick_ != 0) {
    gtk_widget_remove_tick_callback(widget_.gobj(), tick_);
    tick_ = 0;
  }
}

void SpringMotion::apply(double value) {
  if (value == value_) return;
  value_ = value;
  if (onValue_) onValue_(value_);
}

void SpringMotion::set(double value) {
  stop();
  apply(value);
}

void SpringMotion::run(double target, double velocity, bool jump) {
  stop();
  if (jump || (CriticalSpring::settled(value_, velocity, target))) {
    apply(target);
    return;
  }
  from_ = value_;
  target_ = target;
  velocity_ = velocity;
  // Marks the start time as unset; the first tick fills it in, so the motion begins at t = 0
  // however late that frame comes.
  start_ = -1;
  tick_ = gtk_widget_add_tick_callback(widget_.gobj(), &SpringMotion::onTick, this, nullptr);
}

gboolean SpringMotion::onTick(GtkWidget*, GdkFrameClock* clock, gpointer data) {
  auto* self = static_cast<SpringMotion*>(data);
  const gint64 now = gdk_frame_clock_get_frame_time(clock);
  if (self->start_ < 0) self->start_ = now;
  const double t = static_cast<double>(now - self->start_) / 1e6;
  const double x = self->spring_.positionAt(self->from_, self->target_, self->velocity_, t);
  const double v = self->spring_.velocityAt(self->from_, self->target_, self->velocity_, t);
  if (CriticalSpring::settled(x, v, self->target_) || t > 5) {
    // Cleared before apply, because onValue_ may call run again, and the new callback's id must
    // not be lost.
    self->tick_ = 0;
    self->apply(self->target_);
    return G_SOURCE_REMOVE;
  }
  self->apply(x);
  return G_SOURCE_CONTINUE;
}

}  // namespace velmora::widgets
