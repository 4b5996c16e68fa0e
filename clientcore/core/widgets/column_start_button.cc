#include "clientcore/core/widgets/column_start_button.h"

#include <sigc++/adaptors/track_obj.h>

#include <algorithm>
#include <string_view>

#include "clientcore/core/theme/app_theme.h"

namespace velmora::widgets {
namespace {

// Dressed by the stylesheet (app_stylesheet.cc).
constexpr std::string_view kStandaloneClass = "app-standalone-text";

}  // namespace

ColumnStartButton::ColumnStartButton(Gtk::Button& button) : button_(button) {
  set_has_window(false);
  set_halign(Gtk::ALIGN_START);
  theme::setCssClass(button, kStandaloneClass);
  button.set_halign(Gtk::ALIGN_FILL);
  add(button);
  // The holder shows while its button does: a button that its owner shows and hides (no_show_all) takes no
  // room, nor the spacing of the column, while hidden.
  if (button.get_no_show_all()) {
    set_no_show_all(true);
    set_visible(button.get_visible());
  } else {
    button.show();
  }
  // Tracked: a button its owner keeps may outlive the holder.
  button.property_visible().signal_changed().connect(
      sigc::track_obj([this] { set_visible(button_.get_visible()); }, *this));
}

int ColumnStartButton::reach() const {
  const Gtk::Widget* child = get_child();
  if (!child) return 0;
  const auto context = child->get_style_context();
  const Gtk::StateFlags state = context->get_state();
  const Gtk::Border padding = context->get_padding(state);
  const Gtk::Border border = context->get_border(state);
  return child->get_direction() == Gtk::TEXT_DIR_RTL ? padding.get_right() + border.get_right()
                                                     : padding.get_left() + border.get_left();
}

Gtk::SizeRequestMode ColumnStartButton::get_request_mode_vfunc() const {
  const Gtk::Widget* child = get_child();
  return child ? child->get_request_mode() : Gtk::SIZE_REQUEST_CONSTANT_SIZE;
}

void ColumnStartButton::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  const Gtk::Widget* child = get_child();
  if (!child || !child->get_visible()) return;
  child->get_preferred_width(minimum, natural);
  const int inset = reach();
  minimum = std::max(0, minimum - inset);
  natural = std::max(minimum, natural - inset);
}

void ColumnStartButton::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  const Gtk::Widget* child = get_child();
  if (child && child->get_visible()) child->get_preferred_height(minimum, natural);
}

void ColumnStartButton::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  minimum = natural = 0;
  const Gtk::Widget* child = get_child();
  if (child && child->get_visible()) child->get_preferred_height_for_width(width + reach(), minimum, natural);
}

void ColumnStartButton::get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const {
  minimum = natural = 0;
  const Gtk::Widget* child = get_child();
  if (!child || !child->get_visible()) return;
  child->get_preferred_width_for_height(height, minimum, natural);
  const int inset = reach();
  minimum = std::max(0, minimum - inset);
  natural = std::max(minimum, natural - inset);
}

void ColumnStartButton::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  Gtk::Widget* child = get_child();
  if (!child || !child->get_visible()) return;
  const int inset = reach();
  Gtk::Allocation face = allocation;
  face.set_width(allocation.get_width() + inset);
  if (child->get_direction() != Gtk::TEXT_DIR_RTL) face.set_x(allocation.get_x() - inset);
  child->size_allocate(face);
  // The face and its focus ring are drawn past the holder's own area: its clip takes them in, so that the
  // containers above draw and redraw them.
  Gtk::Allocation clip = child->get_clip();
  clip.join(allocation);
  set_clip(clip);
}

}  // namespace velmora::widgets
