#pragma once

// ActionsFeedNotifier (actionsFeedProvider): the flat feed of action items, events and jobs that the timeline
// and conversation-grouped views of the actions screen show, and that other features read (the calendar
// looks an event up in it by id). It pages "/me/actions" on an engine::PagedList, narrowed by the same
// ActionsFilter as the categorised notifier (the category and contact go to the service and are tested
// again here, a due-date criterion is applied here only), and takes the same local changes.
//
//   ActionsFeedNotifier& feed = container.read(actionsFeedProvider.notifier());
//   feed.toggleItemStatus(id, "completed");
//
// One load may fetch several pages: pages whose items all fail the filter are skipped at once, a refresh
// that keeps the shown rows refills at least as many as were shown (all of them when all had been shown),
// and a cursor handed out before in the load, an empty page, 200 pages or 10,000 items end the feed. The
// list's tickets drop a page of a superseded load. A page that loadMore() appends joins the feed as it is
// when the page lands, so local changes made meanwhile survive; a refresh replaces the feed with the
// service's pages.

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/api/actions_service.h"
#include "clientcore/core/providers/actions_filter.h"
#include "clientcore/core/providers/item_snapshot.h"
#include "engine/async/coalescing_refresh.h"
#include "engine/async/run_owned.h"
#include "engine/async/wakeup.h"
#include "engine/state/notifier.h"
#include "engine/state/page_guard.h"
#include "engine/state/paged_list.h"

namespace velmora {

struct ActionsFeedState {
  std::vector<ActionResponse> items;
  std::optional<std::string> nextCursor;
  bool isLoading = false;
  bool hasMore = true;
  std::exception_ptr error;
  bool loadedOnce = false;
  // A refresh that keeps the shown rows runs over a non-empty feed (a refresh mark, not a skeleton).
  bool isRefreshing = false;
  // The latest edit refused after the sheet that asked for it had closed, and how many have been, so that the
  // screen beneath tells each once.
  std::exception_ptr lateEditFailure;
  std::uint64_t lateEditFailures = 0;

  const ActionResponse* find(const std::string& id) const;
  bool operator==(const ActionsFeedState&) const = default;
};

class ActionsFeedNotifier : public engine::Notifier<ActionsFeedState> {
 public:
  // Starts the first refresh at once.
  ActionsFeedNotifier(engine::Ref ref, std::shared_ptr<ActionsService> service);

  const ActionsFilter& filter() const { return filter_; }

  // Work on its items that must finish whatever the asker does next (an optimistic change and its
  // roll-back): it runs as this notifier's own, the asker's task only waits for it.
  template <typename T>
  engine::Task<T> runOwned(engine::Task<T> work, std::string_view label) {
    return engine::runOwned(alive(), std::move(work), label);
  }

  // Completes when the load has landed or failed (or was superseded).
  engine::Task<void> refresh(bool keepItems = true);
  void loadMore();
  engine::Task<void> setFilter(ActionsFilter filter);
  // A refresh that a live event asks for: one runs at a time and one more is queued, so that a burst of
  // events costs two refreshes.
  void requestRefresh() { liveRefresh_.request(); }

  void addItem(const ActionResponse& item);
  bool updateItem(const ActionResponse& item);
  void upsertItem(const ActionResponse& item);
  void removeItem(const std::string& id);
  void removeItems(const std::vector<std::string>& ids);
  // Every record with the id gets the status; the order stays.
  void toggleItemStatus(const std::string& id, const std::string& status);
  void markCompleting(const std::string& id) { completing_.insert(id); }
  void clearCompleting(const std::string& id) { completing_.erase(id); }
  bool isCompleting(const std::string& id) const { return completing_.contains(id); }

  ItemSnapshot snapshot(const std::string& id) const;
  void restore(const ItemSnapshot& snapshot);

  // An edit whose asker went before the service refused it: kept for the screen beneath to tell.
  void reportLateEditFailure(std::exception_ptr failure);

 private:
  engine::Task<engine::Page<ActionResponse, std::string>> loadPages(std::optional<std::string> cursor);
  void pagesChanged(const engine::PagedListState<ActionResponse>& paged);

  std::shared_ptr<ActionsService> service_;
  ActionsFilter filter_;
  std::set<std::string> completing_;
  // What the load that starts next covers: at least `target_` items, or every page.
  std::size_t target_ = 0;
  bool loadAll_ = false;
  // The list's items already taken into the feed, the pages they came in, and the load they came from.
  std::size_t taken_ = 0;
  std::size_t pagesSeen_ = 0;
  std::uint64_t landed_ = 0;
  std::optional<std::string> lastCursor_;
  // The stop rules of the service's pages since the first one; a load may ask for several of them.
  engine::PageGuard<std::string> pageGuard_{"ActionsFeed", {.pages = 200, .items = 10'000}};
  // The refreshes that wait for the load to end.
  std::vector<engine::Wakeup> waiting_;
  engine::PagedList<ActionResponse, std::string> pages_;
  engine::CoalescingRefresh<> liveRefresh_;
};

}  // namespace velmora
