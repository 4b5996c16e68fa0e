#pragma once

// WideLayoutFrame: the frame of a layout that only windows at least `shownFrom` px wide show (the sign-in
// split beside the hero panel, the expanded navigation rail). Its minimum width does not hold the window:
// the frame asks for none, so that a window in the wide layout can be dragged narrower, past the breakpoint,
// where the size class hands over to the narrower layout. The child is never given less than its own minimum
// width; in the moment before the layout changes it is drawn cut at the frame's edge. A layout that is
// narrower than its content while its window is past the breakpoint is a fault of the layout, and is logged.
//
// The frame owns its child (a managed widget given at construction).

#include <gtkmm/bin.h>

namespace velmora::adaptive {

class WideLayoutFrame : public Gtk::Bin {
 public:
  WideLayoutFrame(Gtk::Widget& child, double shownFrom);

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  // The width the child is laid out at in a frame `width` wide.
  int childWidthFor(int width) const;

  double shownFrom_;
  bool warned_ = false;
};

}  // namespace velmora::adaptive
