/*
 * Breaks the visible children into runs and gives each a place. Both the height request and the
 * allocation go through `layout`, so the height asked for a width is the height the children take
 * at that width. Children are parented in `on_add` and unparented in `on_remove`, and `children_`
 * holds them in the order in which they are placed.
 */
#include "clientcore/core/widgets/wrap_box.h"

#include <algorithm>

namespace velmora::widgets {

WrapBox::WrapBox(int spacing, int runSpacing, Alignment alignment)
    : spacing_(spacing), runSpacing_(runSpacing), alignment_(alignment) {
  set_has_window(false);
  set_redraw_on_allocate(false);
}

// `on_remove` erases the child it is given, so the loop ends with an empty list.
WrapBox::~WrapBox() {
  while (!children_.empty()) on_remove(children_.back());
}

void WrapBox::append(Gtk::Widget& child) { add(child); }

void WrapBox::on_add(Gtk::Widget* child) {
  if (!child) return;
  children_.push_back(child);
  child->set_parent(*this);
}

void WrapBox::on_remove(Gtk::Widget* child) {
  auto found = std::find(children_.begin(), children_.end(), child);
  if (found == children_.end()) return;
  // Read before `unparent`, which may drop the last reference to the child.
  const bool visible = child->get_visible();
  children_.erase(found);
  child->unparent();
  if (visible) queue_resize();
}

void WrapBox::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  // Walks a copy, because the callback may remove children, as destroying the container does.
  const std::vector<Gtk::Widget*> children = children_;
  for (Gtk::Widget* child : children) callback(GTK_WIDGET(child->gobj()), data);
}

GType WrapBox::child_type_vfunc() const { return Gtk::Widget::get_type(); }

Gtk::SizeRequestMode WrapBox::get_request_mode_vfunc() const { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

void WrapBox::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  bool first = true;
  for (Gtk::Widget* child : children_) {
    if (!child->get_visible()) continue;
    int m = 0, n = 0;
    child->get_preferred_width(m, n);
    minimum = std::max(minimum, m);
    // Widths 40 and 60 with spacing 8 give a natural width of 108 and a minimum of 60, the widest
    // child alone.
    natural += n + (first ? 0 : spacing_);
    first = false;
  }
}

void WrapBox::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  int height = 0;
  layout(width, height);
  minimum = natural = height;
}

void WrapBox::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int ignored = 0, width = 0;
  get_preferred_width_vfunc(ignored, width);
  get_preferred_height_for_width_vfunc(width, minimum, natural);
}

void WrapBox::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

std::vector<WrapBox::Placed> WrapBox::layout(int width, int& height) const {
  std::vector<Placed> placed;
  std::vector<Placed> run;
  int y = 0;
  int runWidth = 0;
  int runHeight = 0;
  auto finishRun = [&] {
    if (run.empty()) return;
    const int offset = alignment_ == Alignment::center ? std::max(0, (width - runWidth) / 2) : 0;
    for (Placed& p : run) {
      p.x += offset;
      // Known only once the run is complete: a child 20 high in a run 30 high sits 5 lower.
      p.y = y + (runHeight - p.height) / 2;
      placed.push_back(p);
    }
    y += runHeight + runSpacing_;
    run.clear();
    runWidth = 0;
    runHeight = 0;
  };
  for (Gtk::Widget* child : children_) {
    if (!child->get_visible()) continue;
    int m = 0, n = 0;
    child->get_preferred_width(m, n);
    // In a width of 200, a child with minimum 80 and natural 300 gets 200; with minimum 250 it
    // gets 250 and sticks out.
    const int w = std::min(std::max(m, n), std::max(width, m));
    // The first child of a run is never wrapped, however wide.
    if (!run.empty() && runWidth + spacing_ + w > width) finishRun();
    const int x = run.empty() ? 0 : runWidth + spacing_;
    int hm = 0, hn = 0;
    child->get_preferred_height_for_width(w, hm, hn);
    run.push_back({child, x, 0, w, hn});
    runWidth = x + w;
    runHeight = std::max(runHeight, hn);
  }
  finishRun();
  // Takes off the gap added after the last run: runs of 30 and 20 with a gap of 6 give 56.
  height = placed.empty() ? 0 : y - runSpacing_;
  return placed;
}

void WrapBox::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  int height = 0;
  const bool rtl = get_direction() == Gtk::TEXT_DIR_RTL;
  for (const Placed& p : layout(allocation.get_width(), height)) {
    // Mirrors the place: x 0, width 50 in 200 becomes 150.
    const int x = rtl ? allocation.get_width() - p.x - p.width : p.x;
    p.child->size_allocate(
        Gtk::Allocation(allocation.get_x() + x, allocation.get_y() + p.y, p.width, p.height));
  }
}

}  // namespace velmora::widgets
