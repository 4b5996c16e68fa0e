/*
 * Takes the child as the bin's content and shows it.
 */
#include "clientcore/core/widgets/keyboard_covers.h"

namespace velmora::widgets {

KeyboardCovers::KeyboardCovers(Gtk::Widget& child) {
  add(child);
  child.show();
}

}  // namespace velmora::widgets
