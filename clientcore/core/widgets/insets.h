#pragma once

// Insets: the space around a view as the layouts give it, start and end following the reading direction.

#include <gtkmm/widget.h>

namespace velmora::widgets {

struct Insets {
  int start = 0;
  int top = 0;
  int end = 0;
  int bottom = 0;
  static constexpr Insets all(int value) { return {value, value, value, value}; }
  static constexpr Insets symmetric(int horizontal, int vertical) {
    return {horizontal, vertical, horizontal, vertical};
  }
  friend bool operator==(const Insets&, const Insets&) = default;
};

// Sets the widget's margins to `insets`.
inline void applyInsets(Gtk::Widget& widget, Insets insets) {
  widget.set_margin_start(insets.start);
  widget.set_margin_top(insets.top);
  widget.set_margin_end(insets.end);
  widget.set_margin_bottom(insets.bottom);
}

}  // namespace velmora::widgets
