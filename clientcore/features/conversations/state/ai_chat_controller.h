#pragma once

// AiChatController: the state of the assistant chat screen, which it owns: the rows of the chat shown
// (oldest first), the chat's id and the cursor of its older turns, and the flags that serialise the user's
// actions. It restores the newest chat on request, pages back into older turns, sends a message with a new
// request id and retries it with the same id only when the failure says the first attempt may have reached
// the service, and deletes the chat. Nothing is kept between visits: the service keeps the chats.
//
//   AiChatController chat(container, texts, {.available = ..., .onChanged = [this] { render(); }, ...});
//   chat.restore();
//   if (chat.send(composer.text())) composer.clear();
//
// Work runs on the event loop, bound to the controller's lifetime: an answer that arrives after the screen
// (and so the controller) is gone is dropped. While a reply, a restore or a clearing runs, send, retry and
// clear are refused; older turns load one page at a time and apply only to the chat they were asked for.

#include <exception>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/models/chat_turn.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora::conversations::chat {

// One row of the chat. A row that is neither the user's nor an error is the assistant's reply.
struct ChatMessage {
  std::string text;
  std::optional<std::string> fundingNotice;
  bool isUser = false;
  bool isError = false;
  bool needsPlan = false;     // error rows: "View plans" instead of the other actions
  bool canRetry = false;      // error rows: Retry
  bool needsCredits = false;  // error rows: "Add credits"
  std::optional<std::string> retryNote;

  bool operator==(const ChatMessage&) const = default;
};

// The rows of a page of turns, in the order given.
std::vector<ChatMessage> rowsOfTurns(const std::vector<ChatTurn>& turns, const AppLocalizations& texts);

struct AiChatState {
  std::vector<ChatMessage> messages;
  bool isReplying = false;
  std::optional<std::string> chatId;
  std::optional<std::string> olderCursor;
  bool isLoadingOlder = false;
  bool isRestoring = true;
  std::exception_ptr restoreError;
  bool isClearing = false;
  std::optional<std::string> retryMessage;
  std::optional<std::string> repeatKey;
  // The starter prompts were shown while the chat was available: they stay, disabled, when it is lost.
  bool promptsShown = false;

  bool busy() const { return isReplying || isRestoring || isClearing; }
};

struct AiChatHooks {
  // Whether the service "ai_text" is available (the screen watches the wallet's report).
  std::function<bool()> available;
  // After every change of the state.
  std::function<void()> onChanged;
  // The composer's text, and putting a refused text back into it (caret at the end, focused).
  std::function<std::string()> composerText;
  std::function<void(const std::string&)> returnToComposer;
  // A reply paid from a reservation: the credit balances are fetched again.
  std::function<void()> onPaidReply;
  // An error notification ("Couldn't load earlier messages.", "Couldn't clear this chat.").
  std::function<void(const std::string&)> notifyError;
  // Moves the list to its newest row.
  std::function<void()> scrollToNewest;
};

class AiChatController {
 public:
  AiChatController(std::shared_ptr<ApiClient> api, std::shared_ptr<const AppLocalizations> texts,
                   AiChatHooks hooks);
  // On the container's REST client.
  AiChatController(engine::ProviderContainer& container, std::shared_ptr<const AppLocalizations> texts,
                   AiChatHooks hooks);

  const AiChatState& state() const { return state_; }
  bool available() const { return !hooks_.available || hooks_.available(); }
  // The trimmed text can be sent now (not empty, within the limit, nothing running, the chat available).
  bool canSend(const std::string& text) const;
  // Retry of the last error row is possible now.
  bool canRetry() const;

  // Fetches the newest chat and its latest turns.
  void restore();
  // Inserts the chat's older turns before the rows.
  void showEarlier();
  // Appends the user's row and asks for the reply; false (nothing done) when the text cannot be sent. The
  // caller empties the composer on true.
  bool send(const std::string& text);
  void retry();
  // Deletes the chat (after the user confirmed); a chat without an id yet is cleared without a request.
  void clear();
  void markPromptsShown();

 private:
  engine::Task<void> restoreFlow();
  engine::Task<void> olderFlow(std::string chatId, std::string cursor);
  engine::Task<void> replyFlow(std::string text, std::optional<std::string> repeatKey);
  engine::Task<void> clearFlow(std::string chatId);
  void applyReply(const std::string& text, const nlohmann::json& answer);
  void applyFailure(const std::string& text, const std::string& requestId, bool repeated,
                    const std::exception_ptr& error);
  void forgetChat();
  void changed();

  std::shared_ptr<ApiClient> api_;
  std::shared_ptr<const AppLocalizations> texts_;
  AiChatHooks hooks_;
  AiChatState state_;
  bool restoreRunning_ = false;
  engine::AliveToken alive_;
};

}  // namespace velmora::conversations::chat
