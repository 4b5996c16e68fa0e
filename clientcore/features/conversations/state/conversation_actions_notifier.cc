/*
 * Keeps one conversation's action items and shows a change before the service has confirmed it.
 * fetch, toggle and remove each hand an inner coroutine to runOwnWork; toggle and remove edit the
 * list, send the request through the caller's function, and on failure undo the edit and rethrow.
 * State can change during a wait, so code that resumes generally reads it afresh instead of using
 * an earlier copy.
 */
#include "clientcore/features/conversations/state/conversation_actions_notifier.h"

#include <algorithm>
#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/actions_providers.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"

namespace velmora::conversations {
namespace {

constexpr std::string_view kLogger = "ConversationDetail";

}  // namespace

ConversationActionsNotifier::ConversationActionsNotifier(engine::Ref ref, std::string conversationId)
    : Notifier(std::move(ref), ConversationActionsState{}), id_(std::move(conversationId)) {}

std::optional<ActionResponse> ConversationActionsNotifier::item(const std::string& id) const {
  const auto& items = state().items;
  const auto found =
      std::find_if(items.begin(), items.end(), [&](const ActionResponse& a) { return a.id == id; });
  if (found == items.end()) return std::nullopt;
  return *found;
}

// Starts from a copy of the current state so that `loaded` survives a change of the items.
void ConversationActionsNotifier::setItems(std::vector<ActionResponse> items) {
  ConversationActionsState next = state();
  next.items = std::move(items);
  setState(std::move(next));
}

engine::Task<void> ConversationActionsNotifier::fetch() {
  return runOwnWork(fetchNow(), "conversation actions");
}

engine::Task<void> ConversationActionsNotifier::fetchNow() {
  const engine::LatestWins::Ticket ticket = fetches_.begin();
  std::shared_ptr<ActionsService> service = ref().read(actionsServiceProvider);
  engine::Task<std::vector<ActionResponse>> fetch = service->getActionsByConversationId(id_);
  engine::JobOutcome<std::vector<ActionResponse>> outcome = co_await engine::settle(std::move(fetch));
  // When fetches overlap, one whose ticket is no longer current leaves the state alone, so a late
  // answer cannot replace a newer one.
  if (!ticket.current()) co_return;
  // Copied after the wait, so a failed fetch keeps edits made while it ran.
  ConversationActionsState next = state();
  if (outcome.failed()) {
    // The list stays as it was; the transcript shows below it.
    devLog("Failed to fetch actions", kLogger,
           {.level = LogLevel::warn, .error = engine::describeException(outcome.error())});
  } else {
    next.items = std::move(outcome.value());
  }
  // Set after a failure as well: it says that a fetch has finished, not that it succeeded.
  next.loaded = true;
  setState(std::move(next));
}

engine::Task<void> ConversationActionsNotifier::toggle(std::string id, StatusRequest send) {
  return runOwnWork(toggleNow(std::move(id), std::move(send)), "toggle action item");
}

engine::Task<void> ConversationActionsNotifier::toggleNow(std::string id, StatusRequest send) {
  std::vector<ActionResponse> items = state().items;
  auto found = std::find_if(items.begin(), items.end(), [&](const ActionResponse& a) { return a.id == id; });
  // An unknown id, or an item that is not an action, ends the task without a request or an error.
  if (found == items.end() || !found->isAction()) co_return;
  const ActionResponse before = *found;
  // Taken now because moving the list away below invalidates `found`.
  const std::size_t place = static_cast<std::size_t>(found - items.begin());
  const std::string status = before.isCompleted() ? "open" : "completed";
  *found = before.copyWith(std::nullopt, status);
  setItems(std::move(items));
  engine::Task<void> request = send(before, status);
  const engine::JobOutcome<void> sent = co_await engine::settle(std::move(request));
  if (!sent.failed()) co_return;
  // Back as it was, where it was (a fetch meanwhile may have moved or dropped it).
  std::vector<ActionResponse> now = state().items;
  auto again = std::find_if(now.begin(), now.end(), [&](const ActionResponse& a) { return a.id == id; });
  if (again != now.end()) {
    *again = before;
  } else {
    // The list may have shrunk during the wait, so the place is capped: an item from place 4 goes
    // to the end, place 2, of a list that now holds two.
    now.insert(now.begin() + static_cast<std::ptrdiff_t>(std::min(place, now.size())), before);
  }
  setItems(std::move(now));
  std::rethrow_exception(sent.error());
}

engine::Task<void> ConversationActionsNotifier::remove(ActionResponse item, RemoveRequest send) {
  return runOwnWork(removeNow(std::move(item), std::move(send)), "delete action item");
}

engine::Task<void> ConversationActionsNotifier::removeNow(ActionResponse item, RemoveRequest send) {
  // The whole list is kept, so a failed removal puts the item back in its old position.
  const std::vector<ActionResponse> kept = state().items;
  std::vector<ActionResponse> without = kept;
  std::erase_if(without, [&](const ActionResponse& a) { return a.id == item.id; });
  setItems(std::move(without));
  engine::Task<std::vector<std::string>> request = send(item);
  engine::JobOutcome<std::vector<std::string>> removed = co_await engine::settle(std::move(request));
  if (removed.failed()) {
    setItems(kept);
    std::rethrow_exception(removed.error());
  }
  const std::vector<std::string> ids = removed.take();
  // An event's removal may have taken other occurrences of its series.
  std::vector<ActionResponse> now = state().items;
  // Goes by the ids the request returned, which can be more than the one already taken out above.
  std::erase_if(
      now, [&](const ActionResponse& a) { return std::find(ids.begin(), ids.end(), a.id) != ids.end(); });
  setItems(std::move(now));
}

// Changes only the list held here; no request is sent.
void ConversationActionsNotifier::prepend(ActionResponse created) {
  std::vector<ActionResponse> items = state().items;
  items.insert(items.begin(), std::move(created));
  setItems(std::move(items));
}

}  // namespace velmora::conversations
