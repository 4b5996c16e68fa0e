/*
 * Runs the assistant chat as a set of coroutines over one AiChatState. Each public action checks
 * the state's flags, marks itself as running and spawns a flow; the flow awaits the service,
 * writes the outcome into the state and reports it through the hooks. Replies and failures are
 * both turned into rows, together with the text and request id that a later retry needs. The chat
 * id links the flows: it is sent with each message, and a page of older turns is applied only
 * while it still matches.
 */
#include "clientcore/features/conversations/state/ai_chat_controller.h"

#include <utility>

#include "clientcore/core/api/funded_result_notice.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/utils/uuid.h"
#include "clientcore/core/views/state/ai_text_failure.h"
#include "clientcore/core/views/state/ai_text_input.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::conversations::chat {
namespace {

using nlohmann::json;

constexpr std::string_view kLog = "AIChat";
// Together with the partial flag, this stop reason marks a reply cut at the limit. rowsOfTurns and
// applyReply both test it, so a stored turn and a fresh answer show the same error row.
constexpr std::string_view kTokenBudget = "token_budget_exceeded";

void logFailure(std::string_view message, const std::exception_ptr& error) {
  devError(message, {.name = std::string(kLog), .error = engine::describeException(error)});
}

}  // namespace

// A turn gives one to three rows: the user's message, the reply unless empty, and an error row
// when the limit cut it. A partial turn with the reply "Hi" and the token budget reason gives all
// three without a notice; with another stop reason it gives two, and the reply row carries the
// partial notice.
std::vector<ChatMessage> rowsOfTurns(const std::vector<ChatTurn>& turns, const AppLocalizations& texts) {
  std::vector<ChatMessage> rows;
  for (const ChatTurn& turn : turns) {
    rows.push_back({.text = turn.message, .isUser = true});
    const bool atLimit = turn.partial && turn.stopReason == kTokenBudget;
    if (!turn.reply.empty()) {
      rows.push_back({.text = turn.reply,
                      .fundingNotice = turn.partial && !atLimit
                                           ? std::optional<std::string>(texts.prepaidResultPartial())
                                           : std::nullopt});
    }
    if (atLimit) rows.push_back({.text = texts.aiChatStoppedAtLimit(), .isError = true});
  }
  return rows;
}

AiChatController::AiChatController(engine::ProviderContainer& container,
                                   std::shared_ptr<const AppLocalizations> texts, AiChatHooks hooks)
    : AiChatController(container.read(apiClientProvider), std::move(texts), std::move(hooks)) {}

AiChatController::AiChatController(std::shared_ptr<ApiClient> api,
                                   std::shared_ptr<const AppLocalizations> texts, AiChatHooks hooks)
    : api_(std::move(api)), texts_(std::move(texts)), hooks_(std::move(hooks)) {}

void AiChatController::changed() {
  if (hooks_.onChanged) hooks_.onChanged();
}

// The limit applies to the trimmed text, so surrounding blanks do not count. isRestoring starts
// out true, so nothing can be sent until a first restore has settled.
bool AiChatController::canSend(const std::string& text) const {
  const std::string trimmed = utils::trimmedCopy(text);
  return !trimmed.empty() && chatInputLength(trimmed) <= kAiTextInputLimit && !state_.busy() && available();
}

// retryMessage is set by applyFailure, or by applyReply for an empty answer, and is cleared when
// the outcome leaves nothing to repeat.
bool AiChatController::canRetry() const { return state_.retryMessage && !state_.busy() && available(); }

void AiChatController::restore() {
  // isRestoring cannot serve as this guard: it is true before the first restore has begun, and
  // that call would be refused.
  if (restoreRunning_) return;
  restoreRunning_ = true;
  state_.isRestoring = true;
  state_.restoreError = nullptr;
  changed();
  engine::spawn(restoreFlow(), alive_, "restore the AI chat");
}

engine::Task<void> AiChatController::restoreFlow() {
  // Both requests run as one job, so a failure of either reaches the same branch below. An empty
  // result means that the service has no chat, which is not an error.
  const auto fetch = [this]() -> engine::Task<std::optional<std::pair<std::string, ChatTurnsPage>>> {
    engine::Task<std::optional<std::string>> latest = api_->getLatestChatId();
    const std::optional<std::string> id = co_await std::move(latest);
    if (!id) co_return std::nullopt;
    engine::Task<ChatTurnsPage> turns = api_->getChatTurns(*id);
    ChatTurnsPage page = co_await std::move(turns);
    co_return std::make_pair(*id, std::move(page));
  };
  engine::JobOutcome<std::optional<std::pair<std::string, ChatTurnsPage>>> outcome =
      co_await engine::settle(fetch);
  // Both flags are reset before the outcome is examined, so a failed restore also lets the user
  // send or try again.
  restoreRunning_ = false;
  state_.isRestoring = false;
  if (outcome.failed()) {
    logFailure("Failed to load the AI chat", outcome.error());
    state_.restoreError = outcome.error();
    changed();
    co_return;
  }
  if (auto found = outcome.take()) {
    state_.chatId = found->first;
    state_.olderCursor = found->second.nextCursor;
    for (ChatMessage& row : rowsOfTurns(found->second.turns, *texts_))
      state_.messages.push_back(std::move(row));
  }
  changed();
}

void AiChatController::showEarlier() {
  // An empty cursor means there are no older turns to ask for. The loading flag keeps a second
  // call from fetching the same page and inserting it twice. busy() does not include this flag, so
  // messages can be sent while a page loads.
  if (!state_.chatId || !state_.olderCursor || state_.isLoadingOlder) return;
  state_.isLoadingOlder = true;
  changed();
  engine::spawn(olderFlow(*state_.chatId, *state_.olderCursor), alive_, "older AI chat turns");
}

// Takes id and cursor by value: the state may change during the wait, and the id is later compared
// with the chat then shown.
engine::Task<void> AiChatController::olderFlow(std::string chatId, std::string cursor) {
  engine::Task<ChatTurnsPage> request = api_->getChatTurns(chatId, cursor);
  engine::JobOutcome<ChatTurnsPage> outcome = co_await engine::settle(std::move(request));
  if (outcome.failed()) logFailure("Failed to load earlier AI chat turns", outcome.error());
  // A page of a chat that is no longer shown is dropped.
  if (state_.chatId != chatId) co_return;
  state_.isLoadingOlder = false;
  if (outcome.failed()) {
    changed();
    if (hooks_.notifyError) hooks_.notifyError(texts_->aiChatEarlierLoadFailed());
    co_return;
  }
  ChatTurnsPage page = outcome.take();
  std::vector<ChatMessage> rows = rowsOfTurns(page.turns, *texts_);
  // The page goes in front: fetched rows a, b and held rows c, d become a, b, c, d. Rows added
  // while the request ran are kept, because messages is read only now.
  rows.insert(rows.end(), std::make_move_iterator(state_.messages.begin()),
              std::make_move_iterator(state_.messages.end()));
  state_.messages = std::move(rows);
  state_.olderCursor = page.nextCursor;
  changed();
}

// The user's row is added before the request is made, and applyFailure relies on it being the last
// row. Without a repeat key, replyFlow creates a new request id.
bool AiChatController::send(const std::string& text) {
  if (!canSend(text)) return false;
  const std::string trimmed = utils::trimmedCopy(text);
  state_.restoreError = nullptr;
  state_.messages.push_back({.text = trimmed, .isUser = true});
  engine::spawn(replyFlow(trimmed, std::nullopt), alive_, "AI chat reply");
  return true;
}

// Strips the error rows at the end but leaves the user's row, so the question is not shown twice:
// "question, error" becomes "question" before the request goes out again. An empty repeatKey makes
// the retry a new request.
void AiChatController::retry() {
  if (!canRetry()) return;
  while (!state_.messages.empty() && state_.messages.back().isError) state_.messages.pop_back();
  engine::spawn(replyFlow(*state_.retryMessage, state_.repeatKey), alive_, "AI chat reply");
}

// Handles first attempts and retries alike. Each path ends in applyReply or applyFailure, and
// those reset isReplying; a new exit that skips both would leave the chat busy.
engine::Task<void> AiChatController::replyFlow(std::string text, std::optional<std::string> repeatKey) {
  const std::string requestId = repeatKey ? *repeatKey : utils::uuidV4();
  state_.isReplying = true;
  changed();
  if (hooks_.scrollToNewest) hooks_.scrollToNewest();
  engine::Task<json> request = api_->chat(text, state_.chatId, requestId);
  engine::JobOutcome<json> outcome = co_await engine::settle(std::move(request));
  std::exception_ptr error;
  if (outcome.failed()) {
    error = outcome.error();
  } else {
    const json answer = outcome.take();
    // A reply whose "message" is neither text nor null fails like a failed request.
    const bool readable = answer.is_object() && (!answer.contains("message") || answer["message"].is_null() ||
                                                 answer["message"].is_string());
    // An absent or null message passes as an empty reply. An answer that is no object, or a
    // message that is a number, goes on to applyFailure.
    if (readable) {
      applyReply(text, answer);
      co_return;
    }
    error = std::make_exception_ptr(JsonTypeError("\"message\" as text"));
  }
  logFailure("Failed to get AI chat response", error);
  applyFailure(text, requestId, repeatKey.has_value(), error);
}

// Expects an object whose message is text, null or absent, as replyFlow has checked. Other members
// are tested for their type before use, so an unexpected type counts as absent instead of
// throwing.
void AiChatController::applyReply(const std::string& text, const json& answer) {
  const auto message = answer.find("message");
  const std::string reply =
      message != answer.end() && message->is_string() ? message->get<std::string>() : "";
  const auto stop = answer.find("stop_reason");
  // Compared as JSON values, so an absent, null or textual "partial" is simply not true.
  const bool atLimit = answer.value("partial", json()) == json(true) && stop != answer.end() &&
                       stop->is_string() && *stop == kTokenBudget;
  std::optional<std::string> notice;
  if (atLimit) {
    // The limit row already tells of the cut, so the notice is built from a copy without the mark;
    // the answer's other marks still count.
    json withoutPartial = answer;
    withoutPartial.erase("partial");
    notice = fundedResultNotice(withoutPartial, *texts_);
  } else {
    notice = fundedResultNotice(answer, *texts_);
  }
  if (const auto reservation = answer.find("reservation_id");
      reservation != answer.end() && reservation->is_string() && hooks_.onPaidReply)
    hooks_.onPaidReply();
  const auto chatId = answer.find("chat_id");
  if (chatId != answer.end() && chatId->is_string() && !chatId->get<std::string>().empty()) {
    state_.chatId = chatId->get<std::string>();
  } else {
    // Without a usable chat id the rows stay on screen, but the next message goes out without an
    // id.
    forgetChat();
  }
  // Only an empty reply that was not cut at the limit can be retried. The key is dropped because
  // this request was answered; a retry needs a new id.
  state_.retryMessage = reply.empty() && !atLimit ? std::optional<std::string>(text) : std::nullopt;
  state_.repeatKey = std::nullopt;
  if (atLimit) {
    if (!reply.empty()) state_.messages.push_back({.text = reply, .fundingNotice = notice});
    // The notice appears once: on the reply row if there is one, otherwise on this row.
    state_.messages.push_back({.text = texts_->aiChatStoppedAtLimit(),
                               .fundingNotice = reply.empty() ? notice : std::nullopt,
                               .isError = true});
  } else if (!reply.empty()) {
    state_.messages.push_back({.text = reply, .fundingNotice = notice});
  } else {
    state_.messages.push_back({.text = texts_->aiChatErrorFailedToGetResponse(),
                               .fundingNotice = notice,
                               .isError = true,
                               .canRetry = true});
  }
  state_.isReplying = false;
  changed();
  if (hooks_.scrollToNewest) hooks_.scrollToNewest();
}

// Records what a retry would need, lets the kind of failure adjust rows and chat, then adds one
// error row. For an unlisted kind, the text stays retryable and the rows are left alone.
void AiChatController::applyFailure(const std::string& text, const std::string& requestId, bool repeated,
                                    const std::exception_ptr& error) {
  const AiTextFailure failure =
      AiTextFailure::of(error, *texts_, repeated, texts_->aiChatErrorFailedToGetResponse());
  state_.retryMessage = text;
  // Keeps the id only when the failure allows its reuse; otherwise the retry counts as a new
  // request.
  state_.repeatKey = failure.reuseRequestId() ? std::optional<std::string>(requestId) : std::nullopt;
  switch (failure.kind()) {
    case AiTextFailureKind::planRequired:
      state_.retryMessage = std::nullopt;
      break;
    case AiTextFailureKind::tooLong:
      // The last row is the user's refused message. It is taken off, and its text returns to the
      // composer only if that is empty, so newer typing is not overwritten.
      if (!state_.messages.empty()) state_.messages.pop_back();
      if (hooks_.composerText && hooks_.returnToComposer && hooks_.composerText().empty())
        hooks_.returnToComposer(text);
      state_.retryMessage = std::nullopt;
      break;
    case AiTextFailureKind::chatNotFound:
      // The earlier rows belong to a chat the service no longer has, so only the user's last row
      // stays. retryMessage is kept, and with the id forgotten a retry goes out without one. The
      // check for rows keeps end() - 1 valid.
      if (!state_.messages.empty()) state_.messages.erase(state_.messages.begin(), state_.messages.end() - 1);
      forgetChat();
      break;
    default:
      break;
  }
  if (failure.kind() == AiTextFailureKind::planRequired) {
    state_.messages.push_back({.text = failure.message(), .isError = true, .needsPlan = true});
  } else {
    state_.messages.push_back(
        {.text = failure.message(),
         .isError = true,
         .canRetry = failure.kind() != AiTextFailureKind::tooLong,
         .needsCredits = failure.needsCredits(),
         .retryNote = failure.retryRepeatsNothing()
                          ? std::optional<std::string>(texts_->aiChatRetryRepeatsNothing())
                          : std::nullopt});
  }
  state_.isReplying = false;
  changed();
  if (hooks_.scrollToNewest) hooks_.scrollToNewest();
}

void AiChatController::forgetChat() {
  state_.chatId = std::nullopt;
  state_.olderCursor = std::nullopt;
  // olderFlow leaves this flag alone when its chat is no longer shown, so it has to be reset here
  // or older turns could not be loaded again.
  state_.isLoadingOlder = false;
}

void AiChatController::clear() {
  if (state_.busy()) return;
  // Without an id there is nothing to delete at the service, so the local state is reset at once.
  if (!state_.chatId) {
    state_.messages.clear();
    forgetChat();
    state_.retryMessage = std::nullopt;
    state_.repeatKey = std::nullopt;
    state_.promptsShown = false;
    changed();
    return;
  }
  state_.isClearing = true;
  changed();
  engine::spawn(clearFlow(*state_.chatId), alive_, "clear the AI chat");
}

// The rows go only after the service has confirmed the deletion; on failure the chat stays as it
// was and can be cleared again.
engine::Task<void> AiChatController::clearFlow(std::string chatId) {
  engine::Task<void> request = api_->deleteChat(chatId);
  engine::JobOutcome<void> outcome = co_await engine::settle(std::move(request));
  state_.isClearing = false;
  if (outcome.failed()) {
    logFailure("Failed to delete the AI chat", outcome.error());
    changed();
    if (hooks_.notifyError) hooks_.notifyError(texts_->aiChatClearFailed());
    co_return;
  }
  state_.messages.clear();
  forgetChat();
  state_.retryMessage = std::nullopt;
  state_.repeatKey = std::nullopt;
  state_.promptsShown = false;
  changed();
}

// Does not report a change, so calling it while rendering starts no further rendering.
void AiChatController::markPromptsShown() { state_.promptsShown = true; }

}  // namespace velmora::conversations::chat
