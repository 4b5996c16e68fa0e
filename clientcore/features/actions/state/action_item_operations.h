#pragma once

// ActionItemOperations: what the actions screen does to items on the service, optimistically: the lists of
// both notifiers (the feed and the categorised view) change first, the request follows, and a failure puts
// the item back exactly as it stood (same records, same places) before it is reported. Bulk operations
// resolve the selected ids among the loaded items (ids no longer loaded are left out of the request) and
// send one request each.
//
//   ActionItemOperations operations(container);
//   const std::exception_ptr failed = co_await operations.deleteItem(item, std::nullopt);
//   if (failed) showApiErrorNotification(..., failed);
//
// Every operation runs as the feed notifier's own work (see the .cc), so that what the service did lands in
// the lists also when the screen that asked has gone. The notifiers are read from the container at each
// step, never held across a wait (an account switch may
// replace them meanwhile; then the step acts on the new ones, which hold none of the old items).

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/actions_service.h"
#include "clientcore/core/models/action_response.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora::actions {

// The ids of a selection split by kind, in the selection's order: actions, and events (any other loaded
// kind counts as an event, as the service's bulk endpoints take them).
struct ItemIds {
  std::vector<std::string> actionIds;
  std::vector<std::string> eventIds;
  bool empty() const { return actionIds.empty() && eventIds.empty(); }
  bool operator==(const ItemIds&) const = default;
};

// Every loaded item: the categorised sections (future, past, pending, completed), its flat list, then the
// feed; an item may appear more than once, a lookup takes the first.
std::vector<ActionResponse> allLoadedItems(engine::ProviderContainer& container);
ItemIds splitLoaded(const std::vector<ActionResponse>& loaded, const std::vector<std::string>& ids);

class ActionItemOperations {
 public:
  explicit ActionItemOperations(engine::ProviderContainer& container) : container_(container) {}

  // Sets an action's status ("completed" or "open") in both lists and on the service. `completing` marks the
  // id in both notifiers first, so that the echo of the change does not overwrite it (the caller clears the
  // mark when its completion display ends). Null on success; on failure the marks are cleared and both
  // lists hold the action as before.
  engine::Task<std::exception_ptr> setStatus(ActionResponse item, std::string status, bool completing);

  // Removes the item from both lists and deletes it on the service (an event with its scope); an event
  // whose delete took other occurrences removes those too. Returns the ids removed, or the failure, after
  // which the item is back where it stood.
  struct Deleted {
    std::vector<std::string> ids;
    std::exception_ptr failure;
  };
  engine::Task<Deleted> deleteItem(ActionResponse item, std::optional<RecurrenceEditScope> scope);

  // The action item sheet's save: an edit of the action `id`, or a new action. On success both lists reload;
  // a refusal is returned, and told by the feed (reportLateEditFailure) when `asker` has gone meanwhile.
  engine::Task<std::exception_ptr> updateAction(std::string id, ActionUpdate update,
                                                engine::AliveToken::Weak asker);
  engine::Task<std::exception_ptr> createAction(NewAction action, engine::AliveToken::Weak asker);

  // One bulk delete of the loaded items among `ids`; on success they leave both lists, on failure both lists
  // reload (the service may have deleted some).
  engine::Task<std::exception_ptr> bulkDelete(std::vector<std::string> ids);
  // One bulk move of the loaded items among `ids` to `category`; both lists reload on success.
  engine::Task<std::exception_ptr> moveToCategory(std::vector<std::string> ids, std::string category);

  // The categories themselves: made (by the service's empty move into it), renamed, or deleted (its items
  // become uncategorised). On success the category list reloads and the items of both lists follow the new
  // name at once before they reload; the failure, if any, is returned and changes nothing here.
  engine::Task<std::exception_ptr> addCategory(std::string name);
  engine::Task<std::exception_ptr> renameCategory(std::string from, std::string to);
  engine::Task<std::exception_ptr> deleteCategory(std::string name);

 private:
  engine::ProviderContainer& container_;
};

}  // namespace velmora::actions
