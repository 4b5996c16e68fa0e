#pragma once

// ScrollEdgeWash: the fade behind a floating page header, so that content scrolling under the header fades
// out instead of showing through its text. The header host places it over the header and 20 px below it; it
// takes no input. It draws the page background from 97 % opacity at the top to 90 % at 20 px above its bottom
// edge and to transparent at the edge (opaque in a high-contrast theme).

#include <gtkmm/drawingarea.h>

#include <array>

namespace velmora::theme {

struct WashStop {
  double offset;   // 0..1 of the height
  double opacity;  // of the background colour
};

// The three stops of a wash `height` pixels high.
std::array<WashStop, 3> scrollEdgeWashStops(double height, bool highContrast);

class ScrollEdgeWash : public Gtk::DrawingArea {
 public:
  ScrollEdgeWash();

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
};

}  // namespace velmora::theme
