#pragma once

// Where the parts of a page column start, for the tests of alignment: the column a widget stands in (its
// nearest vertical box), how far a widget starts from that column's start edge (the right edge in a
// right-to-left layout), and the column's first other part, which shows where the column's texts and cards
// start.
//
//   Gtk::Box* column = columnOf(button);
//   EXPECT_EQ(startInColumn(*button.get_child(), *column), startInColumn(*firstOtherPart(*column, button),
//   *column));

#include <gtkmm/box.h>
#include <gtkmm/widget.h>

namespace velmora::testing {

// The nearest vertical box above `widget`, or null.
Gtk::Box* columnOf(Gtk::Widget& widget);

// The distance from the start edge of `column` to the start edge of `widget` (inside it), in the direction
// of `column`'s writing: negative where `widget` reaches into the column's gutter.
int startInColumn(Gtk::Widget& widget, Gtk::Widget& column);

// The first visible child of `column` that does not hold `widget`, or null when there is none.
Gtk::Widget* firstOtherPart(Gtk::Box& column, Gtk::Widget& widget);

}  // namespace velmora::testing
