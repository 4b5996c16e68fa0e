#pragma once

// AfterLayout: runs an action once a widget has been laid out, for work that needs its place on screen
// (scrolling to it, measuring it). A widget is mapped as soon as it is shown but keeps GTK's placeholder
// allocation (-1, -1, 1, 1) until the next layout, and an idle handler can run before that layout (the frame
// clock waits for the display's next frame). So the target is looked at on each frame's tick of the clock
// widget, which comes before that frame's layout, until it has its place; then the action runs with `placed`
// true. After `frames` ticks without a place it runs with `placed` false (a page that stays hidden gets no
// ticks at all, and no action). `target` is asked again on every tick, so a view that rebuilds its children
// meanwhile hands over the new widget; a null target ends the wait without the action.
//
// The view that waits owns its AfterLayout; run() again replaces the pending action, and destroying the
// AfterLayout (or the clock widget, from either side: its wrapper or GTK) drops it.

#include <gtkmm/widget.h>

#include <functional>

namespace velmora::widgets {

class AfterLayout {
 public:
  explicit AfterLayout(Gtk::Widget& clock) : clock_(clock) {}
  ~AfterLayout() { cancel(); }
  AfterLayout(const AfterLayout&) = delete;
  AfterLayout& operator=(const AfterLayout&) = delete;

  void run(std::function<Gtk::Widget*()> target, std::function<void(bool placed)> action, int frames = 30);
  void cancel();
  bool pending() const { return tick_ != 0; }

  // Whether `widget` is mapped and has been given its place by a layout.
  static bool laidOut(const Gtk::Widget& widget);

 private:
  Gtk::Widget& clock_;
  std::function<Gtk::Widget*()> target_;
  std::function<void(bool)> action_;
  int framesLeft_ = 0;
  guint tick_ = 0;
};

}  // namespace velmora::widgets
