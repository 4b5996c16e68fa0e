/*
 * Shows the AI chat as a header, a body and a composer, drawn from the latest chat state and the
 * service's availability. onChat compares each new state with shown_, stores it and calls render;
 * a change of availability calls render alone. What the user does goes to the notifier through
 * chat(), and its effect on the messages comes back as a new state. Header and body are rebuilt on
 * each render, while the composer's field and button are made once, so a draft survives. Longer
 * actions are coroutines spawned with alive_.
 */
#include "clientcore/features/conversations/ai_chat_screen.h"

#include <glibmm/main.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/spinner.h>

#include <utility>

#include "clientcore/core/adaptive/window_size_class.h"
#include "clientcore/core/i18n/format_scope.h"
#include "clientcore/core/i18n/locale.h"
#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/chat_message_rows.h"
#include "clientcore/core/views/legal_links_footer.h"
#include "clientcore/core/views/prepaid_notice.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/views/state/ai_text_input.h"
#include "clientcore/core/views/typing_dots.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/markdown_text.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/page_frame.h"
#include "clientcore/core/widgets/widget_css.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::conversations::chat {
namespace {

// Messages and composer both keep a 16 margin on each side, which leaves 752 - 32 = 720 for them
// at full width.
constexpr int kMaxContentWidth = 752;
constexpr const char* kAiText = "ai_text";

// The button is managed, so the container it is packed into takes ownership. The tooltip carries
// the wording, as the button itself shows just a glyph.
Gtk::Button* iconButton(widgets::Glyph glyph, const std::string& tooltip, const std::string& id) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  widgets::setGlyphOnly(*button, glyph, 20, tooltip);
  button->get_style_context()->add_class(std::string(theme::css::kIconButton));
  widgets::setAutomationId(*button, id);
  return button;
}

}  // namespace

AiChatScreen::AiChatScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                           engine::ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      texts_(std::move(texts)),
      context_(std::move(context)),
      container_(container),
      ref_(container) {
  widgets::setAutomationId(*this, "aiChat");
  get_style_context()->add_class(std::string(theme::css::kPageBackground));
  header_.set_margin_start(8);
  header_.set_margin_end(8);
  header_.set_margin_top(8);
  header_.set_margin_bottom(4);
  column_.pack_start(header_, Gtk::PACK_SHRINK);
  column_.pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
  // Both builders come before the watches, whose callbacks reach render and through it use field_
  // and sendButton_.
  buildComposer();
  buildBottom();
  engine::watchWidget(ref_, aiChatProvider, GTK_WIDGET(gobj()),
                      [this](const AiChatState& state) { onChat(state); });
  engine::watchWidget(ref_, serviceAvailabilityProvider, GTK_WIDGET(gobj()),
                      [this](const ServiceAvailability&) { render(); });
  show_all();
  // Opened after the watches are in place, so the state changes this causes reach onChat.
  chat().open();
  // A wide window puts the caret into the composer; a compact one leaves the keyboard closed.
  Glib::signal_idle().connect_once([this, alive = alive_.lifetime()] {
    // The idle callback may run after the screen is gone, so the lifetime is checked before any
    // member is used. Focus waits for the idle because during construction the screen is not in a
    // window yet.
    if (alive.expired()) return;
    if (!adaptive::isCompact(*this) && available()) field_->editable().grab_focus();
  });
}

void AiChatScreen::buildComposer() {
  const AppLocalizations& t = *texts_;
  field_ = Gtk::make_managed<widgets::AppTextField>(
      texts_, widgets::AppTextFieldOptions{.hint = t.chatAichatscreenMessageAi(),
                                           .keyboardType = widgets::KeyboardType::multiline,
                                           .inputAction = widgets::InputAction::send,
                                           .capitalization = widgets::Capitalization::sentences,
                                           .maxLines = 4,
                                           .minLines = 1,
                                           .inputFormatters = {CodePointLimitFormatter{}},
                                           .onChanged = [this](const std::string&) { updateComposer(); }});
  widgets::setAutomationId(*field_, "aiChat.composer");
  // Enter sends; Shift+Enter writes a new line.
  field_->editable().signal_key_press_event().connect(
      [this](GdkEventKey* event) {
        // The handler is connected to run before the text widget's own key handling. Returning
        // true therefore keeps Enter from also adding a line, even when the notifier does not take
        // the text; returning false leaves other keys to the widget.
        if ((event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) &&
            !(event->state & GDK_SHIFT_MASK)) {
          sendComposer();
          return true;
        }
        return false;
      },
      false);
  composerRow_.pack_start(*field_, Gtk::PACK_EXPAND_WIDGET);
  sendButton_ = iconButton(widgets::Glyph::paperPlaneTilt, t.commonSend(), "aiChat.send");
  // The helper gives the button the icon style; Send wears the filled style instead, so the first
  // class is taken off.
  sendButton_->get_style_context()->remove_class(std::string(theme::css::kIconButton));
  sendButton_->get_style_context()->add_class(std::string(theme::css::kFilledButton));
  // Keeps Send level with the last line as the field grows from one line to four.
  sendButton_->set_valign(Gtk::ALIGN_END);
  sendButton_->signal_clicked().connect([this] { sendComposer(); });
  composerRow_.pack_start(*sendButton_, Gtk::PACK_SHRINK);
  // Remembers the height for the notice that replaces the composer in renderBottom. A hidden row
  // gets no allocation, so the last height it had on screen is kept.
  composerRow_.signal_size_allocate().connect(
      [this](Gtk::Allocation& allocation) { composerHeight_ = allocation.get_height(); });
}

void AiChatScreen::buildBottom() {
  theme::applyTextRole(counter_, theme::TextRole::bodySmall);
  counter_.set_halign(Gtk::ALIGN_END);
  // The screen's show_all would otherwise reveal the counter and the unavailable notice; both are
  // shown explicitly when they are needed.
  counter_.set_no_show_all(true);
  widgets::setAutomationId(counter_, "aiChat.counter");
  bottom_.set_margin_start(16);
  bottom_.set_margin_end(16);
  bottom_.set_margin_top(8);
  bottom_.set_margin_bottom(12);
  bottom_.pack_start(composerRow_, Gtk::PACK_SHRINK);
  bottom_.pack_start(counter_, Gtk::PACK_SHRINK);
  unavailable_.set_no_show_all(true);
  bottom_.pack_start(unavailable_, Gtk::PACK_SHRINK);
  column_.pack_start(bottom_, Gtk::PACK_SHRINK);
  // The whole column is wrapped, so header, messages and composer share one width limit.
  auto* constrained = Gtk::make_managed<widgets::ConstrainedContent>(column_, kMaxContentWidth, true);
  pack_start(*constrained, Gtk::PACK_EXPAND_WIDGET);
}

AiChatScreen::~AiChatScreen() = default;

// Reads the current value at each call and subscribes to nothing; the watch set up in the
// constructor is what redraws the screen on a change.
bool AiChatScreen::available() const {
  return container_.read(serviceAvailabilityProvider).isAvailable(kAiText);
}

AiChatNotifier& AiChatScreen::chat() { return ref_.read(aiChatProvider.notifier()); }

void AiChatScreen::onChat(const AiChatState& state) {
  // On the first state, shown_ is still its default, so a difference would mean nothing; watching_
  // suppresses both reactions then. These comparisons have to come before shown_ is overwritten.
  const bool replyMoved = watching_ && state.isReplying != shown_.isReplying;
  // Compares refusals and not the text, so the same text refused again is noticed as long as
  // refusals has moved.
  const bool refused = watching_ && state.refusals != shown_.refusals && state.refusedText;
  // A chat that had messages and now has none starts over: the prompts appear again if the service
  // is available when the empty page is built.
  if (!shown_.messages.empty() && state.messages.empty()) promptsShown_ = false;
  shown_ = state;
  watching_ = true;
  render();
  // Accepted text is cleared from the field at once, so a later refusal gives it back. If the user
  // has already begun a new draft, that draft is kept and the refused text is not restored.
  if (refused && field_->text().empty()) {
    field_->controller().setText(*state.refusedText);
    field_->editable().grab_focus();
    updateComposer();
  }
  // Runs when a reply starts and again when it ends. It has to follow render, which replaces the
  // scroller.
  if (replyMoved) scrollToNewest();
}

// Takes no state as a parameter and works from shown_ and available(), so both watches can call
// it.
void AiChatScreen::render() {
  renderHeader();
  renderBody();
  renderBottom();
}

void AiChatScreen::renderHeader() {
  const AppLocalizations& t = *texts_;
  widgets::clear(header_);
  auto* back = Gtk::make_managed<widgets::AppBackButton>(
      t, widgets::AppBackButtonOptions{.onPressed = [this] { goBack(); }, .hideUnderTitleBar = true});
  // Beside the title bar's own Back the page shows none of its own; a compact window, without the bar,
  // shows it.
  widgets::setAutomationId(*back, "aiChat.back");
  header_.pack_start(*back, Gtk::PACK_SHRINK);
  auto* title = widgets::chatText(t.profileBundleAiChatIncluded(), theme::TextRole::titleLarge);
  title->set_valign(Gtk::ALIGN_CENTER);
  widgets::markHeading(*title);
  // Without its Back the title starts where the messages and the composer do, 16 in from the page's edge.
  const auto inset = [title, back] { title->set_margin_start(back->get_visible() ? 0 : 8); };
  // The back button can change its visibility after this render, so the title's margin follows its
  // signals. With the header's own margin of 8, the title's 8 makes the 16.
  back->signal_show().connect(inset);
  back->signal_hide().connect(inset);
  // The signals report changes alone, so the starting margin is set by hand.
  inset();
  header_.pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  const AiChatState& state = shown_;
  if (!state.messages.empty()) {
    auto* clear = iconButton(widgets::Glyph::trash, t.chatClearChatAction(), "aiChat.clear");
    // Disabled while the chat is busy; confirmClear checks the same condition before asking.
    clear->set_sensitive(!state.busy());
    clear->signal_clicked().connect([this] { engine::spawn(confirmClear(), alive_, "clear chat"); });
    header_.pack_start(*clear, Gtk::PACK_SHRINK);
  }
  header_.show_all();
}

void AiChatScreen::renderBody() {
  const AppLocalizations& t = *texts_;
  const AiChatState& state = shown_;
  // A negative value means there was no list before. Zero cannot serve for that, as it is a real
  // position at the top.
  double keptScroll = -1;
  if (scroller_) keptScroll = scroller_->get_vadjustment()->get_value();
  // The old scroller goes away with the body's children, so its offset is read first and the
  // pointer reset. It stays null unless messageList makes a new one.
  scroller_ = nullptr;
  widgets::clear(body_);
  Gtk::Widget* view = nullptr;
  // The order decides what wins. Restoring comes before everything else, and existing messages
  // come before a restore error, so the error page appears just when there is nothing to read.
  if (state.isRestoring) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->start();
    spinner->set_size_request(32, 32);
    spinner->set_halign(Gtk::ALIGN_CENTER);
    spinner->set_valign(Gtk::ALIGN_CENTER);
    widgets::setAutomationId(*spinner, "aiChat.restoring");
    view = spinner;
  } else if (!state.messages.empty()) {
    view = messageList();
  } else if (state.restoreError) {
    view = Gtk::make_managed<widgets::RecoveryErrorView>(
        state.restoreError, [this] { chat().restore(); }, t,
        widgets::RecoveryErrorOptions{.errorTitle = t.aiChatLoadFailed(),
                                      .padding = widgets::Insets::all(24)});
    view->set_valign(Gtk::ALIGN_CENTER);
    widgets::setAutomationId(*view, "aiChat.restoreError");
  } else {
    view = emptyState();
  }
  body_.pack_start(*view, Gtk::PACK_EXPAND_WIDGET);
  body_.show_all();
  if (scroller_ && keptScroll >= 0) scroller_->get_vadjustment()->set_value(keptScroll);
}

Gtk::Widget* AiChatScreen::emptyState() {
  const AppLocalizations& t = *texts_;
  const bool open = available();
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  box->set_valign(Gtk::ALIGN_CENTER);
  box->set_halign(Gtk::ALIGN_CENTER);
  box->set_margin_start(24);
  box->set_margin_end(24);
  widgets::setAutomationId(*box, "aiChat.empty");
  box->pack_start(*widgets::makeGlyph(widgets::Glyph::sparkle, 32), Gtk::PACK_SHRINK);
  auto* heading = widgets::chatText(t.chatAichatscreenHowCanIHelpYouToday(), theme::TextRole::titleLarge);
  heading->set_justify(Gtk::JUSTIFY_CENTER);
  heading->set_xalign(0.5);
  widgets::markHeading(*heading);
  box->pack_start(*heading, Gtk::PACK_SHRINK);
  // Once the prompts have been offered they stay, disabled, if the service drops out, so the page
  // keeps its layout. If the service was unavailable from the start they are left out. onChat
  // resets the flag when a chat is emptied.
  if (open) promptsShown_ = true;
  if (promptsShown_) {
    const std::string prompts[] = {t.aiChatPromptCreateTaskTomorrow(), t.aiChatPromptSearchMyEmails(),
                                   t.aiChatPromptWhatMeetingsToday(), t.aiChatPromptAddEventAt3pm()};
    int index = 0;
    for (const std::string& prompt : prompts) {
      auto* chip = Gtk::make_managed<Gtk::Button>(prompt);
      chip->get_style_context()->add_class(std::string(theme::css::kOutlinedButton));
      chip->set_sensitive(open);
      widgets::setAutomationId(*chip, "aiChat.prompt." + std::to_string(index++));
      // A prompt fills the field and is not sent, so the user can still change it. The string is
      // captured by value because the array ends with this method.
      chip->signal_clicked().connect([this, prompt] {
        field_->controller().setText(prompt);
        field_->editable().grab_focus();
        // The field may be backed by a text view or by a single-line entry, and each moves its
        // caret differently; -1 means the end for an entry.
        if (auto* view = field_->textView()) {
          Glib::RefPtr<Gtk::TextBuffer> buffer = view->get_buffer();
          buffer->place_cursor(buffer->end());
        } else if (auto* entry = field_->entry()) {
          entry->set_position(-1);
        }
        updateComposer();
      });
      box->pack_start(*chip, Gtk::PACK_SHRINK);
    }
  }
  return box;
}

Gtk::Widget* AiChatScreen::messageList() {
  const AppLocalizations& t = *texts_;
  const AiChatState& state = shown_;
  scroller_ = Gtk::make_managed<Gtk::ScrolledWindow>();
  // Without horizontal scrolling the rows are held to the scroller's width, so long messages have
  // to wrap.
  scroller_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  rows->set_margin_start(16);
  rows->set_margin_end(16);
  rows->set_margin_top(8);
  rows->set_margin_bottom(8);
  // A chat shorter than the page sits at the bottom, next to the composer.
  rows->set_valign(Gtk::ALIGN_END);
  widgets::setAutomationId(*rows, "aiChat.list");
  // A cursor means that older turns can be fetched. While they load, the spinner takes the
  // button's place, so a second request cannot be started from here.
  if (state.olderCursor) {
    if (state.isLoadingOlder) {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->start();
      spinner->set_halign(Gtk::ALIGN_CENTER);
      rows->pack_start(*spinner, Gtk::PACK_SHRINK);
    } else {
      auto* earlier = Gtk::make_managed<Gtk::Button>(t.aiChatShowEarlier());
      earlier->get_style_context()->add_class(std::string(theme::css::kTextButton));
      earlier->set_halign(Gtk::ALIGN_CENTER);
      widgets::setAutomationId(*earlier, "aiChat.showEarlier");
      earlier->signal_clicked().connect(
          [this] { engine::spawn(loadEarlier(), alive_, "older AI chat turns"); });
      rows->pack_start(*earlier, Gtk::PACK_SHRINK);
    }
  }
  // The flag marks the newest message: of three, it is true for index 2. rowView uses it to decide
  // where an error's actions belong.
  for (std::size_t i = 0; i < state.messages.size(); ++i)
    rows->pack_start(*rowView(state.messages[i], i + 1 == state.messages.size()), Gtk::PACK_SHRINK);
  if (state.isReplying) {
    auto* dots = Gtk::make_managed<widgets::TypingDots>(t.chatAssistantReplying());
    widgets::setAutomationId(*dots, "aiChat.replying");
    rows->pack_start(*dots, Gtk::PACK_SHRINK);
  }
  scroller_->add(*rows);
  return scroller_;
}

// Builds one of three rows: a bubble for the user, an error with its notes, or a reply in Markdown
// with a copy button. User messages are tested first, so the error fields are not looked at for
// them.
Gtk::Widget* AiChatScreen::rowView(const ChatMessage& message, bool last) {
  const AppLocalizations& t = *texts_;
  if (message.isUser) {
    Gtk::Box* bubble =
        widgets::chatUserBubble(message.text, get_direction() == Gtk::TEXT_DIR_RTL, "aiChat.row.user");
    widgets::setAccessibleName(*bubble, t.navigationYou());
    return bubble;
  }
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  column->set_halign(Gtk::ALIGN_FILL);
  if (message.isError) {
    widgets::setAutomationId(*column, "aiChat.row.error");
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* icon = widgets::makeGlyph(widgets::Glyph::warningCircle, 20);
    icon->get_style_context()->add_class(std::string(theme::css::kDangerText));
    icon->set_valign(Gtk::ALIGN_START);
    line->pack_start(*icon, Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    if (message.fundingNotice)
      texts->pack_start(
          *widgets::chatText(*message.fundingNotice, theme::TextRole::bodySmall, theme::css::kTextSecondary),
          Gtk::PACK_SHRINK);
    texts->pack_start(*widgets::chatText(message.text, theme::TextRole::bodyMedium), Gtk::PACK_SHRINK);
    if (message.retryNote)
      texts->pack_start(
          *widgets::chatText(*message.retryNote, theme::TextRole::bodySmall, theme::css::kTextSecondary),
          Gtk::PACK_SHRINK);
    line->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    column->pack_start(*line, Gtk::PACK_SHRINK);
    // An older error keeps its text but loses its buttons, because retry() takes no message and so
    // could not be tied to an earlier row. Limiting the live region to the newest row keeps old
    // errors from being marked for announcement when the list is rebuilt.
    if (last) {
      widgets::markLiveRegion(*column);
      auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      // The icon's 20 and the spacing of 8 add up to 28, so the buttons start under the error
      // text.
      actions->set_margin_start(28);
      // Captures locals by reference, which works because the helper is called just within this
      // method. The handlers passed to it outlive the call and capture this instead.
      const auto action = [&](const std::string& text, const std::string& id, std::function<void()> onPress) {
        auto* button = Gtk::make_managed<Gtk::Button>(text);
        button->get_style_context()->add_class(std::string(theme::css::kOutlinedButton));
        widgets::setAutomationId(*button, id);
        button->signal_clicked().connect(std::move(onPress));
        actions->pack_start(*button, Gtk::PACK_SHRINK);
        return button;
      };
      // A missing plan comes first and hides the other two actions. Without it, adding credits and
      // retrying can be offered side by side.
      if (message.needsPlan) {
        action(t.prepaidViewPlans(), "aiChat.viewPlans",
               [this] { context_.router().go(routes::profileTab(1)); });
      } else {
        // The purchase parameter is joined with an ampersand, so the profile route must already
        // carry a query string.
        if (message.needsCredits)
          action(t.prepaidAddCredits(), "aiChat.addCredits",
                 [this] { context_.router().push(routes::profileTab(1) + "&buy=credits"); });
        if (message.canRetry) {
          // canRetry on the message decides whether the button exists; the notifier decides
          // whether it can be pressed at the moment of drawing.
          Gtk::Button* retry = action(t.commonRetry(), "aiChat.retry", [this] { chat().retry(); });
          retry->set_image(*widgets::makeGlyph(widgets::Glyph::arrowClockwise, 16));
          retry->set_always_show_image(true);
          retry->set_sensitive(chat().canRetry());
        }
      }
      if (!actions->get_children().empty()) column->pack_start(*actions, Gtk::PACK_SHRINK);
    }
    return column;
  }
  widgets::setAutomationId(*column, "aiChat.row.reply");
  widgets::setAccessibleName(*column, t.callShareSpeakerAi());
  if (message.fundingNotice)
    column->pack_start(
        *widgets::chatText(*message.fundingNotice, theme::TextRole::bodySmall, theme::css::kTextSecondary),
        Gtk::PACK_SHRINK);
  auto* reply = Gtk::make_managed<widgets::MarkdownText>(
      message.text,
      widgets::MarkdownTextOptions{.texts = texts_.get(),
                                   .openLink = [this](const std::string& url) { openLink(url); }});
  column->pack_start(*reply, Gtk::PACK_SHRINK);
  // The handler keeps its own copy of the text, because message refers into shown_, which the next
  // state overwrites.
  column->pack_start(*widgets::chatCopyButton(t.commonCopy(), 20, "aiChat.copy",
                                              [this, text = message.text] { copyReply(text); }),
                     Gtk::PACK_SHRINK);
  return column;
}

void AiChatScreen::renderBottom() {
  const bool open = available();
  // Hiding the row leaves the field and its draft in place, so the text is there again when the
  // service returns.
  composerRow_.set_visible(open);
  if (open) {
    unavailable_.hide();
    // Whether the text can be sent may have changed with the chat's state, even though the text
    // itself did not.
    updateComposer();
    return;
  }
  counter_.hide();
  // The notice is rebuilt on each render while the service is unavailable, so the previous one is
  // removed first. Its height is left natural if the composer was never laid out, and its width is
  // not forced.
  widgets::clear(unavailable_);
  auto* notice = Gtk::make_managed<widgets::PrepaidNotice>(
      widgets::PrepaidNoticeOptions{.message = texts_->prepaidServiceUnavailable()});
  widgets::setAutomationId(*notice, "aiChat.unavailable");
  // The notice keeps the composer's height, so the list does not jump.
  if (composerHeight_ > 0) notice->set_size_request(-1, composerHeight_);
  unavailable_.pack_start(*notice, Gtk::PACK_SHRINK);
  // buildBottom excluded this box from show_all, and that also applies to a call on the box
  // itself, so the exclusion is lifted first.
  unavailable_.set_no_show_all(false);
  unavailable_.show_all();
}

// Called for each edit, after a prompt or a refused text is put in, and from renderBottom, so the
// Send button and the counter follow both the text and the chat's state.
void AiChatScreen::updateComposer() {
  const std::string text = field_->text();
  sendButton_->set_sensitive(chat().canSend(text));
  const i18n::FormatScope scope{.locale = i18n::parseLocaleTag(texts_->localeName()),
                                .catalog = texts_.get()};
  const std::optional<AiTextCounter> counter = aiTextCounter(scope, chatInputLength(text));
  // Assistive technology gets the plain number left. With no counter the name is left as it was,
  // and the empty value is passed on to showChatCounter.
  if (counter) widgets::setAccessibleName(counter_, std::to_string(counter->remaining));
  widgets::showChatCounter(counter_, counter);
}

void AiChatScreen::sendComposer() {
  // The field is cleared just when the notifier accepts the text. Enter reaches this even while
  // Send is disabled, so the result of send, and not the button, protects the draft.
  if (chat().send(field_->text())) field_->controller().clear();
}

void AiChatScreen::scrollToNewest() { widgets::scrollChatToNewest(alive_, scroller_); }

void AiChatScreen::copyReply(const std::string& text) {
  widgets::copyChatText(container_, *this, text, texts_->chatAichatscreenMessageCopiedToClipboard());
}

void AiChatScreen::openLink(const std::string& url) {
  engine::spawn(widgets::openHttpsLink(container_.read(urlLauncherProvider), url), alive_, "chat link");
}

engine::Task<void> AiChatScreen::loadEarlier() {
  engine::Task<bool> loading = chat().showEarlier();
  // Success needs nothing here, as the older messages arrive through onChat; false brings up the
  // notification.
  if (!co_await std::move(loading))
    widgets::AppNotificationOverlay::show(*this, texts_->aiChatEarlierLoadFailed(), true);
}

engine::Task<void> AiChatScreen::confirmClear() {
  const AppLocalizations& t = *texts_;
  // The state may have become busy since the button was drawn, so it is checked again before the
  // dialog opens.
  if (shown_.busy()) co_return;
  const widgets::ModalContext modal{context_.router().rootNavigator(), texts_, *this};
  engine::Task<bool> asking = widgets::showAppConfirmDialog(
      modal, widgets::ConfirmDialog{.title = t.chatAichatscreenClearChat(),
                                    .message = t.chatAichatscreenThisWillClearAllMessagesInTh(),
                                    .confirmLabel = t.chatClearChatAction(),
                                    .destructive = true});
  // Declining ends here with the chat unchanged.
  if (!co_await std::move(asking)) co_return;
  engine::Task<bool> clearing = chat().clear();
  // After a successful clear the empty state comes through onChat, which also resets the prompts;
  // a failure is reported over the page.
  if (!co_await std::move(clearing))
    widgets::AppNotificationOverlay::show(*this, t.aiChatClearFailed(), true);
}

void AiChatScreen::goBack() { BackNavigation::popOrGo(context_, routes::buildCapability("ai_assistant")); }

}  // namespace velmora::conversations::chat
