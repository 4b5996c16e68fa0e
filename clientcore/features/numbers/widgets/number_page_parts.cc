/*
 * Hands out ready-styled text and button widgets, leaving the placing and the click handlers to
 * the page that asks for them.
 */
#include "clientcore/features/numbers/widgets/number_page_parts.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/text_label.h"

namespace velmora::numbers {

Gtk::Label* textLine(const std::string& text, std::string_view cssClass) {
  return widgets::makeTextLabel(text, {.colour = cssClass});
}

Gtk::Button* styledButton(const std::string& label, std::string_view style, const std::string& id) {
  // Managed, so the container it is packed into owns it and callers must not delete it.
  auto* button = Gtk::make_managed<Gtk::Button>(label);
  button->get_style_context()->add_class(std::string(style));
  widgets::setAutomationId(*button, id);
  button->set_halign(Gtk::ALIGN_START);
  return button;
}

}  // namespace velmora::numbers
