/*
 * Keeps the open dialogs in a list and completes each one's result slot as it leaves. A pop()
 * without a result runs through dismiss(), which asks the guard, and then close(); one with a
 * result goes straight to close(). Dialogs are looked up by id, since a guard may change the list
 * meanwhile.
 */
#include "engine/router/root_navigator.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace velmora::engine {

RootNavigator::~RootNavigator() {
  for (DialogEntry& entry : dialogs_) entry.result->complete({});
}

std::shared_ptr<ResultSlot> RootNavigator::open(std::shared_ptr<const DialogFactory> content) {
  if (!content) throw std::invalid_argument("A dialog needs content");
  DialogEntry entry{nextId_++, std::move(content), std::make_shared<ResultSlot>(), {}};
  auto slot = entry.result;
  dialogs_.push_back(std::move(entry));
  changes_.emit();
  return slot;
}

bool RootNavigator::close(std::uint64_t id, std::any result) {
  const auto found =
      std::find_if(dialogs_.begin(), dialogs_.end(), [id](const DialogEntry& e) { return e.id == id; });
  if (found == dialogs_.end()) return false;
  // Moved out first, because erase() destroys the element and the slot must still be completed
  // after the dialog has left the list.
  DialogEntry entry = std::move(*found);
  dialogs_.erase(found);
  entry.result->complete(std::move(result));
  changes_.emit();
  return true;
}

bool RootNavigator::pop(std::any result) {
  if (dialogs_.empty()) return false;
  const std::uint64_t top = dialogs_.back().id;
  if (!result.has_value()) {
    dismiss(top);
    return true;
  }
  return close(top, std::move(result));
}

void RootNavigator::setDismissGuard(std::uint64_t id, std::function<bool()> mayDismiss) {
  const auto found =
      std::find_if(dialogs_.begin(), dialogs_.end(), [id](const DialogEntry& e) { return e.id == id; });
  if (found != dialogs_.end()) found->mayDismiss = std::move(mayDismiss);
}

bool RootNavigator::dismiss(std::uint64_t id) {
  const auto found =
      std::find_if(dialogs_.begin(), dialogs_.end(), [id](const DialogEntry& e) { return e.id == id; });
  if (found == dialogs_.end()) return false;
  // A copy: the guard may open its question (and so change the list) before it answers.
  const std::function<bool()> guard = found->mayDismiss;
  if (guard && !guard()) return false;
  // Looks the id up again, so this gives false if the guard itself already closed the dialog.
  return close(id);
}

void RootNavigator::dismissGuarded() {
  // Ids are gathered first, as dismiss() erases from dialogs_ and would invalidate a running
  // iteration.
  std::vector<std::uint64_t> guarded;
  for (const DialogEntry& entry : dialogs_) {
    if (entry.mayDismiss) guarded.push_back(entry.id);
  }
  for (const std::uint64_t id : guarded) dismiss(id);
}

void RootNavigator::closeAll() {
  if (dialogs_.empty()) return;
  // Empties the list before completing the slots; guards are not asked, and listeners hear one
  // change for the whole batch.
  auto open = std::move(dialogs_);
  dialogs_.clear();
  for (DialogEntry& entry : open) entry.result->complete({});
  changes_.emit();
}

}  // namespace velmora::engine
