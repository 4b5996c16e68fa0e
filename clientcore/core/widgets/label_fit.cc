/*
 * Sets labels up to wrap, one directly or all those found inside a button.
 */
#include "clientcore/core/widgets/label_fit.h"

#include <gtkmm/container.h>

namespace velmora::widgets {

void wrapLines(Gtk::Label& label, Gtk::Justification justify) {
  label.set_line_wrap(true);
  label.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label.set_justify(justify);
}

void wrapButtonCaption(Gtk::Widget& button) {
  if (auto* label = dynamic_cast<Gtk::Label*>(&button)) {
    wrapLines(*label, Gtk::JUSTIFY_CENTER);
    // Justification only aligns the lines with each other; this centres the block.
    label->set_xalign(0.5F);
    return;
  }
  if (auto* container = dynamic_cast<Gtk::Container*>(&button)) {
    // Recurses because a caption may sit in a box beside an icon.
    for (Gtk::Widget* child : container->get_children()) wrapButtonCaption(*child);
  }
}

void keepToReadableMeasure(Gtk::Label& label, int chars) {
  label.set_max_width_chars(chars);
  label.set_halign(Gtk::ALIGN_START);
}

}  // namespace velmora::widgets
