/*
 * Shows one actor string as a small avatar with a text label beside it. The constructor makes the
 * avatar once, draws the line through refresh(), and then watches the contacts cache so that later
 * cache states run refresh() again. refresh() resolves the name afresh and swaps the label only
 * when the text to show has changed.
 */
#include "clientcore/features/actions/widgets/outcome_contact_meta.h"

#include <gtkmm/label.h>

#include <utility>

#include "clientcore/core/contacts/contact_lookup.h"
#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/contact_avatar.h"
#include "clientcore/core/views/state/outside_text.h"
#include "clientcore/core/widgets/phone_number_text.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::actions {

OutcomeContactMeta::OutcomeContactMeta(engine::ProviderContainer& container, std::string actor)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 4),
      container_(container),
      ref_(container),
      actor_(std::move(actor)) {
  avatar_ = Gtk::make_managed<widgets::ContactAvatar>(widgets::ContactAvatar::Options{
      .nameOrNumber = actor_, .size = 16, .resolver = contactsCacheNameResolver(container_)});
  avatar_->set_valign(Gtk::ALIGN_CENTER);
  pack_start(*avatar_, Gtk::PACK_SHRINK);
  refresh();
  // A contact saved, renamed or removed meanwhile names the line anew.
  engine::watchWidget(ref_, contactsCacheProvider, GTK_WIDGET(gobj()),
                      [this](const ContactsCacheState&) { refresh(); });
}

void OutcomeContactMeta::refresh() {
  const ContactInfo info = getContactInfo(actor_, contactsCacheNameResolver(container_));
  const std::string display = outsideDisplayText(info.displayName.empty() ? actor_ : info.displayName);
  // A cache change may concern some other contact; equal text then leaves the label and the avatar
  // as they are.
  if (text_ && display == display_) return;
  display_ = display;
  if (text_) {
    // Destroying the old label also takes it out of the box, so the new one packed below lands
    // right after the avatar again.
    gtk_widget_destroy(GTK_WIDGET(text_->gobj()));
    avatar_->setNameOrNumber(actor_);
  }
  text_ = widgets::makeNameOrNumberText(display_, 1);
  theme::applyTextRole(*text_, theme::TextRole::bodySmall);
  theme::setCssClass(*text_, theme::css::kTextSecondary);
  text_->set_xalign(0);
  pack_start(*text_, Gtk::PACK_EXPAND_WIDGET);
  text_->show();
}

}  // namespace velmora::actions
