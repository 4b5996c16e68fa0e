#pragma once

// SpringMotion: a value that settles on a target along a critically damped spring (no overshoot) on the frame
// clock of a widget, starting with a given velocity, and snaps exactly onto the target at the end. The value
// may also be set directly (a finger dragging it), which stops any run.
//
// CriticalSpring is the motion itself as a function of time, for the widget and for tests that step it.
//
// The view that animates owns its SpringMotion; destroying it stops the ticks and the callback never runs
// after that.

#include <gtkmm/widget.h>

#include <chrono>
#include <functional>

namespace velmora::widgets {

struct CriticalSpring {
  // A spring of mass 1 that settles in about `response`: stiffness (2π / response)², damping 2·√stiffness.
  static CriticalSpring withResponse(double responseSeconds);

  double stiffness = 0;
  double damping = 0;

  double omega() const;
  // Position and velocity `t` seconds after leaving `from` towards `to` with `velocity` (units per second).
  double positionAt(double from, double to, double velocity, double t) const;
  double velocityAt(double from, double to, double velocity, double t) const;
  // Whether the motion is close enough to rest on the target to snap onto it.
  static bool settled(double position, double velocity, double to);
};

class SpringMotion {
 public:
  SpringMotion(Gtk::Widget& widget, CriticalSpring spring, std::function<void(double)> onValue);
  ~SpringMotion();
  SpringMotion(const SpringMotion&) = delete;
  SpringMotion& operator=(const SpringMotion&) = delete;

  // Runs from the current value to `target`; with `jump` (animations off) sets the target at once.
  void run(double target, double velocity, bool jump);
  // Stops and sets the value.
  void set(double value);
  void stop();
  double value() const { return value_; }
  bool running() const { return tick_ != 0; }

 private:
  void apply(double value);
  static gboolean onTick(GtkWidget* widget, GdkFrameClock* clock, gpointer data);

  Gtk::Widget& widget_;
  CriticalSpring spring_;
  std::function<void(double)> onValue_;
  double value_ = 0;
  double from_ = 0;
  double target_ = 0;
  double velocity_ = 0;
  gint64 start_ = -1;
  guint tick_ = 0;
};

}  // namespace velmora::widgets
