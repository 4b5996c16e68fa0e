/*
 * Keeps a flat, filtered feed by giving a paged list a loader that may ask the service for several
 * pages per load, and by merging what lands into its own state. refresh() sets the goal of the
 * load, publishes a loading state and waits; loadPages() gathers matching items up to that goal;
 * pagesChanged() merges them and wakes the waiters. Local edits touch only this state and not the
 * paged list, so the merge tracks how many list items it has already taken.
 */
#include "clientcore/core/providers/actions_feed_notifier.h"

#include <algorithm>
#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/spawn.h"

namespace velmora {

namespace {

constexpr std::string_view kLog = "ActionsFeed";

}  // namespace

const ActionResponse* ActionsFeedState::find(const std::string& id) const {
  const auto found =
      std::find_if(items.begin(), items.end(), [&](const ActionResponse& i) { return i.id == id; });
  return found == items.end() ? nullptr : &*found;
}

ActionsFeedNotifier::ActionsFeedNotifier(engine::Ref ref, std::shared_ptr<ActionsService> service)
    : Notifier(std::move(ref), ActionsFeedState{}),
      service_(std::move(service)),
      pages_(
          "ActionsFeed", [this](std::optional<std::string> cursor) { return loadPages(std::move(cursor)); },
          [this](const engine::PagedListState<ActionResponse>& paged) { pagesChanged(paged); }),
      liveRefresh_("ActionsFeed.liveRefresh", [this] { return refresh(); }) {
  // Refreshes still waiting are woken here because the stopped list will not report an end to
  // them.
  this->ref().onDispose([this] {
    liveRefresh_.cancel();
    pages_.stop();
    for (const engine::Wakeup& waiter : waiting_) waiter.fireLater();
    waiting_.clear();
  });
  engine::spawn(refresh(), alive(), "ActionsFeed.refresh");
}

engine::Task<engine::Page<ActionResponse, std::string>> ActionsFeedNotifier::loadPages(
    std::optional<std::string> cursor) {
  // The goal and the filter are copied before the first wait, since a later refresh(), loadMore()
  // or setFilter() may change the members while this load is suspended.
  const std::size_t target = target_;
  const bool loadAll = loadAll_;
  const ActionsFilter filter = filter_;
  std::vector<ActionResponse> list;
  // The service's pages of one load, from its first page on: every cursor it hands out, here or in a later
  // loadMore(), counts, so that cursors that come round again end the feed wherever they do.
  if (!cursor) pageGuard_.restart();
  std::optional<std::string> asked = std::move(cursor);
  std::optional<std::string> next;
  for (;;) {
    engine::Task<PagedActionsResponse> request =
        service_->getActionsAndEvents(filter.actor, filter.category, asked);
    PagedActionsResponse page = co_await std::move(request);
    const ActionTime now = std::chrono::system_clock::now();
    const std::size_t received = page.items.size();
    for (ActionResponse& item : page.items) {
      if (list.size() < pageGuard_.limits().items && filter.matches(item, now))
        list.push_back(std::move(item));
    }
    next = pageGuard_.next(received, list.size(), std::move(page.nextCursor));
    if (!next) break;
    // A load with target 0 stops at the first page that leaves a match in the list. With target 45
    // and pages of 20 matching items it goes on through 20 and 40 and stops at 60. With loadAll
    // only the page guard ends the loop.
    if (!list.empty() && !loadAll && list.size() >= target) break;
    asked = next;
  }
  lastCursor_ = next;
  co_return engine::Page<ActionResponse, std::string>{std::move(list), next};
}

void ActionsFeedNotifier::pagesChanged(const engine::PagedListState<ActionResponse>& paged) {
  ActionsFeedState next = state();
  next.isLoading = paged.loading();
  // An unseen generation with one page replaces the feed, while more pages in the landed
  // generation append only the tail. With taken_ at 20 and a list grown to 35, rows 20 to 34 are
  // appended; the first 20 are not copied again, so a row removed locally stays removed.
  if (!paged.loadingFirstPage && paged.pages == 1 && paged.generation != landed_ && !paged.firstPageError) {
    // A first page landed: it replaces the feed.
    landed_ = paged.generation;
    next.items = paged.items;
    taken_ = paged.items.size();
    pagesSeen_ = 1;
    next.loadedOnce = true;
    next.isRefreshing = false;
    next.nextCursor = lastCursor_;
    next.error = nullptr;
  } else if (paged.generation == landed_ && paged.pages > pagesSeen_) {
    // A next page landed: it joins the feed as the feed is now.
    for (std::size_t i = taken_; i < paged.items.size(); ++i) next.items.push_back(paged.items[i]);
    taken_ = paged.items.size();
    pagesSeen_ = paged.pages;
    next.nextCursor = lastCursor_;
    next.error = nullptr;
  }
  // A failure is published only when nothing is loading any more, and the items held so far stay
  // in the feed.
  if (!paged.loading()) {
    if (paged.firstPageError) {
      next.error = paged.firstPageError;
      next.isRefreshing = false;
    } else if (paged.nextPageError) {
      next.error = paged.nextPageError;
    }
  }
  // Before any page has landed hasMore is true, which lets loadMore() past its guard to retry a
  // failed first page.
  next.hasMore = paged.pages == 0 || !paged.atEnd;
  if (paged.atEnd) next.nextCursor.reset();
  setState(std::move(next));
  if (!paged.loading()) {
    // The waiters are moved out before they are woken, so a refresh that starts afterwards queues
    // in an empty list and waits for its own load.
    std::vector<engine::Wakeup> done = std::move(waiting_);
    waiting_.clear();
    for (const engine::Wakeup& waiter : done) waiter.fireLater();
  }
}

engine::Task<void> ActionsFeedNotifier::refresh(bool keepItems) {
  // The goal comes from the feed as shown now, so it must be read before setState() below replaces
  // that state. Dropping the items sets the target to 0, which asks for no more than the first
  // matches.
  target_ = keepItems ? state().items.size() : 0;
  loadAll_ = keepItems && state().loadedOnce && !state().hasMore;
  ActionsFeedState next = keepItems ? state() : ActionsFeedState{};
  // The late failure and its count are carried over even when the rest of the state starts afresh,
  // so a change of filter neither loses a failure nor sets the count back.
  next.lateEditFailure = state().lateEditFailure;
  next.lateEditFailures = state().lateEditFailures;
  next.isLoading = true;
  next.isRefreshing = keepItems && !next.items.empty();
  next.error = nullptr;
  setState(std::move(next));
  engine::Wakeup done;
  // Registered before the list starts, so that an end reported during the refresh() call still
  // finds this waiter.
  waiting_.push_back(done);
  pages_.refresh();
  co_await done;
}

void ActionsFeedNotifier::loadMore() {
  if (state().isLoading || !state().hasMore) return;
  // After a failed first page there is nothing to continue from, so the first page is asked for
  // again instead of a next one.
  if (pages_.state().firstPageError) {
    target_ = 0;
    loadAll_ = false;
    pages_.retry();
    return;
  }
  target_ = 0;
  loadAll_ = false;
  pages_.loadMore();
}

engine::Task<void> ActionsFeedNotifier::setFilter(ActionsFilter filter) {
  filter_ = std::move(filter);
  engine::Task<void> reload = refresh(false);
  co_await std::move(reload);
}

void ActionsFeedNotifier::addItem(const ActionResponse& item) {
  if (!filter_.empty() && !filter_.matches(item)) return;
  ActionsFeedState next = state();
  // Erasing the held record first keeps the id from appearing twice; an item already in the feed
  // moves to the front with its new content.
  std::erase_if(next.items, [&](const ActionResponse& held) { return held.id == item.id; });
  next.items.insert(next.items.begin(), item);
  next.error = nullptr;
  setState(std::move(next));
  devLog("Added item", kLog, {.payload = LogPayload{{"id", item.id}, {"type", item.type}}});
}

bool ActionsFeedNotifier::updateItem(const ActionResponse& item) {
  // An item marked as completing is left untouched but reported as updated, so that upsertItem()
  // does not go on to add the incoming record either.
  if (completing_.contains(item.id)) return true;
  ActionsFeedState next = state();
  const auto found = std::find_if(next.items.begin(), next.items.end(),
                                  [&](const ActionResponse& held) { return held.id == item.id; });
  if (found == next.items.end()) {
    devLog("Item not found for update", kLog, {.payload = LogPayload{{"id", item.id}}});
    return false;
  }
  *found = item;
  next.error = nullptr;
  setState(std::move(next));
  devLog("Updated item", kLog, {.payload = LogPayload{{"id", item.id}}});
  return true;
}

// A held item is replaced where it stands; an unknown one goes to the front, provided that it
// passes the filter.
void ActionsFeedNotifier::upsertItem(const ActionResponse& item) {
  if (!updateItem(item)) addItem(item);
}

void ActionsFeedNotifier::removeItem(const std::string& id) { removeItems({id}); }

void ActionsFeedNotifier::removeItems(const std::vector<std::string>& ids) {
  if (ids.empty()) return;
  const std::set<std::string> gone(ids.begin(), ids.end());
  ActionsFeedState next = state();
  std::erase_if(next.items, [&](const ActionResponse& held) { return gone.contains(held.id); });
  setState(std::move(next));
}

void ActionsFeedNotifier::toggleItemStatus(const std::string& id, const std::string& status) {
  ActionsFeedState next = state();
  for (ActionResponse& held : next.items) {
    if (held.id == id) held = held.copyWith(std::nullopt, status);
  }
  setState(std::move(next));
}

ItemSnapshot ActionsFeedNotifier::snapshot(const std::string& id) const {
  ItemSnapshot taken{id, {}};
  // The feed is a single list, recorded as list 0; restore() has to pass the same number to find
  // its records.
  item_lists::record(taken, 0, state().items);
  return taken;
}

void ActionsFeedNotifier::reportLateEditFailure(std::exception_ptr failure) {
  ActionsFeedState next = state();
  next.lateEditFailure = std::move(failure);
  // The count rises with each report, so two failures in a row differ in state even if they hold
  // the same exception.
  ++next.lateEditFailures;
  setState(std::move(next));
}

void ActionsFeedNotifier::restore(const ItemSnapshot& snapshot) {
  ActionsFeedState next = state();
  next.items = item_lists::restored(std::move(next.items), 0, snapshot);
  setState(std::move(next));
}

}  // namespace velmora
