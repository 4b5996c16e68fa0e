#pragma once

// DialogField: the outlined one-line field of the text-input dialog: its label above an entry with a 1-px
// outline that turns into a 2-px accent outline while it has the focus (the label takes the accent colour
// with it). Sentence capitalisation, plain text; Enter is the entry's activate signal.

#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <string>

namespace velmora::widgets {

class DialogField : public Gtk::Box {
 public:
  DialogField(const std::string& label, const std::string& initialValue);

  Gtk::Entry& entry() { return entry_; }
  std::string text() const { return entry_.get_text(); }
  // Takes the keyboard focus as soon as the field is on screen.
  void focusWhenShown();

 private:
  Gtk::Label label_;
  Gtk::Entry entry_;
  sigc::connection focusOnMap_;
};

}  // namespace velmora::widgets
