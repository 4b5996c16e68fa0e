/*
 * Reads the widgets' current parents and allocations, so positions are meaningful only after the
 * window has been laid out.
 */
#include "tests/support/column_edges.h"

namespace velmora::testing {

Gtk::Box* columnOf(Gtk::Widget& widget) {
  for (Gtk::Widget* up = widget.get_parent(); up; up = up->get_parent()) {
    auto* box = dynamic_cast<Gtk::Box*>(up);
    if (box && box->get_orientation() == Gtk::ORIENTATION_VERTICAL) return box;
  }
  return nullptr;
}

int startInColumn(Gtk::Widget& widget, Gtk::Widget& column) {
  int x = 0, y = 0;
  widget.translate_coordinates(column, 0, 0, x, y);
  // In a right-to-left column 300 wide, a widget at x 200 and 80 wide starts 300 - (200 + 80) = 20
  // from the edge.
  return column.get_direction() == Gtk::TEXT_DIR_RTL
             ? column.get_allocated_width() - (x + widget.get_allocated_width())
             : x;
}

Gtk::Widget* firstOtherPart(Gtk::Box& column, Gtk::Widget& widget) {
  for (Gtk::Widget* child : column.get_children()) {
    if (!child->get_visible() || child == &widget || widget.is_ancestor(*child)) continue;
    return child;
  }
  return nullptr;
}

}  // namespace velmora::testing
