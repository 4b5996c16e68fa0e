#pragma once

// Motion: one animation of a value from 0 to 1 (or back) on the frame clock of a widget, with the easing
// curves of the design. A zero duration (reduced motion) jumps to the end at once, without a frame.
//
// The view that animates owns its Motion; destroying it (or the widget) stops the ticks, and the callbacks
// never run after that.

#include <gtkmm/widget.h>

#include <chrono>
#include <functional>

namespace velmora::widgets {

// emphasized: cubic(0.16, 1, 0.3, 1), fast at first and settling slowly.
enum class Curve { linear, easeOut, easeOutCubic, decelerate, emphasized };

double ease(Curve curve, double t);

class Motion {
 public:
  Motion(Gtk::Widget& widget, Curve curve, std::function<void(double)> onValue);
  ~Motion();
  Motion(const Motion&) = delete;
  Motion& operator=(const Motion&) = delete;

  // Runs from the current value to `target` (0 or 1) over `duration` scaled by the distance; `done` runs at
  // the end (also when the duration is zero) unless another run starts first.
  void run(double target, std::chrono::milliseconds duration, std::function<void()> done = nullptr);
  // Jumps to `value` and stops.
  void set(double value);
  double value() const { return value_; }
  bool running() const { return tick_ != 0; }

 private:
  void stop();
  static gboolean onTick(GtkWidget* widget, GdkFrameClock* clock, gpointer data);

  Gtk::Widget& widget_;
  Curve curve_;
  std::function<void(double)> onValue_;
  std::function<void()> done_;
  double value_ = 0;
  double from_ = 0;
  double target_ = 0;
  gint64 start_ = -1;
  gint64 length_ = 0;  // microseconds
  guint tick_ = 0;
};

}  // namespace velmora::widgets
