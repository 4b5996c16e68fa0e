/*
 * Sets up the text, divider and buttons of the sign-in screens, with their styles, alignment and
 * accessibility marks applied in the constructors. Most colours come from theme CSS classes and
 * need no further work here. The notice differs: its background and border are written as colour
 * values, so it follows the palette through a subscription it keeps.
 */
#include "clientcore/features/auth/widgets/auth_text_views.h"

#include <gtkmm/separator.h>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/widget_css.h"

namespace velmora::auth {

AuthHeading::AuthHeading(const std::string& text, bool centered) : Gtk::Label(text) {
  theme::applyTextRole(*this, theme::TextRole::headlineMedium);
  get_style_context()->add_class(std::string(theme::css::kTextPrimary));
  set_line_wrap(true);
  // Three settings work together: justify lines up the wrapped lines with each other, halign
  // places the label in its parent, and xalign places the text in whatever width the label gets.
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
  // Filling gives the paragraph the whole width to wrap in, while the xalign of 0 keeps its text
  // at the start.
  set_halign(Gtk::ALIGN_FILL);
}

AuthNotice::AuthNotice(const std::string& text) : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 12), text_(text) {
  widgets::setAutomationId(*this, "auth.notice");
  Gtk::Image* glyph = widgets::makeGlyph(widgets::Glyph::warningCircle, 20);
  glyph->get_style_context()->add_class(std::string(theme::css::kWarningText));
  glyph->set_valign(Gtk::ALIGN_START);
  // The margins sit on the children, not on the box, so the wash and border drawn on the box lie
  // 12 px outside the content.
  glyph->set_margin_start(12);
  glyph->set_margin_top(12);
  glyph->set_margin_bottom(12);
  pack_start(*glyph, Gtk::PACK_SHRINK);
  theme::applyTextRole(text_, theme::TextRole::bodyMedium);
  text_.get_style_context()->add_class(std::string(theme::css::kTextPrimary));
  text_.set_line_wrap(true);
  // A word longer than the line is broken inside, so it cannot widen the notice.
  text_.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  text_.set_max_width_chars(1);  // wraps to the width it is given rather than asking for its own
  text_.set_xalign(0.0F);
  text_.set_hexpand(true);
  text_.set_margin_end(12);
  text_.set_margin_top(12);
  text_.set_margin_bottom(12);
  pack_start(text_, Gtk::PACK_EXPAND_WIDGET);
  widgets::markLiveRegion(text_);
  // The colours are fixed in the CSS text, so it is built again for each palette. The callback
  // uses this, which is why the subscription is a member.
  palette_ = widgets::followPalette(*this, [this](const theme::AppColors& colors, theme::Brightness) {
    widgets::setWidgetCss(*this, "background-color: " + colors.warningWash.css() + "; border: 1px solid " +
                                     colors.hairline.css() + "; border-radius: 12px;");
  });
}

AuthOrDivider::AuthOrDivider(const AppLocalizations& texts) : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL) {
  set_spacing(16);
  // A lambda, because a widget can have only one parent: each side of the word needs a separator
  // of its own.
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

}  // namespace velmora::auth
