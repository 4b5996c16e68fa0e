#include "clientcore/core/widgets/placement_box.h"

namespace velmora::widgets {

PlacementBox::PlacementBox() {
  set_has_window(false);
  set_redraw_on_allocate(false);
}

// GTK's destruction of a container reaches its children through forall, which no longer gets here once this
// part of the object is gone: the child is let go of here, so that a managed one (a sheet's content with its
// polls and timers) is freed with the box instead of living on unparented.
PlacementBox::~PlacementBox() { on_remove(child_); }

void PlacementBox::setPlacer(Placer placer) {
  placer_ = std::move(placer);
  queue_allocate();
}

void PlacementBox::on_add(Gtk::Widget* child) {
  if (child_ || !child) return;
  child_ = child;
  child_->set_parent(*this);
}

void PlacementBox::on_remove(Gtk::Widget* child) {
  if (!child || child != child_) return;
  const bool visible = child_->get_visible();
  child_->unparent();
  child_ = nullptr;
  if (visible) queue_resize();
}

void PlacementBox::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  if (child_) callback(GTK_WIDGET(child_->gobj()), data);
}

GType PlacementBox::child_type_vfunc() const { return child_ ? G_TYPE_NONE : Gtk::Widget::get_type(); }

void PlacementBox::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  if (!child_ || !child_->get_visible()) return;
  Gdk::Rectangle rect = placer_ ? placer_(allocation, *child_)
                                : Gdk::Rectangle(0, 0, allocation.get_width(), allocation.get_height());
  Gtk::Allocation placed(allocation.get_x() + rect.get_x(), allocation.get_y() + rect.get_y(),
                         rect.get_width(), rect.get_height());
  child_->size_allocate(placed);
  // Whatever the child draws (its shadow) stays inside the box.
  GtkAllocation clip = *allocation.gobj();
  gtk_widget_set_clip(GTK_WIDGET(gobj()), &clip);
}

void PlacementBox::get_preferred_width_vfunc(int& minimum, int& natural) const { minimum = natural = 0; }

void PlacementBox::get_preferred_height_vfunc(int& minimum, int& natural) const { minimum = natural = 0; }

}  // namespace velmora::widgets
