#include "clientcore/features/auth/widgets/auth_text_views.h"

#include <gtkmm/separator.h>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/widgets/accessibility.h"

namespace velmora {

AuthHeading::AuthHeading(const std::string& text, bool centered) : Gtk::Label(text) {
  theme::applyTextRole(*this, theme::TextRole::headlineMedium);
  get_style_context()->add_class(std::string(theme::css::kTextPrimary));
  set_line_wrap(true);
  set_justify(centered ? Gtk::JUSTIFY_CENTER : Gtk::JUSTIFY_LEFT);
  set_halign(centered ? Gtk::ALIGN_CENTER : Gtk::ALIGN_START);
  set_xalign(centered ? 0.5F : 0.0F);
  widgets::markHeading(*this);
}

AuthBody::AuthBody(const std::string& text) : Gtk::Label(text) {
  theme::applyTextRole(*this, theme::TextRole::bodyMedium);
  get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  set_line_wrap(true);
  set_xalign(0.0F);
  set_halign(Gtk::ALIGN_FILL);
}

AuthOrDivider::AuthOrDivider(const AppLocalizations& texts) : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL) {
  set_spacing(16);
  auto line = [] {
    auto* separator = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
    separator->get_style_context()->add_class(std::string(theme::css::kHairline));
    separator->set_valign(Gtk::ALIGN_CENTER);
    return separator;
  };
  auto* word = Gtk::make_managed<Gtk::Label>(texts.commonOr());
  theme::applyTextRole(*word, theme::TextRole::labelMedium);
  word->get_style_context()->add_class(std::string(theme::css::kTextTertiary));
  pack_start(*line(), Gtk::PACK_EXPAND_WIDGET);
  pack_start(*word, Gtk::PACK_SHRINK);
  pack_start(*line(), Gtk::PACK_EXPAND_WIDGET);
}

AuthButton::AuthButton(const std::string& label, std::string_view styleClass, int spinnerSize,
                       Gtk::Widget* leadingIcon)
    : widgets::BusyButton(label, styleClass, {.spinnerSize = spinnerSize, .leadingIcon = leadingIcon}) {
  spinner().get_style_context()->add_class(std::string(theme::css::kTextSecondary));
}

}  // namespace velmora
