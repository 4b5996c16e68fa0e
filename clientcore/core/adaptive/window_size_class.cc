/*
 * Finds the top-level window above a widget, reads its allocated size and maps the width to a
 * class. SizeClassWatcher keeps that answer current: each size allocation of the window queues one
 * idle check, and a move to another hierarchy attaches to the new window and checks at once. Both
 * paths end in check, which calls back when the class differs from current_.
 */
#include "clientcore/core/adaptive/window_size_class.h"

#include <glibmm/main.h>
#include <gtkmm/window.h>

namespace velmora::adaptive {

std::string_view windowSizeClassName(WindowSizeClass sizeClass) {
  switch (sizeClass) {
    case WindowSizeClass::medium:
      return "medium";
    case WindowSizeClass::expanded:
      return "expanded";
    case WindowSizeClass::wide:
      return "wide";
    case WindowSizeClass::compact:
      break;
  }
  return "compact";
}

std::optional<int> windowWidthOf(const Gtk::Widget& widget) {
  const Gtk::Widget* top = const_cast<Gtk::Widget&>(widget).get_toplevel();
  // For a widget outside any window GTK returns the topmost ancestor, possibly the widget itself,
  // so a non-null result alone does not prove that there is a window.
  if (!top || !top->get_is_toplevel() || !top->get_realized()) return std::nullopt;
  return top->get_allocated_width();
}

int windowHeightOf(const Gtk::Widget& widget) {
  const Gtk::Widget* top = const_cast<Gtk::Widget&>(widget).get_toplevel();
  if (!top || !top->get_is_toplevel() || !top->get_realized()) return 0;
  return top->get_allocated_height();
}

WindowSizeClass windowSizeClass(const Gtk::Widget& widget) {
  const std::optional<int> width = windowWidthOf(widget);
  return width ? windowSizeClassFor(*width) : WindowSizeClass::compact;
}

SizeClassWatcher::SizeClassWatcher(Gtk::Widget& widget, std::function<void(WindowSizeClass)> changed)
    : widget_(widget), changed_(std::move(changed)), current_(windowSizeClass(widget)) {
  // The check follows attach because the new window may already have another class and need not be
  // allocated again soon.
  hierarchy_ = widget_.signal_hierarchy_changed().connect([this](Gtk::Widget*) {
    attach();
    check();
  });
  attach();
}

SizeClassWatcher::~SizeClassWatcher() {
  // The idle and both signal handlers capture this, so all three must be cut before the members
  // go.
  pending_.disconnect();
  hierarchy_.disconnect();
  windowSize_.disconnect();
}

void SizeClassWatcher::attach() {
  windowSize_.disconnect();
  Gtk::Widget* top = widget_.get_toplevel();
  if (!top || !top->get_is_toplevel()) return;
  // Checked from an idle: a view that rebuilds for its new class must not do so inside the window's size
  // allocation.
  windowSize_ = top->signal_size_allocate().connect(
      [this](Gtk::Allocation&) {
        // A drag allocates many times before the loop is idle; they share one pending check.
        // Returning false ends the idle, which lets the next allocation queue another.
        if (!pending_.connected())
          pending_ = Glib::signal_idle().connect([this] {
            check();
            return false;
          });
      },
      true);
}

void SizeClassWatcher::check() {
  const WindowSizeClass now = windowSizeClass(widget_);
  if (now == current_) return;
  // Stored before the callback, so that a check set off from inside it finds the class unchanged
  // and does not call again.
  current_ = now;
  changed_(now);
}

}  // namespace velmora::adaptive
