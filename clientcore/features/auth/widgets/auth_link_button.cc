/*
 * Builds a button from two differently styled labels in one row and gives assistive technology a
 * single name for both.
 */
#include "clientcore/features/auth/widgets/auth_link_button.h"

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/label_fit.h"

namespace velmora::auth {

AuthLinkButton::AuthLinkButton(const std::string& prompt, const std::string& link)
    : prompt_(prompt), link_(link) {
  get_style_context()->add_class(std::string(theme::css::kTextButton));
  set_halign(Gtk::ALIGN_CENTER);
  theme::applyTextRole(prompt_, theme::TextRole::bodyMedium);
  prompt_.get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  theme::applyTextRole(link_, theme::TextRole::labelLarge);
  link_.get_style_context()->add_class(std::string(theme::css::kAccentText));
  content_.pack_start(prompt_, Gtk::PACK_SHRINK);
  content_.pack_start(link_, Gtk::PACK_SHRINK);
  add(content_);
  // A long prompt (Japanese has no spaces to break at) wraps rather than holding the window wide.
  widgets::wrapButtonCaption(*this);
  // The two strings are joined with nothing between them, and the box has no spacing either, so
  // the prompt has to bring its own trailing space: "No account? " and "Sign up" give "No account?
  // Sign up".
  widgets::setAccessibleName(*this, prompt + link);
}

}  // namespace velmora::auth
