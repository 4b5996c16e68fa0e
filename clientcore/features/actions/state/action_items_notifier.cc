/*
 * Runs the changes users make to actions, events and categories against the service and keeps the
 * feed and the categorised lists in step. The public methods build a private coroutine and hand it
 * to runOwnWork with a label. Status changes and single deletes alter both lists before the
 * request and restore them from snapshots if it fails; saves, bulk work and category changes touch
 * the lists only once the service has answered. Where cleanup must follow a failure, the request
 * goes through engine::settle, which turns the exception into an outcome that is rethrown
 * afterwards. List notifiers are read again after a wait, since they may have been replaced.
 */
#include "clientcore/features/actions/state/action_items_notifier.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "clientcore/core/models/actions/outcome_format.h"
#include "clientcore/core/providers/actions_providers.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::actions {

namespace {

// Drops the created record so that saving can take create and update requests alike; the record
// reaches the lists through the reload there. A failure still passes through the co_await.
engine::Task<void> created(engine::Task<ActionResponse> request) {
  static_cast<void>(co_await std::move(request));
}

}  // namespace

// With a loaded action "a" and event "b", the selection {"b", "x", "a"} gives actionIds {"a"} and
// eventIds {"b"}; "x" is dropped. An id selected twice is kept twice.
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

// The parameter `ref` hides the member function of the same name and has been moved from by the
// time service_ is set, hence `this->ref()`.
ActionItemsNotifier::ActionItemsNotifier(engine::Ref ref)
    : Notifier(std::move(ref), ActionItemsState{}), service_(this->ref().watch(actionsServiceProvider)) {}

// Returns copies, so the result stays usable when the lists change later.
std::vector<ActionResponse> ActionItemsNotifier::loadedItems() {
  std::vector<ActionResponse> loaded;
  const CategorizedActionsState& lists = ref().read(categorizedActionsProvider);
  for (const std::vector<ActionResponse>* list :
       {&lists.futureEvents, &lists.pastEvents, &lists.pendingActions, &lists.completedActions,
        &lists.allItems})
    loaded.insert(loaded.end(), list->begin(), list->end());
  const ActionsFeedState& items = ref().read(actionsFeedProvider);
  loaded.insert(loaded.end(), items.items.begin(), items.items.end());
  return loaded;
}

// The refreshes are spawned, not awaited: an operation that ends here completes without waiting
// for the reloads, and a failed reload does not become its failure.
void ActionItemsNotifier::refreshBoth() {
  ActionsFeedNotifier& feed = ref().read(actionsFeedProvider.notifier());
  engine::spawn(feed.refresh(), "ActionsFeed.refresh");
  CategorizedActionsNotifier& categorized = ref().read(categorizedActionsProvider.notifier());
  engine::spawn(categorized.refresh(), "CategorizedActions.refresh");
}

engine::Task<void> ActionItemsNotifier::setStatus(ActionResponse item, std::string status, bool completing) {
  return runOwnWork(settingStatus(std::move(item), std::move(status), completing), "action status");
}

engine::Task<std::vector<std::string>> ActionItemsNotifier::deleteItem(
    ActionResponse item, std::optional<RecurrenceEditScope> scope) {
  return runOwnWork(deleting(std::move(item), std::move(scope)), "delete item");
}

engine::Task<void> ActionItemsNotifier::updateAction(std::string id, ActionUpdate update,
                                                     engine::AliveToken::Weak asker) {
  engine::Task<void> request = service_->updateAction(std::move(id), std::move(update));
  return runOwnWork(saving(std::move(request), std::move(asker)), "save action");
}

engine::Task<void> ActionItemsNotifier::createAction(NewAction action, engine::AliveToken::Weak asker) {
  engine::Task<void> request = created(service_->createAction(std::move(action)));
  return runOwnWork(saving(std::move(request), std::move(asker)), "create action");
}

engine::Task<void> ActionItemsNotifier::bulkDelete(std::vector<std::string> ids) {
  return runOwnWork(bulkDeleting(std::move(ids)), "bulk delete");
}

engine::Task<void> ActionItemsNotifier::moveToCategory(std::vector<std::string> ids, std::string category) {
  return runOwnWork(moving(std::move(ids), std::move(category)), "move to category");
}

engine::Task<void> ActionItemsNotifier::addCategory(std::string name) {
  // Empty id lists move nothing. `name` is passed unmoved because the next statement still needs
  // it; `std::nullopt` there says that no loaded item has to change category.
  engine::Task<void> request = service_->bulkUpdateCategory({}, name, {});
  return runOwnWork(changingCategory(std::move(request), std::nullopt, std::move(name)), "add category");
}

engine::Task<void> ActionItemsNotifier::renameCategory(std::string from, std::string to) {
  engine::Task<void> request = service_->renameCategory(from, to);
  return runOwnWork(changingCategory(std::move(request), std::move(from), std::move(to)), "rename category");
}

// Handled as a rename to kUncategorized, so the items of both lists follow by the same path.
engine::Task<void> ActionItemsNotifier::deleteCategory(std::string name) {
  engine::Task<void> request = service_->deleteCategory(name);
  return runOwnWork(changingCategory(std::move(request), std::move(name), std::string(kUncategorized)),
                    "delete category");
}

// Parameters are taken by value because the coroutine uses them after its first wait, when the
// caller's objects may be gone.
engine::Task<void> ActionItemsNotifier::settingStatus(ActionResponse item, std::string status,
                                                      bool completing) {
  ActionsFeedNotifier* feed = &ref().read(actionsFeedProvider.notifier());
  CategorizedActionsNotifier* categorized = &ref().read(categorizedActionsProvider.notifier());
  // Both snapshots must be taken before anything below changes the lists; taken later, they would
  // restore the optimistic state instead of the earlier one.
  const ItemSnapshot inFeed = feed->snapshot(item.id);
  const ItemSnapshot inCategories = categorized->snapshot(item.id);
  if (completing) {
    feed->markCompleting(item.id);
    categorized->markCompleting(item.id);
  } else {
    // A change without a completion display also ends a mark left by an earlier one, so the id
    // does not stay shielded from updates.
    feed->clearCompleting(item.id);
    categorized->clearCompleting(item.id);
  }
  feed->toggleItemStatus(item.id, status);
  // Any status other than "completed" takes the reopening path in the categorised lists.
  if (status == "completed") {
    categorized->completeItemOptimistically(item.id);
  } else {
    categorized->uncompleteItemOptimistically(item.id);
  }
  engine::Task<void> request = service_->updateAction(item.id, ActionUpdate{.status = status});
  engine::Task<engine::JobOutcome<void>> settled = engine::settle(std::move(request));
  const engine::JobOutcome<void> outcome = co_await std::move(settled);
  // On success the marks stay set; the caller clears them.
  if (!outcome.failed()) co_return;
  // The pointers from before the wait may no longer be valid, so both are fetched anew before the
  // rollback.
  feed = &ref().read(actionsFeedProvider.notifier());
  categorized = &ref().read(categorizedActionsProvider.notifier());
  feed->clearCompleting(item.id);
  categorized->clearCompleting(item.id);
  feed->restore(inFeed);
  categorized->restore(inCategories);
  std::rethrow_exception(outcome.error());
}

// Takes the item out of both lists at once, then asks the service. Actions and events differ only
// in the request and in how the removed ids are found; both report through `failure`, so one
// rollback at the end serves them.
engine::Task<std::vector<std::string>> ActionItemsNotifier::deleting(
    ActionResponse item, std::optional<RecurrenceEditScope> scope) {
  const ItemSnapshot inFeed = ref().read(actionsFeedProvider.notifier()).snapshot(item.id);
  const ItemSnapshot inCategories = ref().read(categorizedActionsProvider.notifier()).snapshot(item.id);
  ref().read(actionsFeedProvider.notifier()).removeItem(item.id);
  ref().read(categorizedActionsProvider.notifier()).removeItem(item.id);
  std::vector<std::string> ids;
  std::exception_ptr failure;
  if (item.isAction()) {
    engine::Task<void> request = service_->deleteAction(item.id);
    engine::Task<engine::JobOutcome<void>> settled = engine::settle(std::move(request));
    const engine::JobOutcome<void> outcome = co_await std::move(settled);
    // The check at the end relies on error() being null after a success.
    failure = outcome.error();
    if (!outcome.failed()) ids = {item.id};
  } else {
    engine::Task<std::vector<std::string>> request = service_->deleteEvent(item.id, scope);
    engine::Task<engine::JobOutcome<std::vector<std::string>>> settled = engine::settle(std::move(request));
    const engine::JobOutcome<std::vector<std::string>> outcome = co_await std::move(settled);
    failure = outcome.error();
    if (!outcome.failed()) {
      ids = outcome.value();
      // The result must name the item itself, even when the service lists only the other
      // occurrences: for "a", a reply of {"b", "c"} becomes {"a", "b", "c"}.
      if (std::find(ids.begin(), ids.end(), item.id) == ids.end()) ids.insert(ids.begin(), item.id);
      // A single id is the item already removed above, so only further occurrences call for a
      // second removal.
      if (ids.size() > 1) {
        ref().read(actionsFeedProvider.notifier()).removeItems(ids);
        ref().read(categorizedActionsProvider.notifier()).removeItems(ids);
      }
    }
  }
  if (failure) {
    ref().read(actionsFeedProvider.notifier()).restore(inFeed);
    ref().read(categorizedActionsProvider.notifier()).restore(inCategories);
    std::rethrow_exception(failure);
  }
  co_return ids;
}

// Shared end of updateAction and createAction. The lists are untouched until the request succeeds,
// so a failure needs no rollback.
engine::Task<void> ActionItemsNotifier::saving(engine::Task<void> request, engine::AliveToken::Weak asker) {
  engine::Task<engine::JobOutcome<void>> settled = engine::settle(std::move(request));
  const engine::JobOutcome<void> outcome = co_await std::move(settled);
  if (outcome.failed()) {
    // `asker` is tested after the wait, so it tells whether the screen is still there now. The
    // failure is rethrown either way; the feed's report is an addition for when nobody is left to
    // show it.
    if (!asker) ref().read(actionsFeedProvider.notifier()).reportLateEditFailure(outcome.error());
    std::rethrow_exception(outcome.error());
  }
  refreshBoth();
}

engine::Task<void> ActionItemsNotifier::bulkDeleting(std::vector<std::string> ids) {
  // The selection is resolved before the wait, against the lists as they stand when the work
  // starts.
  const ItemIds split = splitLoaded(loadedItems(), ids);
  engine::Task<void> request = service_->bulkDelete(split.actionIds, split.eventIds);
  engine::Task<engine::JobOutcome<void>> settled = engine::settle(std::move(request));
  const engine::JobOutcome<void> outcome = co_await std::move(settled);
  // Nothing was removed beforehand, so there is no snapshot to restore; the reload shows what the
  // service really kept.
  if (outcome.failed()) {
    refreshBoth();
    std::rethrow_exception(outcome.error());
  }
  ref().read(actionsFeedProvider.notifier()).removeItems(ids);
  ref().read(categorizedActionsProvider.notifier()).removeItems(ids);
}

engine::Task<void> ActionItemsNotifier::moving(std::vector<std::string> ids, std::string category) {
  const ItemIds split = splitLoaded(loadedItems(), ids);
  engine::Task<void> request = service_->bulkUpdateCategory(split.actionIds, category, split.eventIds);
  // Awaited without settle: a failure leaves the coroutine here and skips the reload, and the
  // lists have not been changed yet.
  co_await std::move(request);
  refreshBoth();
}

// The items of both lists that were in `from` are shown in `to` at once; both lists then reload.
void ActionItemsNotifier::followCategory(const std::string& from, const std::string& to) {
  ref().invalidate(categoriesProvider);
  ActionsFeedNotifier& feed = ref().read(actionsFeedProvider.notifier());
  // Loops over a copy because updateItem changes the feed's own items during the loop.
  for (const ActionResponse& item : std::vector<ActionResponse>(feed.state().items)) {
    if (item.category == from) feed.updateItem(item.copyWith(to));
  }
  CategorizedActionsNotifier& lists = ref().read(categorizedActionsProvider.notifier());
  // A copy for the same reason. As `held` keeps the old category throughout, an item present in
  // both allItems and pendingActions matches twice and is written twice with the same result.
  const CategorizedActionsState held = lists.state();
  for (const std::vector<ActionResponse>* list :
       {&held.allItems, &held.futureEvents, &held.pastEvents, &held.pendingActions, &held.completedActions}) {
    for (const ActionResponse& item : *list) {
      if (item.category == from) lists.updateItem(item.copyWith(to));
    }
  }
  // Comes after the local renaming, so the new name shows while the reloads are still running.
  refreshBoth();
}

// `from` is empty for a new category: then only the category list is invalidated. Otherwise
// followCategory does that and also renames the items. A failed request throws at the co_await,
// before either happens.
engine::Task<void> ActionItemsNotifier::changingCategory(engine::Task<void> request,
                                                         std::optional<std::string> from, std::string to) {
  co_await std::move(request);
  if (from) {
    followCategory(*from, to);
  } else {
    ref().invalidate(categoriesProvider);
  }
}

}  // namespace velmora::actions
