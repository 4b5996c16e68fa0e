/*
 * Holds the categorized lists of actions and events and keeps them current through loads, paging
 * and local edits. A refresh marks the state as loading, takes a generation ticket and hands over
 * to the flat or the sectioned loader, which writes the result itself; failures come back to the
 * refresh and end up in the state's error. Edits copy the state, change the copy's lists and
 * publish it with a single setState. Code that resumes after an await must check its ticket before
 * it touches the state or the page guard, because a newer load may own both by then.
 */
#include "clientcore/core/providers/categorized_actions_notifier.h"

#include <algorithm>
#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora {

namespace {

constexpr std::string_view kLog = "CategorizedActions";

// The list numbers of the snapshots.
enum List : int { future = 0, past = 1, pending = 2, completed = 3, all = 4 };

// Replaces each row with the id, not just the first, and leaves its position alone. The result
// tells callers whether the list held the item at all.
bool replaceAll(std::vector<ActionResponse>& list, const ActionResponse& item) {
  bool found = false;
  for (ActionResponse& held : list) {
    if (held.id == item.id) {
      held = item;
      found = true;
    }
  }
  return found;
}

// Erasing first keeps the id unique in the list: an item that is already there moves to the head
// instead of appearing twice.
void putAtHead(std::vector<ActionResponse>& list, const ActionResponse& item) {
  std::erase_if(list, [&](const ActionResponse& held) { return held.id == item.id; });
  list.insert(list.begin(), item);
}

void dropIds(std::vector<ActionResponse>& list, const std::set<std::string>& ids) {
  std::erase_if(list, [&](const ActionResponse& held) { return ids.contains(held.id); });
}

// The pointer goes into the list itself, so it must not be used after that list has been changed.
const ActionResponse* firstWith(const std::vector<ActionResponse>& list, const std::string& id) {
  const auto found =
      std::find_if(list.begin(), list.end(), [&](const ActionResponse& i) { return i.id == id; });
  return found == list.end() ? nullptr : &*found;
}

}  // namespace

const ActionResponse* CategorizedActionsState::find(const std::string& id) const {
  for (const std::vector<ActionResponse>* list :
       {&futureEvents, &pastEvents, &pendingActions, &completedActions, &allItems}) {
    if (const ActionResponse* item = firstWith(*list, id)) return item;
  }
  return nullptr;
}

CategorizedActionsNotifier::CategorizedActionsNotifier(engine::Ref ref,
                                                       std::shared_ptr<ActionsService> service)
    : Notifier(std::move(ref), CategorizedActionsState{}),
      service_(std::move(service)),
      liveRefresh_("CategorizedActions.liveRefresh", [this] { return refresh(); }) {
  // Stops queued live refreshes from calling back into a notifier that has been disposed of.
  this->ref().onDispose([this] { liveRefresh_.cancel(); });
  engine::spawn(refresh(), alive(), "CategorizedActions.refresh");
}

// The current time is read once for the whole batch, so all rows are measured against the same
// moment.
std::vector<ActionResponse> CategorizedActionsNotifier::dueDateFiltered(
    std::vector<ActionResponse> items) const {
  if (!filter_.dueDate) return items;
  const ActionTime now = std::chrono::system_clock::now();
  std::erase_if(items, [&](const ActionResponse& item) { return !filter_.passesDueDate(item, now); });
  return items;
}

engine::Task<void> CategorizedActionsNotifier::refresh(bool keepItems) {
  const engine::LatestWins::Ticket generation = generations_.begin();
  if (keepItems) {
    CategorizedActionsState next = state();
    next.isLoading = true;
    next.error = nullptr;
    setState(std::move(next));
  } else {
    // A fresh state also resets loadedOnce and empties allItems, so the flat loader sees a target
    // of 0 and stops after one page.
    CategorizedActionsState next;
    next.isLoading = true;
    setState(std::move(next));
  }
  engine::Task<void> load = filter_.structured() ? loadStructured(generation) : loadAllCategories(generation);
  // settle turns a failed load into an outcome, so that the error can be shown in the state
  // instead of being thrown out of this coroutine.
  engine::Task<engine::JobOutcome<void>> settled = engine::settle(std::move(load));
  const engine::JobOutcome<void> outcome = co_await std::move(settled);
  // A successful load has already written its state, and a failure of an outdated load must not
  // overwrite what the newer one shows.
  if (!outcome.failed() || !generation.current()) co_return;
  CategorizedActionsState next = state();
  next.isLoading = false;
  next.error = outcome.error();
  setState(std::move(next));
}

engine::Task<void> CategorizedActionsNotifier::loadAllCategories(engine::LatestWins::Ticket generation) {
  // The number of rows to refill, read before the first await. With 45 rows shown and pages of 20,
  // loading stops after the third page with 60 rows.
  const std::size_t target = state().allItems.size();
  // A list that had been loaded to its end is loaded to its end again. With 45 rows, pages of 15
  // and one new item, the target alone would stop at 45 and leave the last row off.
  const bool loadAll = state().loadedOnce && !state().hasMore && !state().allItems.empty();
  engine::Task<AllCategoriesResponse> first = service_->getAllCategorizedActions();
  AllCategoriesResponse page = co_await std::move(first);
  // This check comes before the guard is restarted, because pageGuard_ is shared and an outdated
  // load would reset the counts of the newer one.
  if (!generation.current()) co_return;
  // One load from the first page: the refill below and the pages loadMore() adds later. A service that
  // hands out a cursor again, empty pages or cursors without end ends the list there.
  pageGuard_.restart();
  std::vector<ActionResponse> list;
  // Counted before the items are moved away and before the due-date filter, so a page of 20 whose
  // rows are all filtered out is still reported to the guard as 20 received.
  std::size_t received = page.items.size();
  pageGuard_.keep(list, dueDateFiltered(std::move(page.items)));
  bool more = page.hasMore;
  std::optional<std::string> cursor =
      pageGuard_.next(received, list.size(), more ? page.nextCursor : std::nullopt);
  while (cursor && (loadAll || list.size() < target)) {
    engine::Task<AllCategoriesResponse> next = service_->getAllCategorizedActions(cursor);
    AllCategoriesResponse following = co_await std::move(next);
    if (!generation.current()) co_return;
    received = following.items.size();
    pageGuard_.keep(list, dueDateFiltered(std::move(following.items)));
    more = following.hasMore;
    cursor = pageGuard_.next(received, list.size(), more ? following.nextCursor : std::nullopt);
  }
  // When the guard has ended the list, hasMore must be false too, or the list would go on
  // promising a page that has no cursor.
  if (pageGuard_.stoppedEarly()) more = false;
  CategorizedActionsState next = state();
  next.allItems = std::move(list);
  next.nextCursor = cursor && !cursor->empty() ? cursor : std::nullopt;
  // The sections belong to the other mode. Clearing them keeps find() and singleCategoryCount()
  // from seeing rows of an earlier filter.
  next.futureEvents.clear();
  next.pastEvents.clear();
  next.pendingActions.clear();
  next.completedActions.clear();
  next.nextCursors.reset();
  next.isLoading = false;
  next.hasMore = more;
  next.loadedOnce = true;
  next.error = nullptr;
  setState(std::move(next));
}

engine::Task<void> CategorizedActionsNotifier::loadStructured(engine::LatestWins::Ticket generation) {
  engine::Task<CategorizedActionsResponse> request =
      service_->getCategorizedActionsAndEvents(filter_.actor, filter_.category);
  CategorizedActionsResponse page = co_await std::move(request);
  if (!generation.current()) co_return;
  CategorizedActionsState next = state();
  next.futureEvents = dueDateFiltered(std::move(page.futureEvents));
  next.pastEvents = dueDateFiltered(std::move(page.pastEvents));
  next.pendingActions = dueDateFiltered(std::move(page.pendingActions));
  next.completedActions = dueDateFiltered(std::move(page.completedActions));
  // Must be read before nextCursors is moved from in the next statement.
  next.hasMore = page.nextCursors.any();
  next.nextCursors = std::move(page.nextCursors);
  next.allItems.clear();
  next.nextCursor.reset();
  next.isLoading = false;
  next.loadedOnce = true;
  next.error = nullptr;
  setState(std::move(next));
}

engine::Task<void> CategorizedActionsNotifier::loadMore() {
  // The isLoading test lets one page load run at a time and also keeps paging out while a refresh
  // is under way. Structured mode never pages here.
  if (state().isLoading || !state().hasMore || filter_.structured() || !state().nextCursor ||
      state().nextCursor->empty())
    co_return;
  const engine::LatestWins::Ticket generation = generations_.join();
  CategorizedActionsState loading = state();
  loading.isLoading = true;
  loading.error = nullptr;
  setState(std::move(loading));
  engine::Task<AllCategoriesResponse> request = service_->getAllCategorizedActions(state().nextCursor);
  engine::Task<engine::JobOutcome<AllCategoriesResponse>> settled = engine::settle(std::move(request));
  engine::JobOutcome<AllCategoriesResponse> outcome = co_await std::move(settled);
  // An outdated page leaves isLoading alone as well, since the flag now belongs to the newer
  // refresh.
  if (!generation.current()) co_return;
  CategorizedActionsState next = state();
  next.isLoading = false;
  // The cursor and hasMore stay as they were, so calling loadMore() again asks for the same page.
  if (outcome.failed()) {
    next.error = outcome.error();
    setState(std::move(next));
    co_return;
  }
  AllCategoriesResponse page = outcome.value();
  const std::size_t received = page.items.size();
  pageGuard_.keep(next.allItems, dueDateFiltered(std::move(page.items)));
  // A cursor that comes with hasMore false is ignored. The row count passed is that of the whole
  // flat list, not of this page.
  next.nextCursor =
      pageGuard_.next(received, next.allItems.size(), page.hasMore ? page.nextCursor : std::nullopt);
  next.hasMore = page.hasMore && !pageGuard_.stoppedEarly();
  setState(std::move(next));
}

engine::Task<void> CategorizedActionsNotifier::setFilter(ActionsFilter filter) {
  // Stored before the refresh starts, because the refresh picks its loader by the filter and the
  // loaders apply its due date.
  filter_ = std::move(filter);
  engine::Task<void> reload = refresh(false);
  co_await std::move(reload);
}

void CategorizedActionsNotifier::addItem(const ActionResponse& item) {
  // An item that the active filter would not show is dropped without a state change.
  if (!filter_.empty() && !filter_.matches(item)) return;
  CategorizedActionsState next = state();
  next.error = nullptr;
  if (!filter_.structured()) {
    // An unknown item goes to the end of the flat list, whereas the sections below take it at
    // their head.
    if (!replaceAll(next.allItems, item)) next.allItems.push_back(item);
  } else if (item.isEvent()) {
    const ActionTime now = std::chrono::system_clock::now();
    // An event without a time counts as second 0 and so as past. A series whose eventTime has gone
    // by stays among the future events as long as it is active.
    const bool past = item.eventTime.value_or(0) < epochSeconds(now) && !item.isSeriesActive(now);
    putAtHead(past ? next.pastEvents : next.futureEvents, item);
  } else {
    putAtHead(item.isCompleted() ? next.completedActions : next.pendingActions, item);
  }
  setState(std::move(next));
  devLog("Added item", kLog, {.payload = LogPayload{{"id", item.id}, {"category", item.category}}});
}

bool CategorizedActionsNotifier::updateItem(const ActionResponse& item) {
  // Returns true although nothing changed, so that upsertItem() does not go on to add the item.
  if (completing_.contains(item.id)) return true;
  CategorizedActionsState next = state();
  bool found = false;
  if (item.isEvent()) {
    found = replaceAll(next.futureEvents, item);
    // The call stands before "|| found" so that it runs even when the first list had the item; the
    // other way round, short-circuiting would skip this list.
    found = replaceAll(next.pastEvents, item) || found;
  } else {
    found = replaceAll(next.pendingActions, item);
    found = replaceAll(next.completedActions, item) || found;
  }
  if (!next.allItems.empty()) found = replaceAll(next.allItems, item) || found;
  if (!found) {
    devLog("Item not found for update", kLog, {.payload = LogPayload{{"id", item.id}}});
    return false;
  }
  next.error = nullptr;
  setState(std::move(next));
  return true;
}

void CategorizedActionsNotifier::upsertItem(const ActionResponse& item) {
  if (!updateItem(item)) addItem(item);
}

void CategorizedActionsNotifier::removeItem(const std::string& id) { removeItems({id}); }

void CategorizedActionsNotifier::removeItems(const std::vector<std::string>& ids) {
  if (ids.empty()) return;
  // Duplicate ids collapse in the set, and the whole batch is published as one state change.
  const std::set<std::string> gone(ids.begin(), ids.end());
  CategorizedActionsState next = state();
  for (std::vector<ActionResponse>* list :
       {&next.futureEvents, &next.pastEvents, &next.pendingActions, &next.completedActions, &next.allItems})
    dropIds(*list, gone);
  next.error = nullptr;
  setState(std::move(next));
}

// Moves a pending action to the head of the completed section and updates its flat row too. If it
// is not pending, the flat row alone is changed in place; an id found in neither list leaves the
// state unpublished.
void CategorizedActionsNotifier::completeItemOptimistically(const std::string& id) {
  CategorizedActionsState next = state();
  if (const ActionResponse* pending = firstWith(next.pendingActions, id)) {
    // The changed copy has to be made before dropIds, which erases the row that the pointer refers
    // to.
    const ActionResponse done = pending->copyWith(std::nullopt, "completed");
    dropIds(next.pendingActions, {id});
    putAtHead(next.completedActions, done);
    if (!next.allItems.empty()) replaceAll(next.allItems, done);
  } else if (const ActionResponse* flat = firstWith(next.allItems, id)) {
    const ActionResponse done = flat->copyWith(std::nullopt, "completed");
    *std::find_if(next.allItems.begin(), next.allItems.end(),
                  [&](const ActionResponse& i) { return i.id == id; }) = done;
  } else {
    return;
  }
  next.error = nullptr;
  setState(std::move(next));
}

// The reverse of completeItemOptimistically: a completed action returns to the head of the pending
// section, not to its former position. Only a snapshot can bring that position back.
void CategorizedActionsNotifier::uncompleteItemOptimistically(const std::string& id) {
  CategorizedActionsState next = state();
  if (const ActionResponse* completed = firstWith(next.completedActions, id)) {
    const ActionResponse open = completed->copyWith(std::nullopt, "open");
    dropIds(next.completedActions, {id});
    putAtHead(next.pendingActions, open);
    if (!next.allItems.empty()) replaceAll(next.allItems, open);
  } else if (const ActionResponse* flat = firstWith(next.allItems, id)) {
    const ActionResponse open = flat->copyWith(std::nullopt, "open");
    *std::find_if(next.allItems.begin(), next.allItems.end(),
                  [&](const ActionResponse& i) { return i.id == id; }) = open;
  } else {
    return;
  }
  next.error = nullptr;
  setState(std::move(next));
}

// Must be taken before the optimistic change, since it records the lists as they are now. Each
// list is recorded under its List number, and restore() has to use the same numbers.
ItemSnapshot CategorizedActionsNotifier::snapshot(const std::string& id) const {
  ItemSnapshot taken{id, {}};
  item_lists::record(taken, future, state().futureEvents);
  item_lists::record(taken, past, state().pastEvents);
  item_lists::record(taken, pending, state().pendingActions);
  item_lists::record(taken, completed, state().completedActions);
  item_lists::record(taken, all, state().allItems);
  return taken;
}

// Starts from the current state and writes only the five lists, so cursors, the loading flag and
// the error keep the values they have gained since the snapshot.
void CategorizedActionsNotifier::restore(const ItemSnapshot& snapshot) {
  CategorizedActionsState next = state();
  next.futureEvents = item_lists::restored(std::move(next.futureEvents), future, snapshot);
  next.pastEvents = item_lists::restored(std::move(next.pastEvents), past, snapshot);
  next.pendingActions = item_lists::restored(std::move(next.pendingActions), pending, snapshot);
  next.completedActions = item_lists::restored(std::move(next.completedActions), completed, snapshot);
  next.allItems = item_lists::restored(std::move(next.allItems), all, snapshot);
  setState(std::move(next));
}

}  // namespace velmora
