/*
 * Builds the one label style that the event sheet's sections share, so changing its role, colour
 * or wrapping here changes it for whoever calls eventFieldLabel.
 */
#include "clientcore/features/calendar/widgets/event_sheet_parts.h"

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/widgets/text_label.h"

namespace velmora::calendar {

Gtk::Label* eventFieldLabel(const std::string& text) {
  return widgets::makeTextLabel(text, {.role = theme::TextRole::labelMedium,
                                       .colour = theme::css::kTextSecondary,
                                       .wrap = widgets::LabelWrap::none});
}

}  // namespace velmora::calendar
