/*
 * Creates five rows of an icon and a label once, in the constructor, and afterwards just restyles
 * them. show() copies a validation result into met_ and repaints each row from it, and met()
 * answers from the flags of the latest show(). Labels, rows and flags are matched by position
 * alone, so the order of the rules has to be the same in the constructor and in show().
 */
#include "clientcore/features/security/widgets/password_checklist.h"

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"

namespace velmora {

PasswordChecklist::PasswordChecklist(const AppLocalizations& texts) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4) {
  widgets::setAutomationId(*this, "security.password.rules");
  const std::array<std::string, 5> labels{
      texts.authPasswordRuleMinLength(), texts.authPasswordRuleUppercase(), texts.authPasswordRuleLowercase(),
      texts.authPasswordRuleDigit(), texts.authPasswordRuleSpecialChar()};
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    Row& row = rows_[i];
    row.box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row.icon = Gtk::make_managed<Gtk::Image>();
    row.icon->set_pixel_size(16);
    widgets::hideFromAssistiveTechnology(*row.icon);
    row.label = Gtk::make_managed<Gtk::Label>(labels[i]);
    row.label->set_xalign(0);
    theme::applyTextRole(*row.label, theme::TextRole::bodySmall);
    row.box->pack_start(*row.icon, Gtk::PACK_SHRINK);
    row.box->pack_start(*row.label, Gtk::PACK_SHRINK);
    widgets::setAccessibleName(*row.box, labels[i]);
    pack_start(*row.box, Gtk::PACK_SHRINK);
  }
  // Gives the images their first icon and colour classes; the loop above leaves them empty.
  show(PasswordValidation{});
}

void PasswordChecklist::show(const PasswordValidation& validation) {
  // Same order as the labels in the constructor: index 3, for example, is the digit rule in both.
  met_ = {validation.minLength, validation.uppercase, validation.lowercase, validation.digit,
          validation.symbol};
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const bool met = met_[i];
    Row& row = rows_[i];
    row.icon->set_from_icon_name(met ? "emblem-ok-symbolic" : "media-record-symbolic", Gtk::ICON_SIZE_MENU);
    row.icon->set_pixel_size(16);
    auto icon = row.icon->get_style_context();
    // Both colours come off first because show() runs repeatedly on the same widgets: a rule that
    // becomes met would otherwise carry kTextTertiary and kSuccessText together.
    icon->remove_class(std::string(theme::css::kSuccessText));
    icon->remove_class(std::string(theme::css::kTextTertiary));
    icon->add_class(std::string(met ? theme::css::kSuccessText : theme::css::kTextTertiary));
    auto label = row.label->get_style_context();
    label->remove_class(std::string(theme::css::kTextPrimary));
    label->remove_class(std::string(theme::css::kTextSecondary));
    label->add_class(std::string(met ? theme::css::kTextPrimary : theme::css::kTextSecondary));
  }
}

}  // namespace velmora
