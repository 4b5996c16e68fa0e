#pragma once

// WrapBox: children in a row that wraps onto further runs when the width runs out, `spacing` apart in a run
// and `runSpacing` between runs, each child vertically centred in its run. Runs start at the start edge
// (right in right-to-left text) or are centred. The action rows of empty states and the legal links use it.
//
// Children keep their natural widths (a child wider than the box gets the box's width). Keyboard focus
// follows the reading order. The box owns its children (managed widgets given to append()).

#include <gtkmm/container.h>

#include <vector>

namespace velmora::widgets {

class WrapBox : public Gtk::Container {
 public:
  enum class Alignment { start, center };

  WrapBox(int spacing, int runSpacing, Alignment alignment = Alignment::start);
  ~WrapBox() override;

  void append(Gtk::Widget& child);
  const std::vector<Gtk::Widget*>& children() const { return children_; }

 protected:
  void on_add(Gtk::Widget* child) override;
  void on_remove(Gtk::Widget* child) override;
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  GType child_type_vfunc() const override;
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  struct Placed {
    Gtk::Widget* child;
    int x, y, width, height;
  };
  // Where every visible child goes in a box `width` wide; the total height in `height`.
  std::vector<Placed> layout(int width, int& height) const;

  int spacing_;
  int runSpacing_;
  Alignment alignment_;
  std::vector<Gtk::Widget*> children_;
};

}  // namespace velmora::widgets
