#pragma once

// ColumnWindow: a 420 by 800 window with a scrolling column, as the detail and editor pages have, for the
// benchmarks that build a page into it and draw it. paint() runs the main loop until the window's next frame
// is drawn, so that a figure spans the build and the first frame that shows it. It needs a display.
//
//   bench::ColumnWindow frame;
//   frame.place(*page);     // the page's widgets in the column
//   frame.paint();          // until the next drawn frame
//   frame.clear();          // the page goes, with the viewport the column wrapped it in

#include <gtk/gtk.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <functional>

#include "bench/support/main_loop_meter.h"
#include "bench/support/next_frame.h"

namespace velmora::bench {

class ColumnWindow {
 public:
  ColumnWindow() {
    window.set_default_size(420, 800);
    scroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    window.add(scroller);
    window.show_all();
    paint();
  }

  void place(Gtk::Widget& content) {
    scroller.add(content);
    content.show_all();
  }
  void clear() {
    if (Gtk::Widget* child = scroller.get_child()) gtk_widget_destroy(child->gobj());
  }
  // Runs the main loop until the window's next frame is drawn; returns how long the loop was busy.
  MainLoopMeter::Clock::duration paint() { return nextFrame(window, meter); }
  void runUntil(const std::function<bool()>& done) { meter.runUntil(done); }

  Gtk::Window window;
  Gtk::ScrolledWindow scroller;
  MainLoopMeter meter;
};

}  // namespace velmora::bench
