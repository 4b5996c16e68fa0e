#pragma once

// ColumnStartButton: holds a text button that stands alone in a column (the "Retry" under a failure, the
// "Add" under a list, the first of a row of text actions) so that what it shows, its label or the icon before
// it, starts at the column's start edge, where the column's cards, section headers and texts start, in either
// direction of writing.
//
// A button's content sits inside its start border and padding. The holder asks for the button's width less
// that inset and gives the button an allocation that reaches the inset past the holder's own start edge (the
// right edge in a right-to-left layout), into the column's gutter. The whole face moves with it: the hover
// wash, the focus ring and the input window, so every pixel of the face takes the pointer. (A negative CSS
// margin would move the face without the input window.) The button takes the class of a standalone text
// button, "app-standalone-text": 8 px of side padding and no minimum width, so that the face reaches 9 px and
// its focus ring 13 px past the column's edge, inside the 16-px gutter of page columns and cards, and a short
// label is not centred in a minimum width. The holder is shown while its button is, so a button that its
// owner shows and hides (with no_show_all) takes no room in the column while hidden.

#include <gtkmm/bin.h>
#include <gtkmm/button.h>

namespace velmora::widgets {

class ColumnStartButton : public Gtk::Bin {
 public:
  // Takes `button` as its child (a managed button, or one its owner keeps as a member) and stands at the
  // start of what it is given.
  explicit ColumnStartButton(Gtk::Button& button);

  Gtk::Button& button() { return button_; }
  // How far the button reaches past the holder's start edge: its start border and padding.
  int reach() const;

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  Gtk::Button& button_;
};

}  // namespace velmora::widgets
