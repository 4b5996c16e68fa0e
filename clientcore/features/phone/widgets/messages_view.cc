/*
 * Shows the text conversations as grouped card rows and lets the user start a new one. The
 * constructor builds the widgets once and then watches providers; a change in messages, contacts
 * or service availability leads to render(), which reads the state afresh and applies to rows_
 * only the difference between shown_ and the new list. Whether the recipient field is open is kept
 * in phoneRecipientFieldOpenProvider, not in the view: the button writes the provider, and the
 * watcher on it creates or destroys the field. A tapped row and a chosen recipient both end in
 * actions_.message().
 */
#include "clientcore/features/phone/widgets/messages_view.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <unordered_set>

#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/contact_avatar.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/recipient_search_field.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/features/phone/state/keypad_rules.h"
#include "clientcore/features/phone/state/messages_notifier.h"
#include "clientcore/features/phone/state/phone_recipient_sources.h"
#include "clientcore/features/phone/state/phone_tab_signals.h"
#include "clientcore/features/phone/state/recents_notifier.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::phone {
namespace {}  // namespace

// Members are initialised in the order the class declares them, so actions_ must stay declared
// ahead of ref_, which dereferences actions_.container; that pointer must not be null. The
// parameter has been moved from by the time the body runs, so the body reads actions_ instead.
MessagesView::MessagesView(PhoneActions actions, bool hostShowsRecipientField)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      actions_(std::move(actions)),
      hostShowsRecipientField_(hostShowsRecipientField),
      ref_(*actions_.container) {
  const AppLocalizations& t = *actions_.texts;
  widgets::setAutomationId(*this, "phone.messages");
  auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  top->set_margin_start(16);
  top->set_margin_end(16);
  top->set_margin_top(8);
  auto* newMessage = Gtk::make_managed<Gtk::Button>();
  widgets::setGlyphAndLabel(*newMessage, widgets::Glyph::notePencil, 16, t.notificationNewMessageTitle());
  newMessage->get_style_context()->add_class(std::string(theme::css::kFilledButton));
  widgets::setAutomationId(*newMessage, "phone.newMessage");
  // The click toggles on the provider's value and not on recipient_, because recipient_ stays null
  // when the host shows the field.
  newMessage->signal_clicked().connect([this] {
    if (actions_.container->read(phoneRecipientFieldOpenProvider)) {
      closeRecipientField();
    } else {
      openRecipientField();
    }
  });
  // Kept so that the availability watcher can hide the button while texting is not offered.
  newMessage_ = newMessage;
  top->pack_end(*newMessage, Gtk::PACK_SHRINK);
  pack_start(*top, Gtk::PACK_SHRINK);

  // The slot is packed empty here, which fixes the field's place between the button and the list
  // however late the field is created.
  pack_start(recipientSlot_, Gtk::PACK_SHRINK);

  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  body_.set_margin_start(16);
  body_.set_margin_end(16);
  body_.set_margin_top(8);
  body_.set_margin_bottom(24);
  // The builder runs whenever rows_ wants a row and reads shown_ by index, so shown_ must already
  // hold the new list when changes are applied. An index past the end gives no row. The 72 is the
  // divider indent that the loading skeleton in render() uses too.
  rows_ = Gtk::make_managed<widgets::PageRows>([this](std::size_t index) -> Gtk::Widget* {
    if (index >= shown_.size()) return nullptr;
    const auto& [look, place] = shown_[index];
    auto* one = Gtk::make_managed<widgets::GroupedCardRow>(*row(look.conversation, look.name), place, 72);
    // rows_ ignores show_all() from above, and rows are also made long after the constructor has
    // run, so each new row has to show itself.
    one->show_all();
    return one;
  });
  widgets::setAutomationId(*rows_, "phone.messages.rows");
  // Both shown by render alone: an empty one would still take the column's spacing.
  rows_->set_no_show_all(true);
  states_.set_no_show_all(true);
  body_.pack_start(*rows_, Gtk::PACK_SHRINK);
  body_.pack_start(states_, Gtk::PACK_SHRINK);
  scroller_.add(body_);
  pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);

  // These three watchers share render(), which takes nothing from their arguments and reads the
  // providers again, so it does not matter which of them fires first.
  engine::watchWidget(ref_, messagesProvider, GTK_WIDGET(gobj()), [this](const MessagesState&) { render(); });
  engine::watchWidget(ref_, contactsCacheProvider, GTK_WIDGET(gobj()),
                      [this](const ContactsCacheState&) { render(); });
  engine::watchWidget(ref_, serviceAvailabilityProvider, GTK_WIDGET(gobj()),
                      [this](const ServiceAvailability& a) {
                        // Stored before render() runs, since the empty state picks its message by
                        // this flag.
                        smsAvailable_ = a.isAvailable("sms");
                        if (newMessage_) newMessage_->set_visible(smsAvailable_);
                        render();
                      });
  // With a host that shows the field the argument is false whatever the provider says, so this
  // view never creates its own.
  engine::watchWidget(ref_, phoneRecipientFieldOpenProvider, GTK_WIDGET(gobj()),
                      [this](const bool& open) { showRecipientField(open && !hostShowsRecipientField_); });
  // The request is a one-time flag: it is put back to false once taken up, so that the next
  // request is a change again. The notification that this reset causes ends at the first check.
  engine::watchWidget(ref_, phoneNewMessageRequestProvider, GTK_WIDGET(gobj()), [this](const bool& asked) {
    if (!asked) return;
    // The provider is not written from inside its own notification but from the next idle turn of
    // the main loop. The view may be destroyed before that turn comes, so the lifetime token is
    // tested before anything is reached through this.
    Glib::signal_idle().connect_once([this, alive = alive_.lifetime()] {
      if (alive.expired()) return;
      actions_.container->read(phoneNewMessageRequestProvider.notifier()).set(false);
      openRecipientField();
    });
  });
  show_all();
  // show_all() makes the button visible whatever was decided before, so its visibility is set
  // again from smsAvailable_ afterwards.
  if (newMessage_) newMessage_->set_visible(smsAvailable_);
}

// Only sets the provider; the field itself appears through the watcher, which calls
// showRecipientField().
void MessagesView::openRecipientField() {
  actions_.container->read(phoneRecipientFieldOpenProvider.notifier()).set(true);
}

void MessagesView::closeRecipientField() {
  actions_.container->read(phoneRecipientFieldOpenProvider.notifier()).set(false);
}

// recipient_ is non-null exactly while the field exists, so it doubles as the record of what is
// shown. A call that asks for the present state returns at once, which keeps a second field from
// being packed.
void MessagesView::showRecipientField(bool shown) {
  if (shown == (recipient_ != nullptr)) return;
  if (recipient_) {
    // Destroying the widget takes it out of the slot and, as it is managed, frees the C++ object
    // too, so the pointer has to be cleared right after.
    gtk_widget_destroy(GTK_WIDGET(recipient_->gobj()));
    recipient_ = nullptr;
    return;
  }
  // A fresh field each time: nothing typed or found survives from one opening to the next.
  recipient_ = Gtk::make_managed<RecipientSearchField>(
      actions_.texts, actions_.context, *actions_.container,
      RecipientSearchFieldOptions{.onSelected =
                                      [this](const std::string& number, const std::optional<std::string>&) {
                                        closeRecipientField();
                                        actions_.message(number);
                                      },
                                  .onClose = [this] { closeRecipientField(); },
                                  .sources = [this] { return recipientSources(*actions_.container); }});
  recipientSlot_.pack_start(*recipient_, Gtk::PACK_SHRINK);
  recipient_->show();
}

// Builds the states box anew each time but only patches the rows. No conversations and no counted
// load give the skeleton; otherwise an error gives the error view, with the rows there are above
// it; otherwise an empty list gives the empty state. With conversations and no error the box stays
// empty and is hidden.
void MessagesView::render() {
  const AppLocalizations& t = *actions_.texts;
  widgets::clear(states_);
  const MessagesState state = actions_.container->read(messagesProvider);
  std::vector<RowLook> looks;
  // Both conditions are needed: an empty list with conversationLoads at 1 is a real answer and
  // goes on to the error or empty state, while at 0 it only means that nothing has arrived yet.
  if (state.conversations.empty() && state.conversationLoads == 0) {
    auto* skeleton = Gtk::make_managed<widgets::GroupedRowsSkeleton>(
        widgets::GroupedRowsOptions{.rowsPerCard = {6}, .leadingSize = 40, .dividerIndent = 72});
    widgets::setAutomationId(*skeleton, "phone.messages.loading");
    states_.pack_start(*skeleton, Gtk::PACK_SHRINK);
  } else {
    if (state.conversationsError) {
      auto* view = Gtk::make_managed<widgets::RecoveryErrorView>(
          state.conversationsError,
          [this] {
            // A press while a load is running is ignored, so repeated presses do not pile up
            // refreshes.
            if (!actions_.container->read(messagesProvider).isLoading)
              engine::spawn(actions_.container->read(messagesProvider.notifier()).refresh(), alive_,
                            "messages retry");
          },
          t,
          widgets::RecoveryErrorOptions{.errorTitle = t.phoneMessagesLoadFailed(),
                                        .padding = widgets::Insets::all(8)});
      widgets::setAutomationId(*view, "phone.messages.error");
      states_.pack_start(*view, Gtk::PACK_SHRINK);
    } else if (state.conversations.empty()) {
      auto* empty = Gtk::make_managed<widgets::EmptyState>(widgets::EmptyStateOptions{
          .icon = widgets::Glyph::chatCircle,
          .title = t.phoneSmsconversationscreenNoMessagesYetTypeBelowToStar(),
          .message = smsAvailable_ ? t.phoneMessagesviewStartAConversationByTappingT()
                                   : t.phoneMessagesSmsUnavailable(),
          .padding = widgets::Insets::all(8)});
      widgets::setAutomationId(*empty, "phone.messages.empty");
      states_.pack_start(*empty, Gtk::PACK_SHRINK);
    }
    // The name is looked up here and stored in the RowLook, so a changed contact name makes the
    // look unequal and its row is built again.
    ContactsCacheService& contacts = actions_.container->read(contactsCacheProvider.notifier());
    for (const SMSConversation& conversation : state.conversations)
      looks.push_back({conversation, contacts.lookupByPhone(conversation.phone).displayName});
  }
  // The rows of the conversations that look as they did, in the same place of the card, stay.
  std::vector<std::pair<RowLook, widgets::GroupedPlace>> next = widgets::withGroupedPlaces(looks);
  // A row is recognised by its phone number and judged by its whole look and place. A new message
  // in an existing conversation therefore keeps the key but changes the look. The comparison needs
  // the old shown_ and must come before the move below.
  const widgets::RowChanges changes = widgets::rowChanges(
      shown_, next, [](const auto& look) { return std::string_view(look.first.conversation.phone); });
  // Replaced before apply(), because the row builder reads shown_ with the new indices.
  shown_ = std::move(next);
  rows_->apply(changes);
  rows_->set_visible(!shown_.empty());
  // states_ is set to ignore show_all(), so calling it on the box would do nothing; the children
  // are shown one by one instead.
  for (Gtk::Widget* child : states_.get_children()) child->show_all();
  states_.set_visible(!states_.get_children().empty());
}

// Builds the tile alone; the builder in the constructor wraps it in its card row. The avatar gets
// the number and a resolver for names, while the title uses the name that render() looked up.
Gtk::Widget* MessagesView::row(const SMSConversation& conversation, const std::string& shownName) {
  const AppLocalizations& t = *actions_.texts;
  auto* avatar = Gtk::make_managed<widgets::ContactAvatar>(
      widgets::ContactAvatar::Options{.nameOrNumber = conversation.phone,
                                      .size = 40,
                                      .resolver = contactsCacheNameResolver(*actions_.container)});
  auto* end = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  // The cast changes only the tick unit of the time point to the one the system clock uses, not
  // the moment it stands for beyond that precision.
  auto* time = Gtk::make_managed<Gtk::Label>(i18n::formatRelativeListTime(
      widgets::formatScopeOf(t),
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(conversation.lastMessageAt)));
  theme::applyTextRole(*time, theme::TextRole::bodySmall);
  time->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  time->get_style_context()->add_class(std::string(theme::kTabularClass));
  end->pack_start(*time, Gtk::PACK_SHRINK);
  // The dot does not show the count: with 3 unread messages the eye sees the same 8 by 8 mark as
  // with 1, and the number is given only in the accessible name. The subtitle below takes the
  // primary text colour under the same condition.
  if (conversation.unreadCount > 0) {
    auto* dot = Gtk::make_managed<Gtk::Box>();
    dot->set_size_request(8, 8);
    dot->set_halign(Gtk::ALIGN_END);
    theme::setCssClass(*dot, theme::css::kUnreadDot);
    widgets::setAccessibleName(*dot, t.phoneMessagesUnreadA11y(conversation.unreadCount));
    widgets::keepInAccessibleRow(*dot);
    end->pack_start(*dot, Gtk::PACK_SHRINK);
  }
  // The tap handler copies the phone number, because conversation refers into shown_, which is
  // replaced at each render while unchanged rows stay. A title that looks like a number is
  // isolated as left-to-right text, so its digits and signs keep their order in a right-to-left
  // language.
  auto* tile = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{
             .leading = avatar,
             .title = PhoneNumberService::isNumberLike(shownName) ? PhoneNumberService::ltrIsolate(shownName)
                                                                  : shownName,
             .subtitle = conversation.lastMessage,
             .trailing = end,
             .onTap = [this, phone = conversation.phone] { actions_.message(phone); },
             .subtitleMaxLines = 1,
             .subtitleColor = conversation.unreadCount > 0
                                  ? std::optional(widgets::ThemeColor::role(&theme::AppColors::textPrimary))
                                  : std::nullopt});
  tile->titleView().set_ellipsize(Pango::ELLIPSIZE_END);
  widgets::setAutomationId(*tile, "phone.messages.row." + recipientNumberKey(conversation.phone));
  return tile;
}

}  // namespace velmora::phone
