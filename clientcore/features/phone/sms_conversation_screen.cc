/*
 * Shows one text thread with its header, messages, sender row and composer, and takes a send from
 * the key press to its reported outcome. The messages live in messagesProvider; the screen watches
 * it and the contact, readiness and availability providers, and redraws the part that depends on
 * each. Rows are built from shown_, the screen's own copy of the last messages drawn. A send
 * passes through send(), sendFlow() and sendSteps(), which reads readiness anew, gets a quote,
 * asks the user and then sends. Meanwhile sending_ keeps a second send from starting.
 */
#include "clientcore/features/phone/sms_conversation_screen.h"

#include <glibmm/main.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <algorithm>

#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/workflow_readiness_provider.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/contact_avatar.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/prepaid_notice.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/long_text.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/paginated_list_view.h"
#include "clientcore/core/widgets/phone_number_text.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/core/widgets/text_label.h"
#include "clientcore/core/widgets/widget_css.h"
#include "clientcore/features/phone/state/messages_notifier.h"
#include "clientcore/features/phone/state/phone_texts.h"
#include "clientcore/features/phone/state/sms_sender.h"
#include "clientcore/features/phone/widgets/phone_actions.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::phone {
namespace {

using onboarding::WorkflowReadiness;
using onboarding::WorkflowStage;

// The alignment is left unset, so a caller that needs one sets it on the returned label, as
// bubbleContent() does for the body.
Gtk::Label* label(const std::string& text, theme::TextRole role, std::string_view colour = {}) {
  return widgets::makeTextLabel(text, {.role = role, .colour = colour, .xalign = std::nullopt});
}

// Brings the instant to the system clock's own tick, the type the clock-time formatter is given
// here.
std::chrono::system_clock::time_point timeOf(utils::UtcInstant at) {
  return std::chrono::time_point_cast<std::chrono::system_clock::duration>(at);
}

}  // namespace

SmsConversationScreen::SmsConversationScreen(std::shared_ptr<const AppLocalizations> texts,
                                             RouteContext context, engine::ProviderContainer& container,
                                             std::string phone, std::function<void()> onBack)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      texts_(std::move(texts)),
      context_(std::move(context)),
      container_(container),
      ref_(container),
      phone_(std::move(phone)),
      onBack_(std::move(onBack)) {
  widgets::setAutomationId(*this, "sms.thread");
  get_style_context()->add_class(std::string(theme::css::kPageBackground));
  header_.set_margin_start(8);
  header_.set_margin_end(8);
  header_.set_margin_top(8);
  header_.set_margin_bottom(8);
  pack_start(header_, Gtk::PACK_SHRINK);
  // The list runs in reverse: row 0 is the newest message at the bottom, and older pages are asked
  // for towards the top.
  list_ = Gtk::make_managed<widgets::PaginatedListView>(widgets::PaginatedListOptions{
      .itemBuilder = [this](std::size_t index) { return bubble(index); },
      .onLoadMore =
          [this] {
            // Older texts are loaded for the conversation the shared state has selected, and
            // nothing is loaded while none is selected. The `true` asks for the next older page,
            // where the plain call starts the thread over.
            const MessagesState& state = container_.read(messagesProvider.notifier()).state();
            if (state.selectedPhone)
              engine::spawn(
                  container_.read(messagesProvider.notifier()).loadMessages(*state.selectedPhone, true),
                  alive_, "older texts");
          },
      .padding = widgets::Insets{16, 8, 16, 8},
      .reverse = true});
  thread_.pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  pack_start(thread_, Gtk::PACK_EXPAND_WIDGET);
  setup_.set_margin_start(16);
  setup_.set_margin_end(16);
  setup_.set_margin_top(4);
  pack_start(setup_, Gtk::PACK_SHRINK);
  buildComposer();

  // The callbacks registered here use list_, setup_, composer_ and sendButton_, so those widgets
  // have to be built before this call.
  followSources();
  show_all();
  // The thread is opened from the main loop, after the constructor has returned. The screen may be
  // gone by then, so the callback holds a lifetime token and tests it before it touches `this`.
  Glib::signal_idle().connect_once([this, alive = alive_.lifetime()] {
    if (alive.expired()) return;
    selectionStarted_ = true;
    engine::spawn(container_.read(messagesProvider.notifier()).selectConversation(phone_), alive_,
                  "open thread");
  });
}

// The composer: the message field (Ctrl+Enter sends) and the send button.
void SmsConversationScreen::buildComposer() {
  const AppLocalizations& t = *texts_;
  composer_.set_margin_start(16);
  composer_.set_margin_end(16);
  composer_.set_margin_top(8);
  composer_.set_margin_bottom(12);
  field_ = Gtk::make_managed<widgets::AppTextField>(
      texts_, widgets::AppTextFieldOptions{.hint = t.phoneSmsconversationscreenTypeAMessage(),
                                           .keyboardType = widgets::KeyboardType::multiline,
                                           .inputAction = widgets::InputAction::none,
                                           .capitalization = widgets::Capitalization::sentences,
                                           .maxLines = 5,
                                           .minLines = 1,
                                           .onChanged = [this](const std::string&) { updateSendButton(); }});
  widgets::setAutomationId(*field_, "sms.composer");
  // Enter writes a new line; Ctrl+Enter sends.
  field_->editable().signal_key_press_event().connect(
      [this](GdkEventKey* event) {
        // Covers the main Enter key and the one on the keypad. Returning true ends the event here,
        // so no line break is written and the screen's own key handler does not send a second
        // time.
        if ((event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) &&
            (event->state & GDK_CONTROL_MASK)) {
          send();
          return true;
        }
        // Other keys go on to the field. The `false` after the handler connects it ahead of the
        // field's default handling; connected after it, Ctrl+Enter could reach the text before it
        // was caught.
        return false;
      },
      false);
  composer_.pack_start(*field_, Gtk::PACK_EXPAND_WIDGET);
  sendButton_ = Gtk::make_managed<Gtk::Button>();
  widgets::setGlyphOnly(*sendButton_, widgets::Glyph::paperPlaneTilt, 20, t.commonSend());
  sendButton_->get_style_context()->add_class(std::string(theme::css::kFilledButton));
  // Keeps the button at the bottom edge while the field grows up to five lines.
  sendButton_->set_valign(Gtk::ALIGN_END);
  widgets::setAutomationId(*sendButton_, "sms.send");
  sendButton_->signal_clicked().connect([this] { send(); });
  composer_.pack_start(*sendButton_, Gtk::PACK_SHRINK);
  pack_start(composer_, Gtk::PACK_SHRINK);
}

// The thread follows the conversation, the header its contact, the composer the sender numbers and the
// service.
void SmsConversationScreen::followSources() {
  engine::watchWidget(ref_, messagesProvider, GTK_WIDGET(gobj()), [this](const MessagesState& state) {
    renderThread();
    // Each new error of a failed send is shown once.
    if (state.error && state.error != shownError_) {
      // The state changes for many reasons while it still carries the same error, so the last one
      // shown is remembered and compared.
      shownError_ = state.error;
      widgets::showApiErrorNotification(*this, *texts_, state.error);
    }
  });
  engine::watchWidget(ref_, contactsCacheProvider, GTK_WIDGET(gobj()),
                      [this](const ContactsCacheState&) { renderHeader(); });
  engine::watchWidget(ref_, onboarding::workflowReadinessProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<WorkflowReadiness>&) {
                        renderSetup();
                        updateSendButton();
                      });
  // renderSetup() reads both readiness and availability, so a change of either redraws the sender
  // row and the unavailable notice together.
  engine::watchWidget(ref_, serviceAvailabilityProvider, GTK_WIDGET(gobj()),
                      [this](const ServiceAvailability&) {
                        renderSetup();
                        updateSendButton();
                      });
}

// The header is built anew on each change of the contacts cache, so a name that loads late
// replaces what was shown before.
void SmsConversationScreen::renderHeader() {
  const AppLocalizations& t = *texts_;
  widgets::clear(header_);
  const ContactLookupResult who = container_.read(contactsCacheProvider.notifier()).lookupByPhone(phone_);
  // onBack_ decides two things: how goBack() leaves the screen, and here whether the button may
  // hide under the title bar.
  auto* back = Gtk::make_managed<widgets::AppBackButton>(
      t, widgets::AppBackButtonOptions{.onPressed = [this] { goBack(); }, .hideUnderTitleBar = !onBack_});
  widgets::setAutomationId(*back, "sms.back");
  header_.pack_start(*back, Gtk::PACK_SHRINK);
  header_.pack_start(
      *Gtk::make_managed<widgets::ContactAvatar>(widgets::ContactAvatar::Options{
          .nameOrNumber = phone_, .size = 36, .resolver = contactsCacheNameResolver(container_)}),
      Gtk::PACK_SHRINK);
  auto* names = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  names->set_valign(Gtk::ALIGN_CENTER);
  Gtk::Label* title = widgets::makeNameOrNumberText(who.displayName, 1);
  theme::applyTextRole(*title, theme::TextRole::titleMedium);
  widgets::markHeading(*title);
  names->pack_start(*title, Gtk::PACK_SHRINK);
  // The number gets a line of its own only when the lookup found a contact. An empty phone is
  // shown as unknown.
  if (who.contactId) {
    auto* number = Gtk::make_managed<widgets::PhoneNumberText>(
        phone_.empty() ? t.commonUnknown() : PhoneNumberService::formatForDisplay(phone_));
    theme::applyTextRole(*number, theme::TextRole::bodySmall);
    number->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
    names->pack_start(*number, Gtk::PACK_SHRINK);
  }
  header_.pack_start(*names, Gtk::PACK_EXPAND_WIDGET);
  auto* callButton = Gtk::make_managed<Gtk::Button>();
  widgets::setGlyphOnly(*callButton, widgets::Glyph::phone, 20, t.commonCall());
  callButton->get_style_context()->add_class(std::string(theme::css::kIconButton));
  widgets::setAutomationId(*callButton, "sms.call");
  callButton->signal_clicked().connect([this] { call(); });
  header_.pack_start(*callButton, Gtk::PACK_SHRINK);
  header_.show_all();
}

// Draws one of four views, tested in this order: a skeleton, an error with retry, the empty hint,
// or the list. The first three hide the list and add a placeholder that the next pass removes.
void SmsConversationScreen::renderThread() {
  const AppLocalizations& t = *texts_;
  const MessagesState& state = container_.read(messagesProvider.notifier()).state();
  // The provider's state is shared between threads. Until selectConversation() has taken effect it
  // may describe another phone, whose messages must not appear here.
  const bool mine = state.selectedPhone == phone_;
  // Removes the placeholder of the previous pass and keeps list_, which is reused. get_children()
  // returns its own vector, so destroying a child does not disturb the loop.
  for (Gtk::Widget* child : thread_.get_children())
    if (child != list_) gtk_widget_destroy(child->gobj());
  // Loading shows the skeleton only while there are no messages. With messages present, a refresh
  // or an older page leaves the list in view.
  if (!mine || (state.isLoadingMessages && state.messages.empty())) {
    list_->hide();
    auto* skeleton = Gtk::make_managed<widgets::ListRowSkeleton>(3, true, widgets::Insets::all(16));
    skeleton->set_valign(Gtk::ALIGN_END);
    widgets::hideFromAssistiveTechnology(*skeleton);
    widgets::setAutomationId(*skeleton, "sms.thread.loading");
    thread_.pack_start(*skeleton, Gtk::PACK_EXPAND_WIDGET);
    skeleton->show_all();
    return;
  }
  if (state.messages.empty()) {
    list_->hide();
    Gtk::Widget* view = nullptr;
    // With nothing to show, a failed load takes the whole thread area, and its retry loads the
    // thread from the start. A failure with messages on screen becomes a row of the list instead.
    if (state.messagesError) {
      view = Gtk::make_managed<widgets::RecoveryErrorView>(
          state.messagesError,
          [this] {
            engine::spawn(container_.read(messagesProvider.notifier()).loadMessages(phone_), alive_, "texts");
          },
          t,
          widgets::RecoveryErrorOptions{.errorTitle = t.phoneSmsHistoryLoadFailed(),
                                        .padding = widgets::Insets::all(16)});
      widgets::setAutomationId(*view, "sms.thread.error");
    } else {
      view = label(t.phoneSmsconversationscreenNoMessagesYetTypeBelowToStar(), theme::TextRole::bodyMedium,
                   theme::css::kTextSecondary);
      widgets::setAutomationId(*view, "sms.thread.empty");
    }
    view->set_valign(Gtk::ALIGN_CENTER);
    thread_.pack_start(*view, Gtk::PACK_EXPAND_WIDGET);
    view->show_all();
    return;
  }
  // Undoes the hide() of the branches above.
  list_->Gtk::Widget::show();
  // The error row goes away while a retry is loading and comes back only if that fails too.
  const bool errorRow = state.messagesError && !state.isLoadingMessages;
  // Rows are rebuilt only when the messages differ. bubble() reads shown_, so the copy has to be
  // replaced before reload() and before the count below is taken from it.
  if (state.messages != shown_) {
    shown_ = state.messages;
    list_->reload();
  }
  // With 20 messages and a failed older page this gives 21 rows and reports no more to load. The
  // list then does not ask again by itself, and the retry in the extra row does.
  list_->update(shown_.size() + (errorRow ? 1 : 0), state.hasMoreMessages && !errorRow,
                state.isLoadingMessages);
}

Gtk::Widget* SmsConversationScreen::bubble(std::size_t fromBottom) {
  const AppLocalizations& t = *texts_;
  const MessagesState& state = container_.read(messagesProvider.notifier()).state();
  // The row past the last message is the page error counted in by renderThread(). As the list is
  // reversed, it stands at the top, where the older texts would appear.
  if (fromBottom >= shown_.size()) {
    auto* view = Gtk::make_managed<widgets::RecoveryErrorView>(
        state.messagesError,
        [this] {
          engine::spawn(container_.read(messagesProvider.notifier()).loadMessages(phone_, true), alive_,
                        "older texts");
        },
        t,
        widgets::RecoveryErrorOptions{.errorTitle = t.phoneSmsHistoryLoadFailed(),
                                      .padding = widgets::Insets::all(8)});
    widgets::setAutomationId(*view, "sms.thread.pageError");
    view->show_all();
    return view;
  }
  // Turns a row counted from the bottom into an index into the oldest-first list. With 5 messages,
  // row 0 is index 4, the newest, and row 4 is index 0, the oldest.
  const std::size_t index = shown_.size() - 1 - fromBottom;
  const SMSMessage& message = shown_[index];
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  column->set_margin_top(4);
  column->set_margin_bottom(4);
  // A day heading goes above the oldest message and wherever the day changes from the message
  // before. The test for index 0 must come first, as there is no earlier message to compare with.
  if (index == 0 || !sameLocalDay(shown_[index - 1].createdAt, message.createdAt)) {
    auto* day =
        label(callDayHeading(t, message.createdAt), theme::TextRole::labelMedium, theme::css::kTextSecondary);
    day->set_halign(Gtk::ALIGN_CENTER);
    day->set_margin_top(8);
    widgets::markHeading(*day);
    column->pack_start(*day, Gtk::PACK_SHRINK);
  }
  const bool outbound = message.isOutbound();
  Gtk::Widget* content = bubbleContent(message);
  auto* frame = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  frame->pack_start(*content, Gtk::PACK_SHRINK);
  // The values run clockwise from the top left. The 4px corner is thus at the bottom right of an
  // outgoing bubble and at the bottom left of an incoming one.
  const std::string corners =
      outbound ? "border-radius: 16px 16px 4px 16px;" : "border-radius: 16px 16px 16px 4px;";
  widgets::setWidgetCss(
      *frame,
      corners + " padding: 8px 12px;" +
          (outbound ? std::string(" background: @velmora_tint; color: @velmora_on_tint;")
                    : std::string(" background: @velmora_surface; border: 1px solid @velmora_divider;")));
  // Aligning to one side also keeps the frame from being stretched over the full row, so a short
  // text gets a narrow bubble.
  frame->set_halign(outbound ? Gtk::ALIGN_END : Gtk::ALIGN_START);
  frame->set_size_request(-1, -1);
  // The id follows the message id, so the bubble of a local send changes its automation id once a
  // receipt replaces the temp_ one.
  widgets::setAutomationId(*frame, "sms.bubble." + message.messageId);
  column->pack_start(*frame, Gtk::PACK_SHRINK);
  column->show_all();
  return column;
}

// A bubble's text, its billing notes and receipt check, and its time with the delivery mark.
Gtk::Box* SmsConversationScreen::bubbleContent(const SMSMessage& message) {
  const AppLocalizations& t = *texts_;
  const bool outbound = message.isOutbound();
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  // The label receives only the start of the body that shownTextStart() gives, while LongText
  // below is handed the full body together with this label.
  auto* body = label(widgets::shownTextStart(message.body).text, theme::TextRole::bodyLarge);
  body->set_halign(Gtk::ALIGN_START);
  body->set_xalign(0);
  body->set_max_width_chars(48);
  body->set_selectable(true);
  content->pack_start(*Gtk::make_managed<widgets::LongText>(t, message.body, *body), Gtk::PACK_SHRINK);
  // An empty colour lets the small texts of an outgoing bubble inherit the frame's colour, which
  // is chosen to go with its tint.
  const std::string_view small = outbound ? std::string_view() : theme::css::kTextSecondary;
  const auto note = [&](const std::string& text) {
    auto* line = label(text, theme::TextRole::labelSmall, small);
    line->set_halign(Gtk::ALIGN_START);
    content->pack_start(*line, Gtk::PACK_SHRINK);
  };
  // The notes do not exclude each other: a text with an unknown outcome and a pending charge shows
  // two lines. The charge is dereferenced only after isSettledWithCharge() has found one.
  if (message.isUnconfirmed()) note(t.prepaidSMSUnknown());
  if (message.billingStatus == "pending") note(t.prepaidSMSChargePending());
  if (message.isSettledWithCharge()) note(t.prepaidSMSCharged(*message.creditsCharged));
  if (message.canCheckReceipt()) {
    auto* check = Gtk::make_managed<Gtk::Button>(t.prepaidSMSCheckStatus());
    check->get_style_context()->add_class(std::string(theme::css::kInlineTextButton));
    check->set_halign(Gtk::ALIGN_START);
    // On the tint of an outgoing bubble the button takes the bubble's own text colour, as its texts do.
    if (outbound)
      widgets::setWidgetCss(*check, "color: @velmora_on_tint; border-color: alpha(@velmora_on_tint, 0.6);");
    widgets::setAutomationId(*check, "sms.checkStatus." + message.messageId);
    // The message is captured by value, because shown_ may have been replaced by the time the
    // button is clicked.
    check->signal_clicked().connect([this, message] {
      engine::spawn(container_.read(messagesProvider.notifier()).checkMessageStatus(message), alive_,
                    "receipt");
    });
    content->pack_start(*check, Gtk::PACK_SHRINK);
  }
  auto* meta = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  auto* time = label(i18n::formatClockTime(widgets::formatScopeOf(t), timeOf(message.createdAt)),
                     theme::TextRole::labelSmall, small);
  time->get_style_context()->add_class(std::string(theme::kTabularClass));
  meta->pack_start(*time, Gtk::PACK_SHRINK);
  if (outbound) {
    if (message.isFailed())
      meta->pack_start(*label(t.phoneSmsNotSent(), theme::TextRole::labelSmall), Gtk::PACK_SHRINK);
    // Failed shows a warning, sent or delivered a check, and any other status a clock, so an
    // unconfirmed send still looks under way. Received texts get no mark.
    meta->pack_start(*widgets::makeGlyph(message.isFailed()                          ? widgets::Glyph::warning
                                         : message.isSent() || message.isDelivered() ? widgets::Glyph::check
                                                                                     : widgets::Glyph::clock,
                                         16),
                     Gtk::PACK_SHRINK);
  }
  meta->set_halign(Gtk::ALIGN_END);
  content->pack_start(*meta, Gtk::PACK_SHRINK);
  return content;
}

// Gives nothing until readiness has a value; after that smsSender() decides, with the user's
// choice as input.
std::optional<std::string> SmsConversationScreen::sender() const {
  const engine::AsyncValue<WorkflowReadiness> value = container_.read(onboarding::workflowReadinessProvider);
  const WorkflowReadiness* readiness = value.valueOrNull();
  if (!readiness) return std::nullopt;
  return smsSender(*readiness, selectedSender_);
}

// Rebuilds the row above the composer and then shows or hides the composer itself. The states are
// tested from least to most ready: readiness unknown, no number, setup unfinished, several
// numbers, exactly one.
void SmsConversationScreen::renderSetup() {
  const AppLocalizations& t = *texts_;
  widgets::clear(setup_);
  const engine::AsyncValue<WorkflowReadiness> value = container_.read(onboarding::workflowReadinessProvider);
  // An error counts as no readiness even if a value is held beside it. The pointer refers into the
  // local `value`, which therefore has to live as long as it is used.
  const WorkflowReadiness* readiness = value.hasError() ? nullptr : value.valueOrNull();
  const auto notice = [&](const std::string& text, const std::string& action,
                          std::function<void()> onAction) {
    auto* line = label(text, theme::TextRole::bodySmall, theme::css::kTextSecondary);
    line->set_halign(Gtk::ALIGN_START);
    setup_.pack_start(*line, Gtk::PACK_EXPAND_WIDGET);
    // An empty action means a line without a button, which is why the checking notice can pass a
    // null callback.
    if (!action.empty()) {
      auto* button = Gtk::make_managed<Gtk::Button>(action);
      button->get_style_context()->add_class(std::string(theme::css::kTextButton));
      widgets::setAutomationId(*button, "sms.setup.action");
      button->signal_clicked().connect(std::move(onAction));
      setup_.pack_start(*button, Gtk::PACK_SHRINK);
    }
  };
  const auto setUp = [this] { context_.router().push(routes::buildCapability("sms")); };
  if (!readiness) {
    if (value.hasError()) {
      notice(t.phoneSmsSetupCheckFailed(), t.commonRetry(),
             [this] { container_.invalidate(onboarding::workflowReadinessProvider); });
    } else {
      notice(t.workflowChecking(), "", nullptr);
    }
  } else if (readiness->dids().empty()) {
    notice(t.workflowSmsSenderRequired(), t.phoneSmsSetUpTexting(), setUp);
  } else if (smsSendingBlocked(*readiness)) {
    notice(t.phoneSmsFinishSetup(), t.phoneSmsSetUpTexting(), setUp);
  } else if (readiness->dids().size() > 1) {
    auto* from = label(t.workflowSmsSender(), theme::TextRole::labelMedium, theme::css::kTextSecondary);
    setup_.pack_start(*from, Gtk::PACK_SHRINK);
    auto* choice = Gtk::make_managed<Gtk::ComboBoxText>();
    // Stays -1 when the chosen sender is not among the numbers, and the box then opens with
    // nothing selected.
    int active = -1;
    int i = 0;
    for (const auto& number : readiness->dids()) {
      const std::string shown =
          number.label.empty() ? PhoneNumberService::formatForDisplayLtr(number.phone)
                               : t.profileNumbersStatusPair(
                                     number.label, PhoneNumberService::formatForDisplayLtr(number.phone));
      // The phone number is the entry's id and the formatted text only its display, so
      // get_active_id() below returns the number itself.
      choice->append(number.phone, shown);
      if (selectedSender_ == number.phone) active = i;
      ++i;
    }
    // Set before signal_changed is connected, so restoring the choice does not run the handler as
    // if the user had picked it.
    if (active >= 0) choice->set_active(active);
    // sendSteps() refreshes readiness, which can rebuild this row in the middle of a send; the new
    // box then starts out locked. sendFlow() draws the row once more at its end to unlock it.
    choice->set_sensitive(!sending_);
    widgets::setAccessibleName(*choice, t.workflowSmsSender());
    widgets::setAutomationId(*choice, "sms.sender");
    choice->signal_changed().connect([this, choice] { selectedSender_ = choice->get_active_id(); });
    setup_.pack_start(*choice, Gtk::PACK_EXPAND_WIDGET);
  } else {
    // The earlier branches leave exactly one number here, so front() has an element. There is
    // nothing to choose, and the row only names the sender.
    const onboarding::WorkflowNumber only = readiness->dids().front();
    const std::string number = PhoneNumberService::formatForDisplayLtr(only.phone);
    auto* line =
        label(only.label.empty() ? t.phoneSmsFromNumber(number) : t.phoneSmsFromSender(only.label, number),
              theme::TextRole::bodySmall, theme::css::kTextSecondary);
    line->set_halign(Gtk::ALIGN_START);
    widgets::setAutomationId(*line, "sms.sender");
    setup_.pack_start(*line, Gtk::PACK_EXPAND_WIDGET);
  }
  setup_.show_all();
  // Texting that the wallet reports unavailable has no composer.
  const bool available = container_.read(serviceAvailabilityProvider).isAvailable("sms");
  composer_.set_visible(available);
  // No member holds the notice, so it is found by its widget name among the direct children. It is
  // removed on each pass before it may be added again; otherwise repeated updates would stack
  // several of them.
  for (Gtk::Widget* child : get_children())
    if (child->get_name() == "sms.unavailable") gtk_widget_destroy(child->gobj());
  if (!available) {
    auto* unavailable =
        label(t.phoneMessagesSmsUnavailable(), theme::TextRole::bodyMedium, theme::css::kTextSecondary);
    widgets::setAutomationId(*unavailable, "sms.unavailable");
    unavailable->set_margin_bottom(12);
    pack_end(*unavailable, Gtk::PACK_SHRINK);
    unavailable->show();
  }
}

void SmsConversationScreen::updateSendButton() {
  // The field and its change callback are created before the button, and this covers a change that
  // arrives in between.
  if (!sendButton_ || !field_) return;
  const engine::AsyncValue<WorkflowReadiness> value = container_.read(onboarding::workflowReadinessProvider);
  const WorkflowReadiness* readiness = value.hasError() ? nullptr : value.valueOrNull();
  // Readiness that is still loading or has failed does not block the button, since sendSteps()
  // reads it anew before anything is sent.
  const bool blocked = readiness && smsSendingBlocked(*readiness);
  sendButton_->set_sensitive(!utils::trimmedCopy(field_->text()).empty() && !sending_ && !blocked);
}

// Ctrl+Enter gets here without passing through the button, so the tests for blank text and a
// running send are repeated. Unfinished setup is not tested, because sendSteps() answers it by
// opening the setup page.
void SmsConversationScreen::send() {
  const std::string text = utils::trimmedCopy(field_->text());
  if (text.empty() || sending_) return;
  engine::spawn(sendFlow(text), alive_, "send text");
}

// Wraps sendSteps() so that the busy state is set before it runs and cleared after it, whichever
// way it ends.
engine::Task<void> SmsConversationScreen::sendFlow(std::string text) {
  sending_ = true;
  updateSendButton();
  showBusy(true);
  engine::Task<void> sending = sendSteps(std::move(text));
  // settle() hands back a failure as a result instead of throwing it here, so the lines that clear
  // the busy state are reached after a failed send as well.
  const engine::JobOutcome<void> sent = co_await engine::settle(std::move(sending));
  if (sent.failed()) widgets::showApiErrorNotification(*this, *texts_, sent.error());
  // Must be cleared before updateSendButton() and renderSetup(), as both read it to decide whether
  // their controls are enabled.
  sending_ = false;
  showBusy(false);
  updateSendButton();
  renderSetup();
}

// Changes only the look of the button. Whether it can be pressed is decided in updateSendButton()
// from sending_.
void SmsConversationScreen::showBusy(bool busy) { sendButton_->set_opacity(busy ? 0.6 : 1.0); }

// Each early co_return leaves the text in the field, so the user can try again without retyping
// it. The text and the sender are kept in locals, so what was quoted and confirmed is what is
// sent, even if the field changes meanwhile.
engine::Task<void> SmsConversationScreen::sendSteps(std::string text) {
  const AppLocalizations& t = *texts_;
  // Invalidated before it is read, so the decision rests on a new answer and not on the one the
  // row was drawn from.
  container_.invalidate(onboarding::workflowReadinessProvider);
  engine::Task<WorkflowReadiness> fresh = ref_.readFuture(onboarding::workflowReadinessProvider);
  const WorkflowReadiness readiness = co_await std::move(fresh);
  const std::optional<std::string> from = smsSender(readiness, selectedSender_);
  // `from` is dereferenced from here on, so smsSendNeedsSetup() has to hold whenever it is empty.
  // After the setup page closes the flow ends whatever the result was, and the user presses send
  // again.
  if (smsSendNeedsSetup(readiness, from)) {
    engine::Task<std::optional<bool>> setup =
        context_.router().pushForResult<bool>(routes::buildCapability("sms"));
    co_await std::move(setup);
    co_return;
  }
  engine::Task<SMSQuote> asked =
      container_.read(messagesProvider.notifier()).quoteMessage(*from, text, phone_);
  const SMSQuote quote = co_await std::move(asked);
  // The refusal's code is not shown: the user sees the general failure text, and no confirmation
  // is asked.
  if (quote.refusal) {
    widgets::AppNotificationOverlay::show(*this, t.phoneSmsconversationscreenFailedToSendMessage(), true);
    co_return;
  }
  const std::int64_t credits = quote.credits;
  // The button looks normal while the dialog waits for the user, but sending_ is still true, so
  // another send stays refused.
  showBusy(false);
  widgets::ModalContext modal{context_.router().rootNavigator(), texts_, *this};
  engine::Task<bool> confirm = widgets::showAppConfirmDialog(
      modal, widgets::ConfirmDialog{
                 .title = t.phoneSmsConfirmTitle(),
                 .message = t.phoneSmsConfirmBody(PhoneNumberService::formatForDisplayLtr(*from),
                                                  PhoneNumberService::formatForDisplayLtr(phone_),
                                                  i18n::formatCredits(widgets::formatScopeOf(t), credits)),
                 .confirmLabel = t.phoneSmsSendText()});
  const bool confirmed = co_await std::move(confirm);
  if (!confirmed) co_return;
  // Read only after the dialog, since the account can change during the time the user takes to
  // answer.
  const engine::AsyncValue<BasicProfile> profile = container_.read(profileProvider);
  if (const BasicProfile* signedIn = profile.valueOrNull();
      signedIn && signedIn->userId != readiness.userId()) {
    // Another account signed in since the check: nothing is sent for it.
    co_return;
  }
  showBusy(true);
  engine::Task<SMSSendOutcome> sent =
      container_.read(messagesProvider.notifier()).sendMessage(phone_, text, *from);
  const SMSSendOutcome outcome = co_await std::move(sent);
  // Reached for each outcome that sendMessage() returns, failed and unknown included. If it throws
  // instead, the text stays in the field and sendFlow() shows the error.
  field_->controller().setText("");
  // An unknown outcome is told as a plain notice, not as a failure. For a failed one the general
  // text appears only if the provider holds no error, because the watcher in followSources()
  // already shows that error.
  if (outcome == SMSSendOutcome::unknown) {
    widgets::AppNotificationOverlay::show(*this, t.prepaidSMSUnknown());
  } else if (outcome == SMSSendOutcome::failed && !container_.read(messagesProvider).error) {
    widgets::AppNotificationOverlay::show(*this, t.phoneSmsconversationscreenFailedToSendMessage(), true);
  }
}

// The shared selection is closed first, while the screen still exists; leaving it, by onBack_ or
// by the router, comes after.
void SmsConversationScreen::goBack() {
  container_.read(messagesProvider.notifier()).closeConversation();
  if (onBack_) {
    onBack_();
  } else {
    BackNavigation::popOrGo(context_, routes::phone.str());
  }
}

void SmsConversationScreen::call() {
  PhoneActions{texts_, context_, &container_, nullptr}.call(*this, phone_);
}

// Gives Ctrl+Enter and Escape to the whole screen, also when the focus is outside the message
// field. The field's handler sees its keys first and ends Ctrl+Enter there, so one press sends
// once.
bool SmsConversationScreen::on_key_press_event(GdkEventKey* event) {
  if ((event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) &&
      (event->state & GDK_CONTROL_MASK)) {
    send();
    return true;
  }
  if (event->keyval == GDK_KEY_Escape) {
    goBack();
    return true;
  }
  return Gtk::Box::on_key_press_event(event);
}

}  // namespace velmora::phone
