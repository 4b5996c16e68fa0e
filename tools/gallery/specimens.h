#pragma once

// The gallery's specimens: every component of the kit in the states it has, each with the window size it is
// shown at. A specimen is a page (the component itself, or a sample screen behind it) and, for modals and
// notifications, what to open on the stage once the page is up.

#include <gtkmm/widget.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/gallery/stage.h"

namespace velmora::gallery {

struct Specimen {
  std::string name;  // the PNG's name, "confirm-dialog-wide"
  std::string title;
  int width = 1024;
  int height = 720;
  std::function<Gtk::Widget*()> page;
  std::function<void(Stage&)> open;  // nothing for a static page
};

std::vector<Specimen> allSpecimens();

}  // namespace velmora::gallery
