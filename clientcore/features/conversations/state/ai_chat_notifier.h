#pragma once

// AiChatNotifier (aiChatProvider): the assistant chat of the signed-in account: the rows of the chat shown
// (oldest first), the chat's id and the cursor of its older turns, and the flags that serialise the user's
// actions. Each open restores the service's newest chat anew, unless work of an earlier visit (a reply, a
// delete, a restore, older turns) is still on its way, which then lands in what the visit shows; it pages
// back into older turns, sends a message with a new request id and retries it with the same id only when the
// failure says the first attempt may have reached the service, and deletes the chat.
//
//   AiChatNotifier& chat = ref.read(aiChatProvider.notifier());
//   chat.open();                                  // the newest chat, unless earlier work is still on its way
//   if (chat.send(composer.text())) composer.clear();
//
// Its requests are its own work: a reply, a page of older turns or a delete that lands after the chat screen
// went is in the state the next screen shows. While a reply, a restore or a clearing runs, send, retry and
// clear are refused; older turns load one page at a time and apply only to the chat they were asked for. A
// reply paid from a reservation makes the credit balances load again. The state is the account's: it is made
// anew with the REST client and at every sign-in (numbersAndFeeds slot).

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/features/conversations/records/chat_reply.h"
#include "clientcore/features/conversations/records/chat_turn.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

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
  // Until the first restore has landed, and while one runs.
  bool isRestoring = true;
  std::exception_ptr restoreError;
  bool isClearing = false;
  std::optional<std::string> retryMessage;
  std::optional<std::string> repeatKey;
  // The text of the latest message the service refused as too long, for the composer to take back; the
  // count of such refusals tells a screen each one once. The next send forgets the text.
  std::optional<std::string> refusedText;
  std::uint64_t refusals = 0;

  bool busy() const { return isReplying || isRestoring || isClearing; }
  bool operator==(const AiChatState&) const = default;
};

class AiChatNotifier : public engine::Notifier<AiChatState> {
 public:
  AiChatNotifier(engine::Ref ref, std::shared_ptr<ApiClient> api);

  // Whether the service "ai_text" is available (the wallet's report).
  bool available();
  // The trimmed text can be sent now (not empty, within the limit, nothing running, the chat available).
  bool canSend(const std::string& text);
  // Retry of the last error row is possible now.
  bool canRetry();

  // A visit of the chat: restores the newest chat anew (the rows held are dropped), unless a reply, a delete,
  // a restore or a page of older turns is still on its way, whose chat the visit then shows as it is.
  void open();
  // Fetches the newest chat and its latest turns (again), unless a restore runs.
  void restore();
  // Inserts the chat's older turns before the rows. The task ends with false when the page failed, true
  // otherwise (also when there was nothing to load or the chat changed meanwhile).
  engine::Task<bool> showEarlier();
  // Appends the user's row and asks for the reply; false (nothing done) when the text cannot be sent. The
  // caller empties the composer on true.
  bool send(const std::string& text);
  void retry();
  // Deletes the chat (after the user confirmed); a chat without an id yet is cleared without a request. The
  // task ends with false when the delete failed (the rows stay), true otherwise (also when refused as busy).
  engine::Task<bool> clear();

 private:
  engine::Task<void> restoreFlow();
  engine::Task<bool> olderFlow(std::string chatId, std::string cursor);
  engine::Task<void> replyFlow(std::string text, std::optional<std::string> repeatKey);
  engine::Task<bool> clearFlow(std::string chatId);
  void applyReply(AiChatState& next, const std::string& text, const ChatReply& reply);
  void applyFailure(AiChatState& next, const std::string& text, const std::string& requestId, bool repeated,
                    const std::exception_ptr& error);
  std::shared_ptr<const AppLocalizations> texts();

  std::shared_ptr<ApiClient> api_;
  bool restoreRunning_ = false;
};

inline const engine::NotifierProvider<AiChatNotifier> aiChatProvider{
    "aiChatProvider",
    [](engine::Ref& ref) { return std::make_unique<AiChatNotifier>(ref, ref.watch(apiClientProvider)); }};

}  // namespace velmora::conversations::chat
