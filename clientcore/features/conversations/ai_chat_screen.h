#pragma once

// AiChatScreen ("/chat"): the chat with the AI assistant. It shows the newest chat of the account (older
// turns on request), sends what the user writes and renders the replies as Markdown with their notes on
// paid work; a failed reply is an error row with its actions (Retry, "Add credits", "View plans"). The header
// clears the chat after a confirmation. While the service's AI text work is unavailable the composer gives
// way to a notice. The chat and its requests are AiChatNotifier's (state/ai_chat_notifier.h): the screen
// watches it and forwards input, so a reply or a delete still on its way when the screen goes lands in the
// chat the next visit shows.
//
// Keyboard: Enter in the composer sends, Shift+Enter starts a new line; every action is a button.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <string>

#include "clientcore/core/navigation/route_context.h"
#include "clientcore/features/conversations/state/ai_chat_notifier.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::widgets {
class AppTextField;
}

namespace velmora::conversations::chat {

class AiChatScreen : public Gtk::Box {
 public:
  AiChatScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
               engine::ProviderContainer& container);
  ~AiChatScreen() override;

  widgets::AppTextField& composer() { return *field_; }
  // What the Send button does.
  void sendComposer();

 private:
  // The composer's row: the text field (Enter sends, Shift+Enter writes a new line) and the send button.
  void buildComposer();
  // Below the list: the composer, the counter of characters and the notice of a chat not available.
  void buildBottom();
  bool available() const;
  AiChatNotifier& chat();
  // A new state of the chat: drawn, a refused text taken back into an empty composer, the list moved to its
  // newest row when a reply starts or ends.
  void onChat(const AiChatState& state);
  void render();
  void renderHeader();
  void renderBody();
  void renderBottom();
  Gtk::Widget* emptyState();
  Gtk::Widget* messageList();
  Gtk::Widget* rowView(const ChatMessage& message, bool last);
  void updateComposer();
  void scrollToNewest();
  void copyReply(const std::string& text);
  void openLink(const std::string& url);
  engine::Task<void> loadEarlier();
  engine::Task<void> confirmClear();
  void goBack();

  std::shared_ptr<const AppLocalizations> texts_;
  RouteContext context_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL, 0};
  Gtk::Box header_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL, 0};
  Gtk::ScrolledWindow* scroller_ = nullptr;
  Gtk::Box bottom_{Gtk::ORIENTATION_VERTICAL, 4};
  Gtk::Box composerRow_{Gtk::ORIENTATION_HORIZONTAL, 8};
  widgets::AppTextField* field_ = nullptr;
  Gtk::Button* sendButton_ = nullptr;
  Gtk::Label counter_;
  Gtk::Box unavailable_{Gtk::ORIENTATION_VERTICAL, 0};
  int composerHeight_ = 0;
  // The state drawn; whether one was drawn yet.
  AiChatState shown_;
  bool watching_ = false;
  // The starter prompts were shown while the chat was available: they stay, disabled, when it is lost, until
  // the chat is emptied.
  bool promptsShown_ = false;
  engine::AliveToken alive_;
};

}  // namespace velmora::conversations::chat
