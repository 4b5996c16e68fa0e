#pragma once

// What the event sheet's sections share: the small secondary label above a field.

#include <gtkmm/label.h>

#include <string>

namespace velmora::calendar {

Gtk::Label* eventFieldLabel(const std::string& text);

}  // namespace velmora::calendar
