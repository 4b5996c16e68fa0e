#include "clientcore/features/calendar/widgets/event_sheet_parts.h"

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/text_styles.h"

namespace velmora::calendar {

Gtk::Label* eventFieldLabel(const std::string& text) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->get_style_context()->add_class(std::string(theme::cssClass(theme::TextRole::labelMedium)));
  label->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  return label;
}

}  // namespace velmora::calendar
