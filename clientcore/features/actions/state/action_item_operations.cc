/*
 * Carries out changes to action items, events and categories through the service and keeps two
 * held states, the feed and the categorized lists, in step with them. Each public operation wraps
 * a helper coroutine in the feed notifier's runOwned(). Status changes and single deletes alter
 * both lists first and restore snapshots on failure; the other changes touch the lists only once
 * the service has answered. Failures come back as an exception_ptr, null meaning success, so
 * callers have to check the result rather than catch.
 */
#include "clientcore/features/actions/state/action_item_operations.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "clientcore/core/models/outcome_format.h"
#include "clientcore/core/providers/actions_providers.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::actions {

namespace {

// This and feed() look the notifier up at every use, so the coroutines below need not hold a
// notifier reference across a wait.
CategorizedActionsNotifier& categorized(engine::ProviderContainer& container) {
  return container.read(categorizedActionsProvider.notifier());
}
ActionsFeedNotifier& feed(engine::ProviderContainer& container) {
  return container.read(actionsFeedProvider.notifier());
}

// Starts both reloads without waiting for them. A caller that returns success afterwards does so
// while the lists may still show their earlier content.
void refreshBoth(engine::ProviderContainer& container) {
  ActionsFeedNotifier& feedLists = feed(container);
  engine::spawn(feedLists.refresh(), "ActionsFeed.refresh");
  CategorizedActionsNotifier& categoryLists = categorized(container);
  engine::spawn(categoryLists.refresh(), "CategorizedActions.refresh");
}

}  // namespace

// Copies everything both notifiers hold into one vector. An item that sits in several lists, say
// allItems and pendingActions, appears several times, so the result is for lookup and not for
// counting.
std::vector<ActionResponse> allLoadedItems(engine::ProviderContainer& container) {
  std::vector<ActionResponse> loaded;
  const CategorizedActionsState& lists = container.read(categorizedActionsProvider);
  for (const std::vector<ActionResponse>* list :
       {&lists.futureEvents, &lists.pastEvents, &lists.pendingActions, &lists.completedActions,
        &lists.allItems})
    loaded.insert(loaded.end(), list->begin(), list->end());
  const ActionsFeedState& items = container.read(actionsFeedProvider);
  loaded.insert(loaded.end(), items.items.begin(), items.items.end());
  return loaded;
}

// Sorts ids into actions and events, which the service's bulk calls take separately. The kind is
// known only from a loaded item, so an id that is not loaded is left out. With a loaded as an
// action, b as an event and c not loaded, {a, b, c} gives actionIds {a} and eventIds {b}.
ItemIds splitLoaded(const std::vector<ActionResponse>& loaded, const std::vector<std::string>& ids) {
  ItemIds split;
  for (const std::string& id : ids) {
    const auto found =
        std::find_if(loaded.begin(), loaded.end(), [&](const ActionResponse& item) { return item.id == id; });
    if (found == loaded.end()) continue;
    (found->isAction() ? split.actionIds : split.eventIds).push_back(id);
  }
  return split;
}

namespace {

// Shows the new status in both lists, then sends it. The item and status are owned by the
// coroutine, but the container is a reference and has to outlive it.
engine::Task<std::exception_ptr> setStatusIn(engine::ProviderContainer& container, ActionResponse item,
                                             std::string status, bool completing) {
  // Both snapshots must come before the first change below; taken later, they would restore the
  // optimistic state instead of the real one.
  const ItemSnapshot inFeed = feed(container).snapshot(item.id);
  const ItemSnapshot inCategories = categorized(container).snapshot(item.id);
  // completing decides only about the completing marker. The status text decides on its own,
  // further down, which way the categorized lists move the item.
  if (completing) {
    feed(container).markCompleting(item.id);
    categorized(container).markCompleting(item.id);
  } else {
    feed(container).clearCompleting(item.id);
    categorized(container).clearCompleting(item.id);
  }
  feed(container).toggleItemStatus(item.id, status);
  // Any status other than "completed" counts as reopening the item.
  if (status == "completed") {
    categorized(container).completeItemOptimistically(item.id);
  } else {
    categorized(container).uncompleteItemOptimistically(item.id);
  }
  std::shared_ptr<ActionsService> service = container.read(actionsServiceProvider);
  engine::Task<void> request = service->updateAction(item.id, ActionUpdate{.status = status});
  engine::Task<engine::JobOutcome<void>> settled = engine::settle(std::move(request));
  const engine::JobOutcome<void> outcome = co_await std::move(settled);
  // On success the early change simply stands; no reload is started here.
  if (!outcome.failed()) co_return nullptr;
  // The undo mirrors the start: the markers are cleared in both lists, then the snapshots go back.
  // It has to cover both notifiers, or the two views would disagree about the item.
  feed(container).clearCompleting(item.id);
  categorized(container).clearCompleting(item.id);
  feed(container).restore(inFeed);
  categorized(container).restore(inCategories);
  co_return outcome.error();
}

// Removes the item from both lists before asking the service, and puts it back if that fails. The
// result carries the ids that are gone, or the failure with no ids.
engine::Task<ActionItemOperations::Deleted> deleteIn(engine::ProviderContainer& container,
                                                     ActionResponse item,
                                                     std::optional<RecurrenceEditScope> scope) {
  const ItemSnapshot inFeed = feed(container).snapshot(item.id);
  const ItemSnapshot inCategories = categorized(container).snapshot(item.id);
  feed(container).removeItem(item.id);
  categorized(container).removeItem(item.id);
  std::shared_ptr<ActionsService> service = container.read(actionsServiceProvider);
  ActionItemOperations::Deleted deleted;
  // The two kinds use different service calls. Deleting an action concerns one id and ignores
  // scope; deleting an event can take several ids with it, which the service returns.
  if (item.isAction()) {
    engine::Task<void> request = service->deleteAction(item.id);
    engine::Task<engine::JobOutcome<void>> settled = engine::settle(std::move(request));
    const engine::JobOutcome<void> outcome = co_await std::move(settled);
    deleted.failure = outcome.error();
    if (!outcome.failed()) deleted.ids = {item.id};
  } else {
    engine::Task<std::vector<std::string>> request = service->deleteEvent(item.id, scope);
    engine::Task<engine::JobOutcome<std::vector<std::string>>> settled = engine::settle(std::move(request));
    const engine::JobOutcome<std::vector<std::string>> outcome = co_await std::move(settled);
    deleted.failure = outcome.error();
    if (!outcome.failed()) {
      deleted.ids = outcome.value();
      // The requested id is put first if the answer lacks it. An answer of {b, c} for item a
      // becomes {a, b, c}, and all three leave the lists; an empty answer becomes {a}, which was
      // already removed above, so the second removal is skipped.
      if (std::find(deleted.ids.begin(), deleted.ids.end(), item.id) == deleted.ids.end())
        deleted.ids.insert(deleted.ids.begin(), item.id);
      if (deleted.ids.size() > 1) {
        feed(container).removeItems(deleted.ids);
        categorized(container).removeItems(deleted.ids);
      }
    }
  }
  // Tests the error copied from the outcome in either branch, so one rollback serves actions and
  // events alike.
  if (deleted.failure) {
    feed(container).restore(inFeed);
    categorized(container).restore(inCategories);
  }
  co_return deleted;
}

// `service` is kept with the request it made.
engine::Task<std::exception_ptr> saveIn(engine::ProviderContainer& container,
                                        [[maybe_unused]] std::shared_ptr<ActionsService> service,
                                        engine::Task<void> request, engine::AliveToken::Weak asker) {
  // The request was made by the caller and is only awaited here, which lets saving and creating
  // share this coroutine.
  engine::Task<engine::JobOutcome<void>> settled = engine::settle(std::move(request));
  const engine::JobOutcome<void> outcome = co_await std::move(settled);
  if (outcome.failed()) {
    // If the asker is gone, nobody is left to show the returned error, so the feed notifier is
    // told instead. While the asker lives, showing it is left to the asker.
    if (!asker) feed(container).reportLateEditFailure(outcome.error());
    co_return outcome.error();
  }
  // Nothing was changed in the lists beforehand, so a saved edit or new action becomes visible
  // through this reload.
  refreshBoth(container);
  co_return nullptr;
}

// Adapts a create request to the Task<void> that saveIn() takes. The created record is dropped,
// since the reload brings it in; an exception passes through unchanged.
engine::Task<void> created(engine::Task<ActionResponse> request) {
  static_cast<void>(co_await std::move(request));
}

// Removes the items only after the service has confirmed, so there are no snapshots to restore.
engine::Task<std::exception_ptr> bulkDeleteIn(engine::ProviderContainer& container,
                                              std::vector<std::string> ids) {
  const ItemIds split = splitLoaded(allLoadedItems(container), ids);
  std::shared_ptr<ActionsService> service = container.read(actionsServiceProvider);
  engine::Task<void> request = service->bulkDelete(split.actionIds, split.eventIds);
  engine::Task<engine::JobOutcome<void>> settled = engine::settle(std::move(request));
  const engine::JobOutcome<void> outcome = co_await std::move(settled);
  if (outcome.failed()) {
    // After a failure the lists are reloaded, so that they show what the service really holds
    // rather than an assumption about how far the delete got.
    refreshBoth(container);
    co_return outcome.error();
  }
  feed(container).removeItems(ids);
  categorized(container).removeItems(ids);
  co_return nullptr;
}

// Moves the loaded items among ids to one category. The lists stay untouched until the request
// succeeds, so a failure needs no undo and the new category arrives with the reload.
engine::Task<std::exception_ptr> moveIn(engine::ProviderContainer& container, std::vector<std::string> ids,
                                        std::string category) {
  const ItemIds split = splitLoaded(allLoadedItems(container), ids);
  std::shared_ptr<ActionsService> service = container.read(actionsServiceProvider);
  engine::Task<void> request = service->bulkUpdateCategory(split.actionIds, category, split.eventIds);
  engine::Task<engine::JobOutcome<void>> settled = engine::settle(std::move(request));
  const engine::JobOutcome<void> outcome = co_await std::move(settled);
  if (outcome.failed()) co_return outcome.error();
  refreshBoth(container);
  co_return nullptr;
}

// The items of both lists that were in `from` are shown in `to` at once; both lists then reload.
void followCategory(engine::ProviderContainer& container, const std::string& from, const std::string& to) {
  container.invalidate(categoriesProvider);
  ActionsFeedNotifier& feedLists = feed(container);
  // Iterates over a copy, because updateItem() changes the very state the items come from.
  for (const ActionResponse& item : std::vector<ActionResponse>(feedLists.state().items)) {
    if (item.category == from) feedLists.updateItem(item.copyWith(to));
  }
  CategorizedActionsNotifier& lists = categorized(container);
  // Copied for the same reason. An item found in two of the five lists is updated twice, with the
  // same result each time.
  const CategorizedActionsState held = lists.state();
  for (const std::vector<ActionResponse>* list :
       {&held.allItems, &held.futureEvents, &held.pastEvents, &held.pendingActions, &held.completedActions}) {
    for (const ActionResponse& item : *list) {
      if (item.category == from) lists.updateItem(item.copyWith(to));
    }
  }
  refreshBoth(container);
}

// `service` is kept with the request it made.
engine::Task<std::exception_ptr> changeCategory(engine::ProviderContainer& container,
                                                [[maybe_unused]] std::shared_ptr<ActionsService> service,
                                                engine::Task<void> request, std::optional<std::string> from,
                                                std::string to) {
  // Common end of adding, renaming and deleting a category: nothing is shown as changed until the
  // request has succeeded.
  engine::Task<engine::JobOutcome<void>> settled = engine::settle(std::move(request));
  const engine::JobOutcome<void> outcome = co_await std::move(settled);
  if (outcome.failed()) co_return outcome.error();
  // An added category has no former name and so no items to carry over; reloading the names is
  // enough.
  if (from) {
    followCategory(container, *from, to);
  } else {
    container.invalidate(categoriesProvider);
  }
  co_return nullptr;
}

}  // namespace

// The operations run as the feed notifier's own work: a screen that asked and went away meanwhile (Back,
// another item picked) only stops waiting, and a failure is still put right in both lists. The feed goes
// with the account, and with it whatever of that account's work is still under way.
engine::Task<std::exception_ptr> ActionItemOperations::setStatus(ActionResponse item, std::string status,
                                                                 bool completing) {
  return feed(container_)
      .runOwned(setStatusIn(container_, std::move(item), std::move(status), completing), "action status");
}

engine::Task<ActionItemOperations::Deleted> ActionItemOperations::deleteItem(
    ActionResponse item, std::optional<RecurrenceEditScope> scope) {
  return feed(container_).runOwned(deleteIn(container_, std::move(item), std::move(scope)), "delete item");
}

engine::Task<std::exception_ptr> ActionItemOperations::updateAction(std::string id, ActionUpdate update,
                                                                    engine::AliveToken::Weak asker) {
  // The service is read here and passed on with the request, so that it stays alive until saveIn()
  // has finished waiting.
  std::shared_ptr<ActionsService> service = container_.read(actionsServiceProvider);
  engine::Task<void> request = service->updateAction(std::move(id), std::move(update));
  return feed(container_)
      .runOwned(saveIn(container_, service, std::move(request), std::move(asker)), "save action");
}

engine::Task<std::exception_ptr> ActionItemOperations::createAction(NewAction action,
                                                                    engine::AliveToken::Weak asker) {
  std::shared_ptr<ActionsService> service = container_.read(actionsServiceProvider);
  engine::Task<void> request = created(service->createAction(std::move(action)));
  return feed(container_)
      .runOwned(saveIn(container_, service, std::move(request), std::move(asker)), "create action");
}

engine::Task<std::exception_ptr> ActionItemOperations::bulkDelete(std::vector<std::string> ids) {
  return feed(container_).runOwned(bulkDeleteIn(container_, std::move(ids)), "bulk delete");
}

engine::Task<std::exception_ptr> ActionItemOperations::moveToCategory(std::vector<std::string> ids,
                                                                      std::string category) {
  return feed(container_)
      .runOwned(moveIn(container_, std::move(ids), std::move(category)), "move to category");
}

engine::Task<std::exception_ptr> ActionItemOperations::addCategory(std::string name) {
  std::shared_ptr<ActionsService> service = container_.read(actionsServiceProvider);
  // A category is added as a bulk category update with no action ids and no event ids, just the
  // name.
  engine::Task<void> request = service->bulkUpdateCategory({}, name, {});
  return feed(container_)
      .runOwned(changeCategory(container_, service, std::move(request), std::nullopt, std::move(name)),
                "add category");
}

engine::Task<std::exception_ptr> ActionItemOperations::renameCategory(std::string from, std::string to) {
  std::shared_ptr<ActionsService> service = container_.read(actionsServiceProvider);
  // The request must be made before from and to are moved into changeCategory() below, as it needs
  // both.
  engine::Task<void> request = service->renameCategory(from, to);
  return feed(container_)
      .runOwned(changeCategory(container_, service, std::move(request), std::move(from), std::move(to)),
                "rename category");
}

engine::Task<std::exception_ptr> ActionItemOperations::deleteCategory(std::string name) {
  std::shared_ptr<ActionsService> service = container_.read(actionsServiceProvider);
  engine::Task<void> request = service->deleteCategory(name);
  // To the lists a delete is a rename to kUncategorized: held items of the deleted category show
  // that value at once, until the reload replaces them.
  return feed(container_)
      .runOwned(changeCategory(container_, service, std::move(request), std::move(name),
                               std::string(kUncategorized)),
                "delete category");
}

}  // namespace velmora::actions
