#pragma once

// ActionItemsNotifier (actionItemsProvider): what the actions screens do to items on the service,
// optimistically: the lists of both notifiers (the feed and the categorised view) change first, the request
// follows, and a failure puts the item back exactly as it stood (same records, same places) before it is
// thrown. Bulk operations resolve the selected ids among the loaded items (ids no longer loaded are left out
// of the request) and send one request each.
//
//   engine::Task<std::vector<std::string>> deleting =
//       ref.read(actionItemsProvider.notifier()).deleteItem(item, std::nullopt);
//   const engine::JobOutcome<std::vector<std::string>> deleted = co_await
//   engine::settle(std::move(deleting)); if (deleted.failed()) showApiErrorNotification(...,
//   deleted.error());
//
// Every operation is the notifier's own work, so that what the service did lands in the lists also when the
// screen that asked has gone; the notifier goes with the account (it follows actionsServiceProvider), and
// with it whatever of that account's work is still under way. The lists' notifiers are read at each step,
// never held across a wait.

#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/actions_service.h"
#include "clientcore/core/models/actions/action_response.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::actions {

// The ids of a selection split by kind, in the selection's order: actions, and events (any other loaded
// kind counts as an event, as the service's bulk endpoints take them).
struct ItemIds {
  std::vector<std::string> actionIds;
  std::vector<std::string> eventIds;
  bool empty() const { return actionIds.empty() && eventIds.empty(); }
  bool operator==(const ItemIds&) const = default;
};

ItemIds splitLoaded(const std::vector<ActionResponse>& loaded, const std::vector<std::string>& ids);

// Nothing of its own to show: what it changes is in the lists' notifiers.
struct ActionItemsState {
  bool operator==(const ActionItemsState&) const = default;
};

class ActionItemsNotifier : public engine::Notifier<ActionItemsState> {
 public:
  explicit ActionItemsNotifier(engine::Ref ref);

  // Every loaded item: the categorised sections (future, past, pending, completed), its flat list, then the
  // feed; an item may appear more than once, a lookup takes the first.
  std::vector<ActionResponse> loadedItems();

  // Sets an action's status ("completed" or "open") in both lists and on the service. `completing` marks the
  // id in both notifiers first, so that the echo of the change does not overwrite it (the caller clears the
  // mark when its completion display ends). On failure the marks are cleared and both lists hold the action
  // as before.
  engine::Task<void> setStatus(ActionResponse item, std::string status, bool completing);

  // Removes the item from both lists and deletes it on the service (an event with its scope); an event
  // whose delete took other occurrences removes those too. Returns the ids removed; after a failure the
  // item is back where it stood.
  engine::Task<std::vector<std::string>> deleteItem(ActionResponse item,
                                                    std::optional<RecurrenceEditScope> scope);

  // The action item sheet's save: an edit of the action `id`, or a new action. On success both lists reload;
  // a refusal is thrown, and told by the feed (reportLateEditFailure) when `asker` has gone meanwhile.
  engine::Task<void> updateAction(std::string id, ActionUpdate update, engine::AliveToken::Weak asker);
  engine::Task<void> createAction(NewAction action, engine::AliveToken::Weak asker);

  // One bulk delete of the loaded items among `ids`; on success they leave both lists, on failure both lists
  // reload (the service may have deleted some).
  engine::Task<void> bulkDelete(std::vector<std::string> ids);
  // One bulk move of the loaded items among `ids` to `category`; both lists reload on success.
  engine::Task<void> moveToCategory(std::vector<std::string> ids, std::string category);

  // The categories themselves: made (by the service's empty move into it), renamed, or deleted (its items
  // become uncategorised). On success the category list reloads and the items of both lists follow the new
  // name at once before they reload; a failure changes nothing here.
  engine::Task<void> addCategory(std::string name);
  engine::Task<void> renameCategory(std::string from, std::string to);
  engine::Task<void> deleteCategory(std::string name);

 private:
  engine::Task<void> settingStatus(ActionResponse item, std::string status, bool completing);
  engine::Task<std::vector<std::string>> deleting(ActionResponse item,
                                                  std::optional<RecurrenceEditScope> scope);
  engine::Task<void> saving(engine::Task<void> request, engine::AliveToken::Weak asker);
  engine::Task<void> bulkDeleting(std::vector<std::string> ids);
  engine::Task<void> moving(std::vector<std::string> ids, std::string category);
  engine::Task<void> changingCategory(engine::Task<void> request, std::optional<std::string> from,
                                      std::string to);
  void followCategory(const std::string& from, const std::string& to);
  void refreshBoth();

  std::shared_ptr<ActionsService> service_;
};

inline const engine::NotifierProvider<ActionItemsNotifier> actionItemsProvider{"actionItemsProvider",
                                                                               engine::autoDispose};

}  // namespace velmora::actions
