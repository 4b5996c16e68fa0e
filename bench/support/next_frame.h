#pragma once

// nextFrame: runs the main loop until `window`'s next frame has been painted and returns how long the loop
// was busy meanwhile, so that a figure spans the work and the first frame that shows it. It needs a display.
//
//   bench::MainLoopMeter meter;
//   const auto busy = bench::nextFrame(window, meter);

#include <gtk/gtk.h>
#include <gtkmm/window.h>

#include "bench/support/main_loop_meter.h"

namespace velmora::bench {

inline MainLoopMeter::Clock::duration nextFrame(Gtk::Window& window, MainLoopMeter& meter) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
  bool painted = false;
  const gulong handler =
      g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](bool* done) { *done = true; }), &painted);
  gtk_widget_queue_draw(GTK_WIDGET(window.gobj()));
  const MainLoopMeter::Clock::duration busy = meter.runUntil([&] { return painted; });
  g_signal_handler_disconnect(clock, handler);
  return busy;
}

}  // namespace velmora::bench
