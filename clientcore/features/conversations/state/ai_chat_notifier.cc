/*
 * Runs the assistant chat as a notifier whose state is replaced as a whole. Each step copies
 * state(), edits the copy and publishes it with setState, so listeners do not see a half-made
 * change. A flow takes its copy after its wait, because other actions may have published in the
 * meantime. Sending and retrying share replyFlow, which lets applyReply or applyFailure edit the
 * draft and then publishes it once. Loading older turns and clearing report success as a bool, and
 * a refused text is handed back through the state.
 */
#include "clientcore/features/conversations/state/ai_chat_notifier.h"

#include <utility>

#include "clientcore/core/api/funded_result_notice.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/utils/uuid.h"
#include "clientcore/core/views/state/ai_text_failure.h"
#include "clientcore/core/views/state/ai_text_input.h"
#include "clientcore/features/conversations/api/chat_requests.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::conversations::chat {
namespace {

constexpr std::string_view kLog = "AIChat";
// The service name under which availability is looked up.
constexpr const char* kAiText = "ai_text";

void logFailure(std::string_view message, const std::exception_ptr& error) {
  devError(message, {.name = std::string(kLog), .error = engine::describeException(error)});
}

// Works on a draft; the caller has to publish it. The loading flag is reset too, because olderFlow
// does not touch it once its chat is gone.
void forgetChat(AiChatState& state) {
  state.chatId = std::nullopt;
  state.olderCursor = std::nullopt;
  state.isLoadingOlder = false;
}

// No rows, no chat, nothing to retry.
void emptyChat(AiChatState& state) {
  state.messages.clear();
  forgetChat(state);
  state.retryMessage = std::nullopt;
  state.repeatKey = std::nullopt;
}

// A task that just yields the given outcome, so callers of showEarlier and clear can await the
// result even when there was nothing to do.
engine::Task<bool> already(bool outcome) { co_return outcome; }

}  // namespace

// Rows follow the order of the turns. An unfinished turn without a reply gives the user's row
// alone, or the user's row and the limit row when the token budget ended it.
std::vector<ChatMessage> rowsOfTurns(const std::vector<ChatTurn>& turns, const AppLocalizations& texts) {
  std::vector<ChatMessage> rows;
  for (const ChatTurn& turn : turns) {
    rows.push_back({.text = turn.message, .isUser = true});
    // Both marks are needed: the stop reason without the partial flag adds no error row and no
    // notice.
    const bool atLimit = turn.partial && turn.stopReason == "token_budget_exceeded";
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

AiChatNotifier::AiChatNotifier(engine::Ref ref, std::shared_ptr<ApiClient> api)
    : Notifier(std::move(ref), AiChatState{}), api_(std::move(api)) {}

// Read anew at each use instead of being held, so later rows use the texts the provider gives at
// that time.
std::shared_ptr<const AppLocalizations> AiChatNotifier::texts() {
  return ref().read(i18n::screenLocalizationsProvider);
}

bool AiChatNotifier::available() { return ref().read(serviceAvailabilityProvider).isAvailable(kAiText); }

// Trims first, as send does, so the text measured here is the text that is sent. Blank input is
// refused.
bool AiChatNotifier::canSend(const std::string& text) {
  const std::string trimmed = utils::trimmedCopy(text);
  return !trimmed.empty() && chatInputLength(trimmed) <= kAiTextInputLimit && !state().busy() && available();
}

// The stored text alone is not enough: a running reply, restore or clearing, or an unavailable
// service, also refuses the retry.
bool AiChatNotifier::canRetry() { return state().retryMessage && !state().busy() && available(); }

void AiChatNotifier::open() {
  // Work of an earlier visit that is still on its way lands in the chat it was started in, which this visit
  // shows as it is.
  const AiChatState& now = state();
  if (restoreRunning_ || now.isReplying || now.isClearing || now.isLoadingOlder) return;
  // Otherwise every visit shows the service's newest chat, as it is now (another device may have written to
  // it): the rows are fetched anew, never appended to those held.
  AiChatState fresh;
  // The count is carried into the fresh state so that it keeps rising across visits and a later
  // refusal still shows as a change.
  fresh.refusals = now.refusals;
  setState(std::move(fresh));
  // Has to follow setState: restore copies the current state, and restoreFlow appends to the rows
  // it finds there.
  restore();
}

void AiChatNotifier::restore() {
  // Tests the member and not isRestoring, because open has just published a state in which
  // isRestoring may already be set without any request running.
  if (restoreRunning_) return;
  restoreRunning_ = true;
  AiChatState next = state();
  next.isRestoring = true;
  next.restoreError = nullptr;
  setState(std::move(next));
  engine::spawn(restoreFlow(), alive(), "restore the AI chat");
}

engine::Task<void> AiChatNotifier::restoreFlow() {
  // Captures the client pointer and not the notifier, so the two requests use nothing of the
  // notifier's own.
  const auto fetch = [api = api_]() -> engine::Task<std::optional<std::pair<std::string, ChatTurnsPage>>> {
    engine::Task<std::optional<std::string>> latest = getLatestChatId(api);
    const std::optional<std::string> id = co_await std::move(latest);
    // No chat at the service is a normal result: the restore ends with no rows and no error.
    if (!id) co_return std::nullopt;
    engine::Task<ChatTurnsPage> turns = getChatTurns(api, *id);
    ChatTurnsPage page = co_await std::move(turns);
    co_return std::make_pair(*id, std::move(page));
  };
  engine::JobOutcome<std::optional<std::pair<std::string, ChatTurnsPage>>> outcome =
      co_await engine::settle(fetch);
  restoreRunning_ = false;
  // Copied after the wait; a copy from before it would overwrite whatever was published since.
  AiChatState next = state();
  next.isRestoring = false;
  if (outcome.failed()) {
    logFailure("Failed to load the AI chat", outcome.error());
    // A failed restore is kept in the state for the screen to show; the next restore or send
    // removes it.
    next.restoreError = outcome.error();
    setState(std::move(next));
    co_return;
  }
  if (auto found = outcome.take()) {
    next.chatId = found->first;
    next.olderCursor = found->second.nextCursor;
    for (ChatMessage& row : rowsOfTurns(found->second.turns, *texts()))
      next.messages.push_back(std::move(row));
  }
  setState(std::move(next));
}

// Yields false only when the page could not be loaded. Having no older turns, or a load already
// running, counts as true, so the caller has no error to report.
engine::Task<bool> AiChatNotifier::showEarlier() {
  if (!state().chatId || !state().olderCursor || state().isLoadingOlder) return already(true);
  AiChatState next = state();
  next.isLoadingOlder = true;
  // Passes a copy, not a move, because next still supplies the id and cursor below.
  setState(next);
  return runOwnWork(olderFlow(*next.chatId, *next.olderCursor), "older AI chat turns");
}

engine::Task<bool> AiChatNotifier::olderFlow(std::string chatId, std::string cursor) {
  engine::Task<ChatTurnsPage> request = getChatTurns(api_, chatId, cursor);
  engine::JobOutcome<ChatTurnsPage> outcome = co_await engine::settle(std::move(request));
  if (outcome.failed()) logFailure("Failed to load earlier AI chat turns", outcome.error());
  // A page of a chat that is no longer shown is dropped.
  if (state().chatId != chatId) co_return true;
  AiChatState next = state();
  next.isLoadingOlder = false;
  if (outcome.failed()) {
    setState(std::move(next));
    co_return false;
  }
  ChatTurnsPage page = outcome.take();
  std::vector<ChatMessage> rows = rowsOfTurns(page.turns, *texts());
  // Older rows go before the held ones: a page giving a, b in front of c gives a, b, c. The cursor
  // is replaced with them, so the next call continues further back.
  rows.insert(rows.end(), std::make_move_iterator(next.messages.begin()),
              std::make_move_iterator(next.messages.end()));
  next.messages = std::move(rows);
  next.olderCursor = page.nextCursor;
  setState(std::move(next));
  co_return true;
}

// Publishes the user's row before spawning the reply, so it is shown while the request runs. False
// means that nothing was changed.
bool AiChatNotifier::send(const std::string& text) {
  if (!canSend(text)) return false;
  const std::string trimmed = utils::trimmedCopy(text);
  AiChatState next = state();
  next.restoreError = nullptr;
  // Drops the text of an earlier refusal, which this message replaces.
  next.refusedText = std::nullopt;
  next.messages.push_back({.text = trimmed, .isUser = true});
  setState(std::move(next));
  engine::spawn(replyFlow(trimmed, std::nullopt), alive(), "AI chat reply");
  return true;
}

void AiChatNotifier::retry() {
  if (!canRetry()) return;
  AiChatState next = state();
  while (!next.messages.empty() && next.messages.back().isError) next.messages.pop_back();
  // Text and key are copied out before the draft is moved into setState; afterwards next can no
  // longer be read.
  const std::string text = *next.retryMessage;
  std::optional<std::string> repeatKey = next.repeatKey;
  setState(std::move(next));
  engine::spawn(replyFlow(text, std::move(repeatKey)), alive(), "AI chat reply");
}

engine::Task<void> AiChatNotifier::replyFlow(std::string text, std::optional<std::string> repeatKey) {
  // A retry with a key repeats the id of the earlier attempt; any other attempt gets a new one.
  const std::string requestId = repeatKey ? *repeatKey : utils::uuidV4();
  {
    // The draft lives only in this block, so it cannot be reused after the wait, when it would be
    // out of date.
    AiChatState next = state();
    next.isReplying = true;
    setState(std::move(next));
  }
  engine::Task<ChatReply> request = sendChatMessage(api_, text, state().chatId, requestId);
  engine::JobOutcome<ChatReply> outcome = co_await engine::settle(std::move(request));
  AiChatState next = state();
  if (outcome.failed()) {
    logFailure("Failed to get AI chat response", outcome.error());
    applyFailure(next, text, requestId, repeatKey.has_value(), outcome.error());
  } else {
    applyReply(next, text, outcome.value());
  }
  // Reset in the same draft as the new rows, so the reply and the end of waiting are published
  // together, after success and failure alike.
  next.isReplying = false;
  setState(std::move(next));
}

// Edits the draft only. replyFlow publishes it, so an early publication here would show rows while
// the reply still counts as running.
void AiChatNotifier::applyReply(AiChatState& next, const std::string& text, const ChatReply& reply) {
  const AppLocalizations& t = *texts();
  const bool atLimit = reply.reachedSpendingLimit();
  // At the limit the cut is said by the error row, never by the incomplete-result sentence.
  const std::optional<std::string> notice =
      fundedResultNotice(FundedResultMarks{.fromReservation = reply.reservationId.has_value(),
                                           .partial = reply.partial && !atLimit,
                                           .accountingPending = reply.billingStatus == "pending"},
                         t);
  // The reply was paid from a reservation, so the subscriptions held by the provider are out of
  // date and have to be read again.
  if (reply.reservationId) ref().invalidate(subscriptionsProvider);
  if (reply.chatId) {
    next.chatId = reply.chatId;
  } else {
    // A reply without a chat id cannot be continued: the rows stay, and the next message is sent
    // without an id.
    forgetChat(next);
  }
  // An empty reply outside the limit leaves the text for Retry. The request was answered, so its
  // id is not reused.
  next.retryMessage = reply.message.empty() && !atLimit ? std::optional<std::string>(text) : std::nullopt;
  next.repeatKey = std::nullopt;
  if (atLimit) {
    if (!reply.message.empty()) next.messages.push_back({.text = reply.message, .fundingNotice = notice});
    // Carries the notice only when no reply row does, so it is shown once.
    next.messages.push_back({.text = t.aiChatStoppedAtLimit(),
                             .fundingNotice = reply.message.empty() ? notice : std::nullopt,
                             .isError = true});
  } else if (!reply.message.empty()) {
    next.messages.push_back({.text = reply.message, .fundingNotice = notice});
  } else {
    next.messages.push_back({.text = t.aiChatErrorFailedToGetResponse(),
                             .fundingNotice = notice,
                             .isError = true,
                             .canRetry = true});
  }
}

// First assumes that the text can be retried, then takes that back for the kinds where a retry
// makes no sense. The error row is added last, after the switch has adjusted the rows.
void AiChatNotifier::applyFailure(AiChatState& next, const std::string& text, const std::string& requestId,
                                  bool repeated, const std::exception_ptr& error) {
  const AppLocalizations& t = *texts();
  const AiTextFailure failure = AiTextFailure::of(error, t, repeated, t.aiChatErrorFailedToGetResponse());
  next.retryMessage = text;
  next.repeatKey = failure.reuseRequestId() ? std::optional<std::string>(requestId) : std::nullopt;
  switch (failure.kind()) {
    case AiTextFailureKind::planRequired:
      next.retryMessage = std::nullopt;
      break;
    case AiTextFailureKind::tooLong:
      // Takes off the refused message, which is the last row because send adds it and retry strips
      // the errors after it.
      if (!next.messages.empty()) next.messages.pop_back();
      next.refusedText = text;
      // Counted as well as stored, so refusing the same text twice still gives two different
      // states.
      ++next.refusals;
      next.retryMessage = std::nullopt;
      break;
    case AiTextFailureKind::chatNotFound:
      // Keeps just the last row, the question: with five rows the first four go. The text stays
      // retryable, now without a chat id.
      if (!next.messages.empty()) next.messages.erase(next.messages.begin(), next.messages.end() - 1);
      forgetChat(next);
      break;
    default:
      break;
  }
  if (failure.kind() == AiTextFailureKind::planRequired) {
    next.messages.push_back({.text = failure.message(), .isError = true, .needsPlan = true});
    // isReplying needs no reset on this early return, since replyFlow does that for the draft.
    return;
  }
  next.messages.push_back({.text = failure.message(),
                           .isError = true,
                           .canRetry = failure.kind() != AiTextFailureKind::tooLong,
                           .needsCredits = failure.needsCredits(),
                           .retryNote = failure.retryRepeatsNothing()
                                            ? std::optional<std::string>(t.aiChatRetryRepeatsNothing())
                                            : std::nullopt});
}

// Yields false only when the service could not delete the chat. A call while busy does nothing and
// yields true, and a chat without an id is emptied locally.
engine::Task<bool> AiChatNotifier::clear() {
  if (state().busy()) return already(true);
  AiChatState next = state();
  if (!next.chatId) {
    emptyChat(next);
    setState(std::move(next));
    return already(true);
  }
  next.isClearing = true;
  setState(next);
  return runOwnWork(clearFlow(*next.chatId), "clear the AI chat");
}

engine::Task<bool> AiChatNotifier::clearFlow(std::string chatId) {
  engine::Task<void> request = deleteChat(api_, chatId);
  engine::JobOutcome<void> outcome = co_await engine::settle(std::move(request));
  // A fresh copy, so a page of older turns that arrived during the deletion is kept if the
  // deletion failed.
  AiChatState next = state();
  next.isClearing = false;
  if (outcome.failed()) {
    logFailure("Failed to delete the AI chat", outcome.error());
    setState(std::move(next));
    co_return false;
  }
  emptyChat(next);
  setState(std::move(next));
  co_return true;
}

}  // namespace velmora::conversations::chat
