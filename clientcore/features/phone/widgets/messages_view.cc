#include "clientcore/features/phone/widgets/messages_view.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <chrono>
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
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/core/widgets/widget_css.h"
#include "clientcore/features/phone/state/keypad_rules.h"
#include "clientcore/features/phone/state/messages_notifier.h"
#include "clientcore/features/phone/state/phone_requests.h"
#include "clientcore/features/phone/state/recents_notifier.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora {
namespace {

std::string numberKey(const std::string& number) {
  std::string digits;
  for (char c : number)
    if (c >= '0' && c <= '9') digits.push_back(c);
  return digits.size() >= 10 ? digits.substr(digits.size() - 10) : digits;
}

std::size_t digitCount(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

std::string dialable(const std::string& text) {
  std::string kept;
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == '+') kept.push_back(c);
  return kept;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

std::vector<RecipientSuggestion> recipientSuggestions(engine::ProviderContainer& container,
                                                      const AppLocalizations& t, const std::string& query) {
  std::vector<RecipientSuggestion> list;
  std::unordered_set<std::string> taken;
  const ContactsCacheState cache = container.read(contactsCacheProvider);
  const auto named = [&cache](const std::string& phone) -> std::optional<std::string> {
    const std::optional<std::string> key = contactPhoneKey(phone);
    if (!key) return std::nullopt;
    const auto found = cache.phoneToContact().find(*key);
    if (found == cache.phoneToContact().end()) return std::nullopt;
    return found->second.displayName();
  };
  if (query.empty()) {
    for (const SMSConversation& conversation : container.read(messagesProvider).conversations) {
      if (list.size() >= 5) break;
      if (!taken.insert(numberKey(conversation.phone)).second) continue;
      list.push_back(
          {named(conversation.phone).value_or(PhoneNumberService::formatForDisplay(conversation.phone)),
           conversation.phone, t.recipientRecentMessage()});
    }
    for (const CallHistoryItem& call : container.read(recentsProvider).items) {
      if (list.size() >= 10) break;
      const std::string& number = call.remoteNumber();
      if (number.empty() || !taken.insert(numberKey(number)).second) continue;
      list.push_back({named(number).value_or(PhoneNumberService::formatForDisplay(number)), number,
                      t.recipientRecentCall()});
    }
    return list;
  }
  const std::string needle = lower(query);
  for (const CachedContact& contact :
       container.read(contactsCacheProvider.notifier()).searchByNameOrPhone(query)) {
    if (list.size() >= 8) break;
    const std::string number = !contact.originalPhoneNumbers().empty()
                                   ? contact.originalPhoneNumbers().front()
                               : !contact.phoneNumbers().empty() ? contact.phoneNumbers().front()
                                                                 : "";
    if (number.empty() || !taken.insert(numberKey(number)).second) continue;
    const bool byName = lower(contact.displayName()).find(needle) != std::string::npos;
    list.push_back({contact.displayName(), number,
                    byName ? PhoneNumberService::ltrIsolate(PhoneNumberService::formatForDisplay(number))
                           : PhoneNumberService::formatForDisplayLtr(number)});
  }
  if (digitCount(query) >= 7) {
    const std::string number = dialable(query);
    list.push_back(
        {t.recipientSendToNumber(PhoneNumberService::formatForDisplayLtr(number)), number, "", true});
  }
  return list;
}

MessagesView::MessagesView(PhoneActions actions)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), actions_(std::move(actions)), ref_(*actions_.container) {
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
  newMessage->signal_clicked().connect([this] {
    if (recipient_.get_visible()) {
      closeRecipientField();
    } else {
      openRecipientField();
    }
  });
  newMessage_ = newMessage;
  top->pack_end(*newMessage, Gtk::PACK_SHRINK);
  pack_start(*top, Gtk::PACK_SHRINK);

  recipient_.set_margin_start(16);
  recipient_.set_margin_end(16);
  recipient_.set_margin_top(8);
  field_ = Gtk::make_managed<widgets::AppTextField>(
      actions_.texts, widgets::AppTextFieldOptions{.hint = t.jobsCreatejobscreenNameOrPhoneNumber(),
                                                   .inputAction = widgets::InputAction::go,
                                                   .clearButton = true,
                                                   .onChanged =
                                                       [this](const std::string& text) {
                                                         debounce_.start(
                                                             std::chrono::milliseconds(300), [this, text] {
                                                               renderRecipients(utils::trimmedCopy(text));
                                                             });
                                                       },
                                                   .onSubmitted =
                                                       [this](const std::string& text) {
                                                         if (digitCount(text) < 7) return;
                                                         const std::string number = dialable(text);
                                                         closeRecipientField();
                                                         actions_.message(number);
                                                       },
                                                   .prefixIcon = widgets::Glyph::magnifyingGlass,
                                                   .autocorrect = false,
                                                   .suggestions = false});
  widgets::setAutomationId(*field_, "phone.recipient.field");
  recipient_.pack_start(*field_, Gtk::PACK_SHRINK);
  recipient_.pack_start(suggestions_, Gtk::PACK_SHRINK);
  recipient_.set_no_show_all(true);
  pack_start(recipient_, Gtk::PACK_SHRINK);

  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  body_.set_margin_start(16);
  body_.set_margin_end(16);
  body_.set_margin_top(8);
  body_.set_margin_bottom(24);
  scroller_.add(body_);
  pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);

  engine::watchWidget(ref_, messagesProvider, GTK_WIDGET(gobj()), [this](const MessagesState&) { render(); });
  engine::watchWidget(ref_, contactsCacheProvider, GTK_WIDGET(gobj()),
                      [this](const ContactsCacheState&) { render(); });
  engine::watchWidget(ref_, serviceAvailabilityProvider, GTK_WIDGET(gobj()),
                      [this](const ServiceAvailability& a) {
                        smsAvailable_ = a.isAvailable("sms");
                        if (newMessage_) newMessage_->set_visible(smsAvailable_);
                        render();
                      });
  engine::watchWidget(ref_, phoneNewMessageRequestProvider, GTK_WIDGET(gobj()), [this](const bool& asked) {
    if (!asked) return;
    Glib::signal_idle().connect_once([this, alive = alive_.lifetime()] {
      if (alive.expired()) return;
      actions_.container->read(phoneNewMessageRequestProvider.notifier()).set(false);
      openRecipientField();
    });
  });
  show_all();
  if (newMessage_) newMessage_->set_visible(smsAvailable_);
}

void MessagesView::openRecipientField() {
  actions_.container->read(phoneRecipientFieldOpenProvider.notifier()).set(true);
  recipient_.set_no_show_all(false);
  recipient_.show_all();
  renderRecipients("");
  if (Gtk::Entry* entry = field_->entry()) entry->grab_focus();
}

void MessagesView::closeRecipientField() {
  debounce_.cancel();
  actions_.container->read(phoneRecipientFieldOpenProvider.notifier()).set(false);
  field_->controller().setText("");
  recipient_.hide();
  recipient_.set_no_show_all(true);
}

void MessagesView::renderRecipients(const std::string& query) {
  for (Gtk::Widget* child : suggestions_.get_children()) gtk_widget_destroy(child->gobj());
  const std::vector<RecipientSuggestion> list =
      recipientSuggestions(*actions_.container, *actions_.texts, query);
  if (list.empty()) return;
  std::vector<Gtk::Widget*> rows;
  for (const RecipientSuggestion& suggestion : list) {
    Gtk::Widget* leading =
        suggestion.direct
            ? static_cast<Gtk::Widget*>(widgets::makeGlyph(widgets::Glyph::dotsNine, 24))
            : Gtk::make_managed<widgets::ContactAvatar>(widgets::ContactAvatar::Options{
                  .nameOrNumber = suggestion.phone, .displayName = suggestion.displayName, .size = 36});
    auto* tile = Gtk::make_managed<widgets::AppListTile>(
        *actions_.texts,
        widgets::AppListTileOptions{
            .leading = leading,
            .title = PhoneNumberService::isNumberLike(suggestion.displayName)
                         ? PhoneNumberService::ltrIsolate(suggestion.displayName)
                         : suggestion.displayName,
            .subtitle = suggestion.detail.empty() ? std::nullopt : std::optional(suggestion.detail),
            .onTap =
                [this, phone = suggestion.phone] {
                  closeRecipientField();
                  actions_.message(phone);
                },
            .subtitleMaxLines = 1});
    widgets::setAutomationId(*tile, "phone.recipient.suggestion." + numberKey(suggestion.phone));
    rows.push_back(tile);
  }
  suggestions_.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows, 68), Gtk::PACK_SHRINK);
  suggestions_.show_all();
}

void MessagesView::render() {
  const AppLocalizations& t = *actions_.texts;
  for (Gtk::Widget* child : body_.get_children()) gtk_widget_destroy(child->gobj());
  const MessagesState state = actions_.container->read(messagesProvider);
  if (state.conversations.empty() && state.conversationLoads == 0) {
    auto* skeleton = Gtk::make_managed<widgets::GroupedRowsSkeleton>(
        widgets::GroupedRowsOptions{.rowsPerCard = {6}, .leadingSize = 40, .dividerIndent = 72});
    widgets::setAutomationId(*skeleton, "phone.messages.loading");
    body_.pack_start(*skeleton, Gtk::PACK_SHRINK);
    body_.show_all();
    return;
  }
  Gtk::Widget* error = nullptr;
  if (state.conversationsError) {
    auto* view = Gtk::make_managed<widgets::RecoveryErrorView>(
        state.conversationsError,
        [this] {
          if (!actions_.container->read(messagesProvider).isLoading)
            engine::spawn(actions_.container->read(messagesProvider.notifier()).refresh(), alive_,
                          "messages retry");
        },
        t,
        widgets::RecoveryErrorOptions{.errorTitle = t.phoneMessagesLoadFailed(),
                                      .padding = widgets::Insets::all(8)});
    widgets::setAutomationId(*view, "phone.messages.error");
    error = view;
  }
  if (state.conversations.empty()) {
    if (error) {
      body_.pack_start(*error, Gtk::PACK_SHRINK);
    } else {
      auto* empty = Gtk::make_managed<widgets::EmptyState>(widgets::EmptyStateOptions{
          .title = t.phoneSmsconversationscreenNoMessagesYetTypeBelowToStar(),
          .message = smsAvailable_ ? t.phoneMessagesviewStartAConversationByTappingT()
                                   : t.phoneMessagesSmsUnavailable(),
          .padding = widgets::Insets::all(8)});
      widgets::setAutomationId(*empty, "phone.messages.empty");
      body_.pack_start(*empty, Gtk::PACK_SHRINK);
    }
    body_.show_all();
    return;
  }
  std::vector<Gtk::Widget*> rows;
  for (const SMSConversation& conversation : state.conversations) rows.push_back(row(conversation));
  auto* card = Gtk::make_managed<widgets::AppGroupedCard>(rows, 72);
  widgets::setAutomationId(*card, "phone.messages.rows");
  body_.pack_start(*card, Gtk::PACK_SHRINK);
  if (error) body_.pack_start(*error, Gtk::PACK_SHRINK);
  body_.show_all();
}

Gtk::Widget* MessagesView::row(const SMSConversation& conversation) {
  const AppLocalizations& t = *actions_.texts;
  const ContactLookupResult who =
      actions_.container->read(contactsCacheProvider.notifier()).lookupByPhone(conversation.phone);
  auto* avatar = Gtk::make_managed<widgets::ContactAvatar>(
      widgets::ContactAvatar::Options{.nameOrNumber = conversation.phone,
                                      .size = 40,
                                      .resolver = contactsCacheNameResolver(*actions_.container)});
  auto* end = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  auto* time = Gtk::make_managed<Gtk::Label>(i18n::formatRelativeListTime(
      widgets::formatScopeOf(t),
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(conversation.lastMessageAt)));
  theme::applyTextRole(*time, theme::TextRole::bodySmall);
  time->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  time->get_style_context()->add_class(std::string(theme::kTabularClass));
  end->pack_start(*time, Gtk::PACK_SHRINK);
  if (conversation.unreadCount > 0) {
    auto* dot = Gtk::make_managed<Gtk::Box>();
    dot->set_size_request(8, 8);
    dot->set_halign(Gtk::ALIGN_END);
    widgets::setWidgetCss(
        *dot, "background: @velmora_tint; border-radius: 9999px; min-width: 8px; min-height: 8px;");
    widgets::setAccessibleName(*dot, t.phoneMessagesUnreadA11y(conversation.unreadCount));
    widgets::keepInAccessibleRow(*dot);
    end->pack_start(*dot, Gtk::PACK_SHRINK);
  }
  auto* tile = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{
             .leading = avatar,
             .title = PhoneNumberService::isNumberLike(who.displayName)
                          ? PhoneNumberService::ltrIsolate(who.displayName)
                          : who.displayName,
             .subtitle = conversation.lastMessage,
             .trailing = end,
             .onTap = [this, phone = conversation.phone] { actions_.message(phone); },
             .subtitleMaxLines = 1,
             .subtitleColor = conversation.unreadCount > 0
                                  ? std::optional(widgets::ThemeColor::role(&theme::AppColors::textPrimary))
                                  : std::nullopt});
  tile->titleView().set_ellipsize(Pango::ELLIPSIZE_END);
  widgets::setAutomationId(*tile, "phone.messages.row." + numberKey(conversation.phone));
  return tile;
}

}  // namespace velmora
