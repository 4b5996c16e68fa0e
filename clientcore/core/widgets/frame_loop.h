#pragma once

// FrameLoop: a phase that runs from 0 to 1 over a period, again and again, on the frame clock of a widget,
// for animations that repeat (the loading shimmer). It runs only while it is wanted, the widget is mapped
// (a page that is hidden, or a window that is not shown, schedules no frames) and the desktop has animations
// on; each start begins at phase 0, and a stop leaves the phase where it was. It follows the widget's map
// state and the animation setting of its screen by itself.
//
// The view that animates owns its FrameLoop; destroying it (or the widget) removes the tick, and the callback
// never runs after that.

#include <gtkmm/settings.h>
#include <gtkmm/widget.h>

#include <chrono>
#include <cstdint>
#include <functional>

namespace velmora::widgets {

class FrameLoop {
 public:
  FrameLoop(Gtk::Widget& widget, std::chrono::milliseconds period, std::function<void(double phase)> onPhase);
  ~FrameLoop();
  FrameLoop(const FrameLoop&) = delete;
  FrameLoop& operator=(const FrameLoop&) = delete;

  void setWanted(bool wanted);
  bool wanted() const { return wanted_; }
  // Whether a tick is scheduled on the frame clock now.
  bool running() const { return tick_ != 0; }
  double phase() const { return phase_; }
  // How many frames have ticked since the loop was made (for tests of "no frames are scheduled").
  std::uint64_t frames() const { return frames_; }

 private:
  void update();
  void watchSettings();
  static gboolean onTick(GtkWidget* widget, GdkFrameClock* clock, gpointer data);

  Gtk::Widget& widget_;
  gint64 period_;  // microseconds
  std::function<void(double)> onPhase_;
  bool wanted_ = false;
  double phase_ = 0;
  gint64 start_ = -1;
  guint tick_ = 0;
  std::uint64_t frames_ = 0;
  Glib::RefPtr<Gtk::Settings> settings_;
  sigc::connection map_;
  sigc::connection unmap_;
  sigc::connection screen_;
  sigc::connection animations_;
};

}  // namespace velmora::widgets
