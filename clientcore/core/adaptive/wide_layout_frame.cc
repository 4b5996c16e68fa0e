/*
 * Asks for no minimum width on behalf of its child, yet lays the child out no narrower than the
 * child's own minimum. The height measurements and on_size_allocate both take the child's width
 * from childWidthFor, so the height requested for a frame width belongs to the width the child is
 * really given. Where that width exceeds the allocation, the child overflows on one side and
 * on_draw clips it. Changing one of these steps alone would let the measured height and the drawn
 * layout drift apart.
 */
#include "clientcore/core/adaptive/wide_layout_frame.h"

#include <algorithm>
#include <optional>

#include "clientcore/core/adaptive/window_size_class.h"
#include "clientcore/core/logging/dev_logger.h"

namespace velmora::adaptive {

WideLayoutFrame::WideLayoutFrame(Gtk::Widget& child, double shownFrom) : shownFrom_(shownFrom) {
  // Without a window of its own the frame allocates its child in the coordinates of the parent's
  // window, which is why on_size_allocate starts from the allocation's x and y and not from 0.
  set_has_window(false);
  set_redraw_on_allocate(false);
  add(child);
  child.show();
}

Gtk::SizeRequestMode WideLayoutFrame::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

// With a child minimum of 760, a frame 700 wide gives 760 and a frame 900 wide gives 900. Without
// a child the width comes back unchanged.
int WideLayoutFrame::childWidthFor(int width) const {
  const Gtk::Widget* child = get_child();
  int minimum = 0, natural = 0;
  if (child) child->get_preferred_width(minimum, natural);
  return std::max(width, minimum);
}

void WideLayoutFrame::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  const Gtk::Widget* child = get_child();
  if (!child || !child->get_visible()) return;
  // No minimum: the narrower layout takes over before this one could be squeezed, and holds the window.
  int childMinimum = 0;
  child->get_preferred_width(childMinimum, natural);
}

// With no width given, the height is that of the child at its natural width, since the minimum
// reported here is 0 and says nothing about the content.
void WideLayoutFrame::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int ignored = 0, width = 0;
  get_preferred_width_vfunc(ignored, width);
  get_preferred_height_for_width_vfunc(width, minimum, natural);
}

void WideLayoutFrame::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  minimum = natural = 0;
  const Gtk::Widget* child = get_child();
  if (!child || !child->get_visible()) return;
  child->get_preferred_height_for_width(childWidthFor(width), minimum, natural);
}

void WideLayoutFrame::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void WideLayoutFrame::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  Gtk::Widget* child = get_child();
  if (!child || !child->get_visible()) return;
  const int width = childWidthFor(allocation.get_width());
  // Logged once per frame, as allocations repeat during a drag. A window already below shownFrom_
  // is the expected moment before the layout changes, so it neither logs nor uses up the one
  // warning.
  if (width > allocation.get_width() && !warned_) {
    const std::optional<int> window = windowWidthOf(*this);
    if (window && *window >= shownFrom_) {
      warned_ = true;
      devWarn("A wide layout is narrower than its content", "WideLayoutFrame",
              {{"width", allocation.get_width()}, {"content", width}, {"window", *window}});
    }
  }
  // The minimum height is measured at the widened width, not the allocated one; a child taller
  // than the frame keeps its minimum and is cut at the bottom.
  int minimum = 0, natural = 0;
  child->get_preferred_height_for_width(width, minimum, natural);
  const int height = std::max(allocation.get_height(), minimum);
  // Cut at the end edge of the reading direction, where a narrower layout would have ended.
  const int x = get_direction() == Gtk::TEXT_DIR_RTL ? allocation.get_x() + allocation.get_width() - width
                                                     : allocation.get_x();
  // In a right-to-left frame at x 0 and 700 wide, a child of 760 starts at -60, so its right edge
  // stays on the frame's and the left 60 px are cut.
  child->size_allocate(Gtk::Allocation(x, allocation.get_y(), width, height));
}

bool WideLayoutFrame::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // GTK hands on_draw a context whose origin is the widget's own corner, so the clip starts at 0,
  // 0.
  cr->rectangle(0, 0, get_allocated_width(), get_allocated_height());
  cr->clip();
  return Gtk::Bin::on_draw(cr);
}

}  // namespace velmora::adaptive
