#pragma once

// CategorizedActionsNotifier (categorizedActionsProvider): the state behind the category views of the actions
// screen, in one of two modes chosen by the filter:
//   - all categories (no category and no contact in the filter): one flat, cursor-paged list (`allItems`);
//   - structured (a category or a contact): four sections, future events, past events, pending actions and
//     completed actions, from the sectioned answer of the same endpoint.
// A due-date criterion never goes to the service; it is applied here to whatever comes back, in both modes.
//
// Besides loading, it takes the local changes that keep the lists current without a reload: items created,
// changed and deleted by the user or by live events, the optimistic completion of actions, and snapshots
// that put one item back exactly where it was when a server call fails. The actions feed notifier is its
// twin for the flat feed; callers apply every change to both.
//
//   CategorizedActionsNotifier& lists = container.read(categorizedActionsProvider.notifier());
//   engine::spawn(lists.setFilter({.category = "Work"}), alive_);
//
// Every refresh takes a new generation; a page load runs under the current one. An answer or failure of an
// older generation is dropped without touching the state. A completing set holds the ids whose optimistic
// status change is still on screen: updates of those ids (the echo of the user's own change, arriving as a
// live event) are ignored until the mark is cleared.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/api/actions_service.h"
#include "clientcore/core/providers/actions_filter.h"
#include "clientcore/core/providers/item_snapshot.h"
#include "engine/async/coalescing_refresh.h"
#include "engine/async/latest_wins.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/page_guard.h"

namespace velmora {

struct CategorizedActionsState {
  std::vector<ActionResponse> futureEvents;
  std::vector<ActionResponse> pastEvents;
  std::vector<ActionResponse> pendingActions;
  std::vector<ActionResponse> completedActions;
  std::optional<CategorizedCursors> nextCursors;
  std::vector<ActionResponse> allItems;
  std::optional<std::string> nextCursor;
  bool isLoading = false;
  bool hasMore = true;
  std::exception_ptr error;
  bool loadedOnce = false;

  std::size_t singleCategoryCount() const {
    return futureEvents.size() + pastEvents.size() + pendingActions.size() + completedActions.size();
  }
  bool isEmpty() const { return singleCategoryCount() == 0 && allItems.empty(); }
  // The first record with the id in any list (sections first, then the flat list), or null.
  const ActionResponse* find(const std::string& id) const;
  bool operator==(const CategorizedActionsState&) const = default;
};

class CategorizedActionsNotifier : public engine::Notifier<CategorizedActionsState> {
 public:
  // Starts the first refresh at once.
  CategorizedActionsNotifier(engine::Ref ref, std::shared_ptr<ActionsService> service);

  const ActionsFilter& filter() const { return filter_; }

  // Reloads the current mode from the first page; with `keepItems` the shown rows stay while it loads and a
  // flat list is refilled to at least its length.
  engine::Task<void> refresh(bool keepItems = true);
  // The next flat page (all-categories mode only).
  engine::Task<void> loadMore();
  // Stores the filter and reloads without the shown rows.
  engine::Task<void> setFilter(ActionsFilter filter);
  // A refresh that a live event asks for: one runs at a time and one more is queued, so that a burst of
  // events costs two refreshes.
  void requestRefresh() { liveRefresh_.request(); }

  void addItem(const ActionResponse& item);
  // Whether the item was handled (found, or ignored as the echo of an optimistic change).
  bool updateItem(const ActionResponse& item);
  void upsertItem(const ActionResponse& item);
  void removeItem(const std::string& id);
  void removeItems(const std::vector<std::string>& ids);

  void completeItemOptimistically(const std::string& id);
  void uncompleteItemOptimistically(const std::string& id);
  void markCompleting(const std::string& id) { completing_.insert(id); }
  void clearCompleting(const std::string& id) { completing_.erase(id); }
  bool isCompleting(const std::string& id) const { return completing_.contains(id); }

  // Where the item stands now; restore() puts exactly that back (also after a removal).
  ItemSnapshot snapshot(const std::string& id) const;
  void restore(const ItemSnapshot& snapshot);

 private:
  engine::Task<void> loadAllCategories(engine::LatestWins::Ticket generation);
  engine::Task<void> loadStructured(engine::LatestWins::Ticket generation);
  std::vector<ActionResponse> dueDateFiltered(std::vector<ActionResponse> items) const;

  std::shared_ptr<ActionsService> service_;
  ActionsFilter filter_;
  std::set<std::string> completing_;
  engine::LatestWins generations_;
  // The stop rules of the flat list's load, from its first page through every loadMore().
  engine::PageGuard<std::string> pageGuard_{"CategorizedActions", {.pages = 200, .items = 10'000}};
  engine::CoalescingRefresh<> liveRefresh_;
};

}  // namespace velmora
