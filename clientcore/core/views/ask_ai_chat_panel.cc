/*
 * Draws the Ask AI chat around an AskAiController, which holds the messages, so the widgets here
 * are only a picture of its state. A question typed in the field goes to the controller through
 * send(); the controller answers through the hooks given in the constructor, and each reported
 * change runs render(), which rebuilds the exchange area and refreshes the input row. The header,
 * the exchange box and the input are packed once, in that order, and the field and send button
 * have to exist before a hook runs. CollapsedChatRail stands apart: it is a button that only calls
 * its callback.
 */
#include "clientcore/core/views/ask_ai_chat_panel.h"

#include <glibmm/main.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/spinner.h>

#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/i18n/format_scope.h"
#include "clientcore/core/i18n/locale.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/chat_message_rows.h"
#include "clientcore/core/views/legal_links_footer.h"
#include "clientcore/core/views/state/ai_text_input.h"
#include "clientcore/core/views/typing_dots.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/input_decoration.h"
#include "clientcore/core/widgets/markdown_text.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/widget_css.h"
#include "engine/async/spawn.h"

namespace velmora::widgets {
namespace {}  // namespace

AskAiChatPanel::AskAiChatPanel(std::shared_ptr<const AppLocalizations> texts,
                               engine::ProviderContainer& container, AskAiChatPanelConfig config)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8),
      texts_(std::move(texts)),
      container_(container),
      config_(std::move(config)) {
  setAutomationId(*this, "askAi.panel");
  // The hooks capture the panel and read field_ only when they run. field_ is null until
  // buildInput(), so nothing that makes the controller call a hook may move above that call.
  controller_ = std::make_unique<AskAiController>(
      container_.read(apiClientProvider), texts_,
      AskAiHooks{.onChanged = [this] { render(); },
                 .fieldText = [this] { return field_->text(); },
                 .returnToField =
                     [this](const std::string& text) {
                       field_->controller().setText(text);
                       // The cursor goes behind the returned text so that typing continues there;
                       // the check covers a field that has no text view.
                       if (auto* view = field_->textView())
                         view->get_buffer()->place_cursor(view->get_buffer()->end());
                       // Called explicitly so that the counter fits the returned text whether or
                       // not setText() reports a change.
                       updateInput();
                     },
                 .scrollToBottom = [this] { scrollToBottom(); }});
  buildHeader();
  pack_start(exchange_, Gtk::PACK_EXPAND_WIDGET);
  buildInput();
  controller_->setConversation(config_.conversationId, config_.isLive);
  show_all();
  if (config_.autofocus) {
    // The timer is not tied to the panel, which may be gone after 350 ms, so the lambda tests the
    // lifetime before it touches field_. The order of the two conditions matters for that reason.
    // A field that is still disabled, as it is without a conversation, gets no focus, and the
    // timer does not try again later.
    Glib::signal_timeout().connect_once(
        [this, alive = alive_.lifetime()] {
          if (!alive.expired() && field_->is_sensitive()) field_->editable().grab_focus();
        },
        350);
  }
}

void AskAiChatPanel::buildHeader() {
  if (!config_.showHeader) return;
  const AppLocalizations& t = *texts_;
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  header->set_size_request(-1, 48);
  auto* title = chatText(t.dashboardAskaichatpanelAskAi(), theme::TextRole::titleMedium);
  title->set_valign(Gtk::ALIGN_CENTER);
  markHeading(*title);
  header->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  // onHide is tested here once. The handler below can then call it unchecked, because
  // setConversation() later changes only the id and the live flag in config_.
  if (config_.onHide) {
    auto* hide = Gtk::make_managed<Gtk::Button>();
    setGlyphOnly(*hide, Glyph::sidebarSimple, 20, t.askAiHidePanel());
    hide->get_style_context()->add_class(std::string(theme::css::kIconButton));
    setAutomationId(*hide, "askAi.hide");
    hide->signal_clicked().connect([this] { config_.onHide(); });
    header->pack_start(*hide, Gtk::PACK_SHRINK);
  }
  pack_start(*header, Gtk::PACK_SHRINK);
}

void AskAiChatPanel::buildInput() {
  const AppLocalizations& t = *texts_;
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  card->get_style_context()->add_class(std::string(theme::css::kCard));
  setWidgetCss(*card, "padding: 6px;");
  // Each edit leads to updateInput(), which also uses sendButton_, so the field must not be given
  // text before the button below has been made.
  field_ = Gtk::make_managed<AppTextField>(
      texts_, AppTextFieldOptions{.keyboardType = KeyboardType::multiline,
                                  .inputAction = InputAction::send,
                                  .capitalization = Capitalization::sentences,
                                  .maxLines = 4,
                                  .minLines = 1,
                                  .inputFormatters = {CodePointLimitFormatter{}},
                                  .onChanged = [this](const std::string&) { updateInput(); }});
  setAutomationId(*field_, "askAi.field");
  // The last argument, false, puts this handler ahead of the text view's own, which would
  // otherwise insert a line break first. Returning true then stops the key, even when the
  // controller refuses the question. With Shift held the handler returns false, and the text view
  // adds the new line.
  field_->editable().signal_key_press_event().connect(
      [this](GdkEventKey* event) {
        if ((event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) &&
            !(event->state & GDK_SHIFT_MASK)) {
          send();
          return true;
        }
        return false;
      },
      false);
  card->pack_start(*field_, Gtk::PACK_EXPAND_WIDGET);
  sendButton_ = Gtk::make_managed<Gtk::Button>();
  sendButton_->get_style_context()->add_class(std::string(theme::css::kFilledButton));
  sendButton_->set_valign(Gtk::ALIGN_END);
  sendButton_->set_tooltip_text(t.askAiSendQuestion());
  setAccessibleName(*sendButton_, t.askAiSendQuestion());
  setAutomationId(*sendButton_, "askAi.send");
  sendButton_->signal_clicked().connect([this] { send(); });
  card->pack_start(*sendButton_, Gtk::PACK_SHRINK);
  auto* input = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  input->pack_start(*card, Gtk::PACK_SHRINK);
  theme::applyTextRole(counter_, theme::TextRole::bodySmall);
  counter_.set_halign(Gtk::ALIGN_END);
  // Keeps the constructor's show_all() from revealing the counter; showChatCounter() alone decides
  // whether it is seen.
  counter_.set_no_show_all(true);
  setAutomationId(counter_, "askAi.counter");
  input->pack_start(counter_, Gtk::PACK_SHRINK);
  pack_start(*input, Gtk::PACK_SHRINK);
}

// Members are destroyed in reverse order of declaration: alive_ goes first, then controller_,
// while the label, the exchange box and the field its hooks refer to still exist.
AskAiChatPanel::~AskAiChatPanel() = default;

void AskAiChatPanel::setConversation(std::optional<std::string> conversationId, bool isLive) {
  // The id is copied here because it is moved into the controller two lines below. Nothing is
  // redrawn directly; the view follows when the controller calls its onChanged hook.
  config_.conversationId = conversationId;
  config_.isLive = isLive;
  controller_->setConversation(std::move(conversationId), isLive);
}

void AskAiChatPanel::send() {
  // The field is emptied only when the controller accepts the question, so refused text stays
  // there to be edited or sent again.
  if (controller_->send(field_->text())) field_->controller().clear();
}

void AskAiChatPanel::render() {
  renderExchange();
  updateInput();
}

// Rebuilds the whole exchange area instead of patching rows, so every row, index and button state
// below comes from the controller's current state.
void AskAiChatPanel::renderExchange() {
  const AppLocalizations& t = *texts_;
  double kept = -1;
  if (scroller_) kept = scroller_->get_vadjustment()->get_value();
  // The old scroller is destroyed with the children of exchange_, so the pointer is dropped first.
  // The placeholder branch returns without making a new one, which leaves scroller_ null for as
  // long as that line shows.
  scroller_ = nullptr;
  widgets::clear(exchange_);
  // A missing conversation outranks the live flag: a live panel whose id has not arrived yet says
  // that the chat is available shortly, not that the user can ask about the call. While a question
  // is being sent the placeholder is skipped even if the list is empty, so that the typing dots
  // can show.
  if (controller_->messages().empty() && !controller_->sending()) {
    const std::string line = !controller_->hasConversation() ? t.dashboardAskaichatpanelAvailableShortly()
                             : controller_->isLive()         ? t.dashboardAskaichatpanelAskAboutCall()
                                                     : t.dashboardAskaichatpanelAskAboutConversation();
    auto* empty = chatText(line, theme::TextRole::bodyMedium, theme::css::kTextSecondary);
    empty->set_valign(Gtk::ALIGN_START);
    empty->set_margin_top(8);
    setAutomationId(*empty, "askAi.empty");
    exchange_.pack_start(*empty, Gtk::PACK_EXPAND_WIDGET);
    exchange_.show_all();
    return;
  }
  scroller_ = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // Keeps the scroller itself from being a stop of its own when the user moves through the panel
  // with the keyboard.
  scroller_->set_can_focus(false);
  auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  rows->set_margin_top(4);
  rows->set_margin_bottom(4);
  // Rows are tied to messages by position. The retry handler keeps that index, which stays right
  // because a change reported by the controller rebuilds all rows.
  for (std::size_t i = 0; i < controller_->messages().size(); ++i)
    rows->pack_start(*rowView(i), Gtk::PACK_SHRINK);
  // The dots are not a message: they follow the last row, have no index and vanish with the first
  // render after sending ends.
  if (controller_->sending()) {
    auto* pending = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    pending->pack_start(*Gtk::make_managed<TypingDots>(t.askAiAnswering()), Gtk::PACK_SHRINK);
    setWidgetCss(*pending, chatBubbleCss(false, get_direction() == Gtk::TEXT_DIR_RTL, false));
    pending->set_halign(Gtk::ALIGN_START);
    setAutomationId(*pending, "askAi.pending");
    rows->pack_start(*pending, Gtk::PACK_SHRINK);
  }
  scroller_->add(*rows);
  exchange_.pack_start(*scroller_, Gtk::PACK_EXPAND_WIDGET);
  exchange_.show_all();
  if (kept >= 0) scroller_->get_vadjustment()->set_value(kept);
}

// Turns one message into a row: a question becomes a bubble, an error a line with an optional
// retry, and anything else a Markdown bubble with a copy button. `message` refers into the
// controller's list, so handlers that outlive this call must keep a copy or the index, never the
// reference.
Gtk::Widget* AskAiChatPanel::rowView(std::size_t index) {
  const AppLocalizations& t = *texts_;
  const AskAiMessage& message = controller_->messages()[index];
  const bool rtl = get_direction() == Gtk::TEXT_DIR_RTL;
  if (message.isUser) return chatUserBubble(message.text, rtl, "askAi.row.question");
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  // The notice is added before the error and answer branches part, so both kinds of row can carry
  // one above their text.
  if (message.notice)
    column->pack_start(*chatText(*message.notice, theme::TextRole::bodySmall, theme::css::kTextSecondary),
                       Gtk::PACK_SHRINK);
  if (message.isError) {
    setAutomationId(*column, "askAi.row.error");
    markLiveRegion(*column);
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* icon = makeGlyph(Glyph::warning, 18);
    icon->get_style_context()->add_class(std::string(theme::css::kDangerText));
    line->pack_start(*icon, Gtk::PACK_SHRINK);
    line->pack_start(*chatText(message.text, theme::TextRole::bodyMedium), Gtk::PACK_EXPAND_WIDGET);
    if (message.retryQuestion) {
      auto* retry = Gtk::make_managed<Gtk::Button>(t.commonRetry());
      retry->get_style_context()->add_class(std::string(theme::css::kTextButton));
      // Sending changes trigger a render, so the rebuilt button picks up the new state and needs
      // no update of its own.
      retry->set_sensitive(!controller_->sending());
      setAutomationId(*retry, "askAi.retry");
      retry->signal_clicked().connect([this, index] { controller_->retry(index); });
      line->pack_start(*retry, Gtk::PACK_SHRINK);
    }
    column->pack_start(*line, Gtk::PACK_SHRINK);
    return column;
  }
  setAutomationId(*column, "askAi.row.answer");
  auto* bubble = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // MarkdownText gets a bare pointer to the texts. It stays valid because texts_ is declared
  // before exchange_ and therefore outlives the rows inside it.
  bubble->pack_start(
      *Gtk::make_managed<MarkdownText>(
          message.text,
          MarkdownTextOptions{.texts = texts_.get(),
                              .openLink =
                                  [this](const std::string& url) {
                                    // The task is bound to the panel's alive_ and not to the row,
                                    // which the next render replaces while the link may still be
                                    // opening.
                                    engine::spawn(openHttpsLink(container_.read(urlLauncherProvider), url),
                                                  alive_, "answer link");
                                  }}),
      Gtk::PACK_SHRINK);
  setWidgetCss(*bubble, chatBubbleCss(false, rtl, false));
  bubble->set_halign(Gtk::ALIGN_START);
  column->pack_start(*bubble, Gtk::PACK_SHRINK);
  // Only the newest answer is a live region. All rows are made anew on each render, so marking
  // older answers too would present them as fresh news again.
  if (controller_->latestAnswer() == index) markLiveRegion(*column);
  column->pack_start(*chatCopyButton(t.askAiCopyAnswer(), 18, "askAi.copy",
                                     [this, text = message.text] { copyAnswer(text); }),
                     Gtk::PACK_SHRINK);
  return column;
}

// Runs on each edit and on each controller change, so it sets everything from current state and
// may be called at any time once the input is built.
void AskAiChatPanel::updateInput() {
  const AppLocalizations& t = *texts_;
  const bool open = controller_->hasConversation();
  field_->setEnabled(open);
  const std::string hint = !open                   ? t.dashboardAskaichatpanelHintWaiting()
                           : controller_->isLive() ? t.dashboardAskaichatpanelHintCall()
                                                   : t.dashboardAskaichatpanelHintConversation();
  // hint_ remembers the hint last applied, which spares the field a new decoration on every
  // keystroke.
  if (hint != hint_) {
    hint_ = hint;
    field_->field().setDecoration(appInputDecoration("", {.hint = hint}));
  }
  // This covers only the button. Enter calls send() directly, and there the controller's own
  // answer decides.
  sendButton_->set_sensitive(open && !controller_->sending());
  // A GTK button holds a single child, so the old glyph or spinner has to go before the next one
  // is added.
  if (Gtk::Widget* old = sendButton_->get_child()) gtk_widget_destroy(old->gobj());
  if (controller_->sending()) {
    auto* ring = Gtk::make_managed<Gtk::Spinner>();
    ring->set_size_request(20, 20);
    ring->start();
    sendButton_->add(*ring);
  } else {
    sendButton_->add(*makeGlyph(Glyph::paperPlaneTilt, 20));
  }
  sendButton_->show_all();
  const std::string text = field_->text();
  // Locale and words come from the same catalogue, so the counter's number format matches its
  // language. The scope only borrows the catalogue and must not outlive this call.
  const i18n::FormatScope scope{.locale = i18n::parseLocaleTag(t.localeName()), .catalog = &t};
  showChatCounter(counter_, aiTextCounter(scope, chatInputLength(text)));
}

void AskAiChatPanel::scrollToBottom() { scrollChatToNewest(alive_, scroller_); }

void AskAiChatPanel::copyAnswer(const std::string& text) {
  copyChatText(container_, *this, text, texts_->dashboardAskaichatpanelMessageCopiedToClipboard());
}

// A button takes one child, so the icons and the label are stacked in a column first. The rail
// keeps no state: the host swaps it with the panel in `onExpand`, which is connected unchecked and
// so must be callable.
CollapsedChatRail::CollapsedChatRail(const AppLocalizations& texts, std::function<void()> onExpand) {
  get_style_context()->add_class(std::string(theme::css::kIconButton));
  setWidgetCss(*this, "background: alpha(@velmora_surface, 0.5); border-radius: 0; border-width: 0;");
  set_size_request(48, -1);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  column->set_valign(Gtk::ALIGN_START);
  column->set_margin_top(12);
  for (const Glyph glyph : {Glyph::sparkle, Glyph::chatCircleText}) {
    auto* icon = makeGlyph(glyph, 20);
    icon->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
    column->pack_start(*icon, Gtk::PACK_SHRINK);
  }
  auto* label = Gtk::make_managed<Gtk::Label>(texts.dashboardAskaichatpanelAskAi());
  // GTK counts the angle counterclockwise, so at 90 the label reads from bottom to top and fits
  // the narrow rail.
  label->set_angle(90);
  theme::applyTextRole(*label, theme::TextRole::labelMedium);
  label->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  column->pack_start(*label, Gtk::PACK_SHRINK);
  add(*column);
  set_tooltip_text(texts.dashboardAskaichatpanelAskAi());
  setAccessibleName(*this, texts.dashboardAskaichatpanelAskAi());
  setAutomationId(*this, "askAi.rail");
  signal_clicked().connect(std::move(onExpand));
}

}  // namespace velmora::widgets
