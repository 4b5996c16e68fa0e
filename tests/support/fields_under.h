#pragma once

// What a floating button covers: the editable fields (entries, text views) shown under it, each as much of it
// as its scrolling pane shows. For the tests of the buttons that float over pages.
//
//   EXPECT_EQ(testing::fieldsUnder(window, findByName(window, "quick-actions.fab")), "");

#include <gtkmm/entry.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

#include <string>

#include "tests/support/gtk_input.h"

namespace velmora::testing {

inline bool editableField(Gtk::Widget& widget) {
  if (auto* entry = dynamic_cast<Gtk::Entry*>(&widget)) return entry->get_editable();
  if (auto* text = dynamic_cast<Gtk::TextView*>(&widget)) return text->get_editable();
  return false;
}

// The fields the button stands over now, by name; empty when it shows over none (or does not show).
inline std::string fieldsUnder(Gtk::Window& window, Gtk::Widget* fab) {
  if (!fab || !reallyVisible(*fab)) return "";
  int fx = 0;
  int fy = 0;
  fab->translate_coordinates(window, 0, 0, fx, fy);
  const Gdk::Rectangle button(fx, fy, fab->get_allocated_width(), fab->get_allocated_height());
  std::string under;
  for (Gtk::Widget* field :
       findAll(window, [](Gtk::Widget& w) { return editableField(w) && reallyVisible(w); })) {
    int x = 0;
    int y = 0;
    field->translate_coordinates(window, 0, 0, x, y);
    // What of the field its scrolling pane shows.
    Gdk::Rectangle shown(x, y, field->get_allocated_width(), field->get_allocated_height());
    if (auto* scroller = dynamic_cast<Gtk::ScrolledWindow*>(field->get_ancestor(GTK_TYPE_SCROLLED_WINDOW))) {
      int sx = 0;
      int sy = 0;
      scroller->translate_coordinates(window, 0, 0, sx, sy);
      bool visible = false;
      shown.intersect(
          Gdk::Rectangle(sx, sy, scroller->get_allocated_width(), scroller->get_allocated_height()), visible);
      if (!visible) continue;
    }
    // (intersect narrows the rectangle it is called on.)
    bool overlaps = false;
    Gdk::Rectangle(button).intersect(shown, overlaps);
    if (overlaps) under += field->get_name() + " ";
  }
  return under;
}

}  // namespace velmora::testing
