#pragma once

// PlacementBox: a container without a window of its own that places its one child where a placer says,
// inside its own allocation. The kit's modal layer uses it to put a dialog panel in the middle of the window
// or a sheet at its bottom edge, and to slide them. The child may draw outside the rectangle it is given (a
// panel's shadow), as long as it stays inside the box.

#include <gtkmm/container.h>

#include <functional>

namespace velmora::widgets {

class PlacementBox : public Gtk::Container {
 public:
  // Gets the box's allocation and returns the child's rectangle, in the box's coordinates.
  using Placer = std::function<Gdk::Rectangle(const Gtk::Allocation& box, Gtk::Widget& child)>;

  PlacementBox();
  ~PlacementBox() override;

  void setPlacer(Placer placer);
  // Places the child again (after the inputs of the placer changed).
  void replace() { queue_allocate(); }
  Gtk::Widget* child() const { return child_; }

 protected:
  void on_add(Gtk::Widget* child) override;
  void on_remove(Gtk::Widget* child) override;
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  GType child_type_vfunc() const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;

 private:
  Gtk::Widget* child_ = nullptr;
  Placer placer_;
};

}  // namespace velmora::widgets
