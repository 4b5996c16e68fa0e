#pragma once

// KeyboardCovers: lets an on-screen keyboard cover the bottom of its child instead of squeezing it, and keeps
// the child's bottom spacing as it was before the keyboard came up. No on-screen keyboard on this desktop
// reports an inset, so the child is laid out at the size KeyboardCovers is given; the two-pane layouts wrap
// their panes in it all the same, so that the layout is the same on every platform.

#include <gtkmm/bin.h>

namespace velmora::widgets {

class KeyboardCovers : public Gtk::Bin {
 public:
  explicit KeyboardCovers(Gtk::Widget& child);
};

}  // namespace velmora::widgets
