#include "clientcore/core/widgets/app_status_badge.h"

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/widget_css.h"

namespace velmora::widgets {

AppStatusBadge::AppStatusBadge(AppStatusBadgeOptions options)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 6), options_(std::move(options)), label_(options_.label) {
  theme::setCssClass(*this, theme::css::kStatusBadge);
  set_halign(Gtk::ALIGN_START);
  set_valign(Gtk::ALIGN_CENTER);
  if (options_.icon) {
    Gtk::Image* icon = makeGlyph(*options_.icon, 12);
    icon->set_valign(Gtk::ALIGN_CENTER);
    hideFromAssistiveTechnology(*icon);
    pack_start(*icon, Gtk::PACK_SHRINK);
  } else {
    auto* dot = Gtk::make_managed<Gtk::Box>();
    dot->set_size_request(6, 6);
    dot->set_valign(Gtk::ALIGN_CENTER);
    theme::setCssClass(*dot, theme::css::kStatusDot);
    hideFromAssistiveTechnology(*dot);
    pack_start(*dot, Gtk::PACK_SHRINK);
    dot_ = dot;
  }
  theme::applyTextRole(label_, theme::TextRole::labelSmall);
  pack_start(label_, Gtk::PACK_SHRINK);
  // The state is read as text, also inside a row that is one node.
  keepInAccessibleRow(label_);
  // A neutral badge and one in a palette role or an icon tone take the stylesheet's class of their colours,
  // which follows the palette by itself; a fixed colour has rules of the badge's own, renewed with it.
  const std::string& colorClass = options_.color.textClass();
  if (options_.neutral) {
    theme::setCssClass(*this, theme::css::kStatusBadgeNeutral);
  } else if (!colorClass.empty()) {
    theme::setCssClass(*this, std::string(theme::css::kStatusBadgeColor) + colorClass);
  } else {
    palette_ = followPalette(*this, [this](const theme::AppColors& colors, theme::Brightness brightness) {
      const theme::StatusBadgeColors badge =
          theme::statusBadgeColors(colors, false, options_.color.resolve(colors, brightness));
      setWidgetCss(*this, "background-color: " + badge.fill.css() + "; border-color: " + badge.border.css() +
                              "; color: " + badge.foreground.css() + ";");
      if (dot_) setWidgetCss(*dot_, "background-color: " + badge.dot.css() + ";");
    });
  }
  show_all();
}

theme::StatusBadgeColors AppStatusBadge::colors() const {
  const theme::AppColors& colors = theme::AppTheme::colorsOf(*this);
  return theme::statusBadgeColors(colors, options_.neutral,
                                  options_.color.resolve(colors, theme::AppTheme::brightnessOf(*this)));
}

}  // namespace velmora::widgets
