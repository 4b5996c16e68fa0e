#pragma once

// RowDragSession: what the actions screen keeps of a row's drag past the row itself. The drag's context tells
// its end (a drop or a cancel) to `onEnded` even when the row is gone; the list that held the row is kept,
// unparented, until the drag ends (the drop asks that row for its data, and the row tells the drag's end);
// and while the pointer is near the window's top or bottom the scrolled list scrolls by itself, as long as
// `scrolls` says it shows the drop targets.

#include <gdkmm/dragcontext.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <optional>
#include <vector>

namespace velmora::actions {

class RowDragSession {
 public:
  RowDragSession(Gtk::Widget& screen, Gtk::ScrolledWindow& scroll, std::function<void()> onEnded,
                 std::function<bool()> scrolls);
  ~RowDragSession();
  RowDragSession(const RowDragSession&) = delete;
  RowDragSession& operator=(const RowDragSession&) = delete;

  // Follows the end of `drag` (none: only the row's own end tells it).
  void follow(const Glib::RefPtr<Gdk::DragContext>& drag);
  // The drag is over: its context is let go and the scroll stops; the held list goes once the handler under
  // way has returned (the end may come from the held row's own handler).
  void end();
  // Lets go of everything at once (the screen goes).
  void close();

  // Takes the scroll's list out and holds it, once per drag; false when one is held already.
  bool hold();
  GtkWidget* held() const { return held_; }

  // The pointer's height in the window sets the speed of the scroll near the window's edges.
  void pointerAt(double windowY);
  void stopScroll() { autoScroll_.disconnect(); }
  bool scrolling() const { return autoScroll_.connected(); }
  // (x, y) over `widget` as a height in its window; nothing outside a window.
  static std::optional<double> windowY(Gtk::Widget& widget, int x, int y);

 private:
  void forgetContext();
  void releaseHeld();
  bool tick();

  Gtk::Widget& screen_;
  Gtk::ScrolledWindow& scroll_;
  std::function<void()> onEnded_;
  std::function<bool()> scrolls_;
  Glib::RefPtr<Gdk::DragContext> context_;
  std::vector<gulong> handlers_;
  GtkWidget* held_ = nullptr;  // a reference of ours
  double speed_ = 0;
  sigc::connection autoScroll_;
};

}  // namespace velmora::actions
