#include "clientcore/core/views/password_requirements.h"

#include <atk/atk.h>

#include <string>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glyph.h"

namespace velmora::widgets {
namespace {

constexpr int kIconSize = 16;

void setChecked(Gtk::Widget& widget, bool checked) {
  AtkObject* accessible = gtk_widget_get_accessible(widget.gobj());
  if (!accessible) return;
  atk_object_set_role(accessible, ATK_ROLE_CHECK_BOX);
  atk_object_notify_state_change(accessible, ATK_STATE_CHECKABLE, TRUE);
  atk_object_notify_state_change(accessible, ATK_STATE_CHECKED, checked ? TRUE : FALSE);
}

}  // namespace

PasswordRequirements::PasswordRequirements(const AppLocalizations& texts, PasswordValidation validation)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  set_spacing(6);
  const std::array<std::string, kRuleCount> labels = {
      texts.authPasswordRuleMinLength(), texts.authPasswordRuleUppercase(), texts.authPasswordRuleLowercase(),
      texts.authPasswordRuleDigit(), texts.authPasswordRuleSpecialChar()};
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    Rule& rule = rows_[i];
    rule.row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    rule.row->set_spacing(8);
    rule.icons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    Gtk::Image* met = makeGlyph(Glyph::checkCircle, kIconSize);
    met->get_style_context()->add_class(std::string(theme::css::kSuccessText));
    Gtk::Image* unmet = makeGlyph(Glyph::close, kIconSize);
    unmet->get_style_context()->add_class(std::string(theme::css::kTextTertiary));
    rule.metIcon = met;
    rule.unmetIcon = unmet;
    rule.icons->pack_start(*met, Gtk::PACK_SHRINK);
    rule.icons->pack_start(*unmet, Gtk::PACK_SHRINK);
    met->set_no_show_all(true);
    unmet->set_no_show_all(true);
    hideFromAssistiveTechnology(*rule.icons);
    rule.label = Gtk::make_managed<Gtk::Label>(labels[i]);
    rule.label->set_xalign(0.0F);
    rule.label->set_line_wrap(true);
    theme::applyTextRole(*rule.label, theme::TextRole::bodySmall);
    rule.row->pack_start(*rule.icons, Gtk::PACK_SHRINK);
    rule.row->pack_start(*rule.label, Gtk::PACK_EXPAND_WIDGET);
    setAccessibleName(*rule.row, labels[i]);
    pack_start(*rule.row, Gtk::PACK_SHRINK);
  }
  show(validation);
}

void PasswordRequirements::show(const PasswordValidation& validation) {
  const std::array<bool, kRuleCount> flags = {validation.minLength, validation.uppercase,
                                              validation.lowercase, validation.digit, validation.symbol};
  for (std::size_t i = 0; i < rows_.size(); ++i) showRule(rows_[i], flags[i]);
}

void PasswordRequirements::showRule(Rule& rule, bool met) {
  rule.met = met;
  rule.metIcon->set_visible(met);
  rule.unmetIcon->set_visible(!met);
  auto style = rule.label->get_style_context();
  style->remove_class(std::string(met ? theme::css::kTextSecondary : theme::css::kTextPrimary));
  style->add_class(std::string(met ? theme::css::kTextPrimary : theme::css::kTextSecondary));
  setChecked(*rule.row, met);
}

}  // namespace velmora::widgets
