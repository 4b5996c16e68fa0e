#pragma once

// AskAiChatPanel: questions about one conversation and the AI's answers as a short chat (AskAiController
// holds the exchange, which lives only as long as the panel). Hosted by the conversation detail in its
// ask-AI mode (no header, focused shortly after it shows) and by the in-call views as a side pane (live,
// with a header whose hide button collapses the pane to CollapsedChatRail, the host's choice).
//
//   auto* panel = Gtk::make_managed<AskAiChatPanel>(texts, container,
//       AskAiChatPanelConfig{.conversationId = id, .autofocus = true});
//   panel->setConversation(callConversationId, true);   // the in-call host, once the call's conversation
//   exists
//
// Enter in the question field sends; Shift+Enter starts a new line.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/views/state/ask_ai_controller.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"

namespace velmora::widgets {

class AppTextField;

struct AskAiChatPanelConfig {
  std::optional<std::string> conversationId;  // none or empty: the transcript is not there yet
  bool isLive = false;
  bool showHeader = false;
  std::function<void()> onHide;  // shows the header's hide button
  bool autofocus = false;        // focuses the question field 350 ms after the panel shows
};

class AskAiChatPanel : public Gtk::Box {
 public:
  AskAiChatPanel(std::shared_ptr<const AppLocalizations> texts, engine::ProviderContainer& container,
                 AskAiChatPanelConfig config);
  ~AskAiChatPanel() override;

  // A new conversation id or live flag from the host; the exchange stays.
  void setConversation(std::optional<std::string> conversationId, bool isLive);
  AskAiController& controller() { return *controller_; }
  AppTextField& field() { return *field_; }
  void send();

 private:
  // The title row, with the hide button when the panel can be hidden.
  void buildHeader();
  // The question field (Enter sends, Shift+Enter starts a new line), the send button and the counter.
  void buildInput();
  void render();
  void renderExchange();
  Gtk::Widget* rowView(std::size_t index);
  void updateInput();
  void scrollToBottom();
  void copyAnswer(const std::string& text);

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  AskAiChatPanelConfig config_;
  Gtk::Box exchange_{Gtk::ORIENTATION_VERTICAL, 0};
  Gtk::ScrolledWindow* scroller_ = nullptr;
  AppTextField* field_ = nullptr;
  Gtk::Button* sendButton_ = nullptr;
  Gtk::Label counter_;
  std::string hint_;
  std::unique_ptr<AskAiController> controller_;
  engine::AliveToken alive_;
};

// The collapsed Ask AI pane: a 48-pixel-wide rail whose press opens the panel again.
class CollapsedChatRail : public Gtk::Button {
 public:
  CollapsedChatRail(const AppLocalizations& texts, std::function<void()> onExpand);
};

}  // namespace velmora::widgets
