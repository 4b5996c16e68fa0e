#pragma once

// The small pieces every specimen file builds its pages from: a label in a text role and colour, and boxes.

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <string>
#include <string_view>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"

namespace velmora::gallery {

inline Gtk::Label* text(const std::string& value, theme::TextRole role,
                        std::string_view color = theme::css::kTextPrimary) {
  auto* label = Gtk::make_managed<Gtk::Label>(value);
  label->set_xalign(0);
  label->set_line_wrap(true);
  theme::applyTextRole(*label, role);
  theme::setCssClass(*label, color);
  return label;
}

inline Gtk::Box* column(int spacing = 0) {
  return Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, spacing);
}
inline Gtk::Box* row(int spacing = 0) {
  return Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, spacing);
}

}  // namespace velmora::gallery
