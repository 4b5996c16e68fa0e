#pragma once

// PagedList<Item, Cursor>: the state machine of a list screen that loads its items page by page: the first
// page, more pages on demand, refresh, retry, errors per page. It is a plain class meant to live inside the
// notifier of the screen (it holds no toolkit types and needs no provider of its own); the notifier gives it
// a page loader and passes every new PagedListState on with setState:
//
//   class CallsNotifier : public engine::Notifier<engine::PagedListState<Call>> {
//    public:
//     explicit CallsNotifier(engine::Ref ref)
//         : Notifier(std::move(ref), {}), api_(this->ref().read(apiClientProvider)),
//           pages_("calls", [this](std::optional<std::string> cursor) { return api_->calls(cursor); },
//                  [this](const engine::PagedListState<Call>& next) { setState(next); }) {
//       this->ref().onDispose([this] { pages_.stop(); });   // a replaced notifier's load stops at once
//       pages_.refresh();
//     }
//     void refresh() { pages_.refresh(); }                    // the refresh button, F5
//     void loadMore() { pages_.loadMore(); }                  // the end of the list came into view
//     void retry() { pages_.retry(); }
//    private:
//     std::shared_ptr<ApiClient> api_;
//     engine::PagedList<Call, std::string> pages_;
//   };
//
// The rules:
//  - refresh() loads the first page (it is also the first load). The items already shown stay until the new
//    first page lands and then are replaced by it. A refresh supersedes whatever load is in flight.
//  - loadMore() loads the page after the last one; it does nothing while a load is in flight, at the end of
//    the list, before the first page landed and after a failure (retry() is the way on from there).
//  - A failed first page sets firstPageError and keeps what was shown (nothing, or the list before a
//    refresh); a failed later page sets nextPageError and keeps the items. retry() loads the failed page
//    again.
//  - Only the latest load ever lands. A superseded load (refresh, stop(), the list destroyed) is torn down at
//    once, so nothing after its co_await runs and the request it awaits is aborted; its ticket (LatestWins)
//    also drops any page of an earlier load. The state's generation counts the first-page loads for the
//    view.
//  - The list ends at the first page without a next cursor, and early (with one log line) by the rules of
//    its PageGuard (page_guard.h): at a next cursor that was handed out before for this list, at an empty
//    page that still hands out a cursor, at the page cap and at the item cap (a page past it is cut
//    there), so that a service that repeats cursors or hands out new ones without end is not asked for
//    pages for ever, and the list never holds more than the cap.
//
// A list whose items also change by other means (live events, optimistic edits) changes them with edit(),
// which tells the listener like a landed page, and may join landed pages to what it holds with setMerge():
// a first page can keep rows that it does not cover, a later page can leave out rows already held. Both
// see the items as they are when the page lands, edits made meanwhile included.
//
// The loader is called with no cursor for the first page and with the previous page's next cursor after
// that; its failures (exceptions) become the page errors. `changed` is called with the new state after every
// change, last thing, so it may call the list's operations again. Cursor is compared with == and ordered with
// <. Not movable: the loads in flight refer to the list.

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/async/alive_token.h"
#include "engine/async/latest_wins.h"
#include "engine/async/spawn.h"
#include "engine/async/task.h"
#include "engine/state/page.h"
#include "engine/state/page_guard.h"
#include "engine/state/paged_list_state.h"

namespace velmora::engine {

template <typename Item, std::totally_ordered Cursor>
class PagedList {
 public:
  using Loader = std::function<Task<Page<Item, Cursor>>(std::optional<Cursor> cursor)>;
  using Listener = std::function<void(const PagedListState<Item>& state)>;
  // How a landed page joins the items held. `firstPage` is given the items held, the cursor after them
  // (none at the end) and the fresh first page, and returns the items and next cursor to hold instead;
  // `nextPage` is given the items held and a later page's items, and returns the items to append.
  struct Merge {
    std::function<Page<Item, Cursor>(const std::vector<Item>& held, const std::optional<Cursor>& heldNext,
                                     Page<Item, Cursor> fresh)>
        firstPage;
    std::function<std::vector<Item>(const std::vector<Item>& held, std::vector<Item> page)> nextPage;
  };

  // `name` names the list in log lines and task labels.
  PagedList(std::string name, Loader loader, Listener changed, PageLimits limits = {})
      : name_(std::move(name)),
        loader_(std::move(loader)),
        changed_(std::move(changed)),
        guard_(name_, limits) {}
  PagedList(const PagedList&) = delete;
  PagedList& operator=(const PagedList&) = delete;

  const PagedListState<Item>& state() const { return state_; }

  void setMerge(Merge merge) { merge_ = std::move(merge); }

  // Changes the items in place and tells the listener; a load in flight goes on and lands on the result.
  template <typename Change>
  void edit(Change&& change) {
    std::forward<Change>(change)(state_.items);
    changed_(state_);
  }

  void refresh() {
    ++state_.generation;
    state_.loadingFirstPage = true;
    state_.loadingMore = false;
    state_.firstPageError = nullptr;
    state_.nextPageError = nullptr;
    start(std::nullopt, true);
  }

  void loadMore() {
    if (!state_.canLoadMore()) return;
    state_.loadingMore = true;
    start(next_, false);
  }

  void retry() {
    if (state_.loading()) return;
    if (state_.firstPageError) {
      refresh();
    } else if (state_.nextPageError) {
      state_.nextPageError = nullptr;
      loadMore();
    }
  }

  // Stops the load in flight, if any; the list keeps what it has. For the owner that goes (a notifier's
  // ref().onDispose()) or a screen that no longer wants the page.
  void stop() {
    loads_.reset();
    load_.reset();
    if (!state_.loading()) return;
    state_.loadingFirstPage = false;
    state_.loadingMore = false;
    changed_(state_);
  }

 private:
  void start(std::optional<Cursor> cursor, bool firstPage) {
    // The superseded load is torn down before anybody hears of the new one.
    load_.reset();
    const LatestWins::Ticket load = loads_.begin();
    // Told before the load starts, so that a loader that answers at once is heard after its "loading".
    changed_(state_);
    if (!load.current()) return;  // the listener started another load, or stopped the list
    load_ = std::make_unique<AliveToken>();
    spawn(run(std::move(cursor), load, firstPage), *load_, name_);
  }

  Task<void> run(std::optional<Cursor> cursor, LatestWins::Ticket load, bool firstPage) {
    std::optional<Page<Item, Cursor>> page;
    std::exception_ptr failure;
    try {
      page.emplace(co_await loader_(std::move(cursor)));
    } catch (...) {
      failure = std::current_exception();
    }
    if (!load.current()) co_return;
    if (failure) {
      failed(firstPage, std::move(failure));
    } else {
      landed(firstPage, std::move(*page));
    }
  }

  void landed(bool firstPage, Page<Item, Cursor> page) {
    // What the service sent, before a merge leaves out rows already held: an empty page ends the list.
    const std::size_t received = page.items.size();
    if (firstPage) {
      if (merge_.firstPage)
        page = merge_.firstPage(state_.items, state_.atEnd ? std::nullopt : next_, std::move(page));
      state_.items.clear();
      guard_.keep(state_.items, std::move(page.items));
      state_.pages = 1;
      state_.loadingFirstPage = false;
      guard_.restart();
    } else {
      if (merge_.nextPage) page.items = merge_.nextPage(state_.items, std::move(page.items));
      guard_.keep(state_.items, std::move(page.items));
      ++state_.pages;
      state_.loadingMore = false;
    }
    next_ = guard_.next(received, state_.items.size(), std::move(page.next));
    state_.atEnd = !next_;
    changed_(state_);
  }

  void failed(bool firstPage, std::exception_ptr failure) {
    if (firstPage) {
      state_.loadingFirstPage = false;
      state_.firstPageError = std::move(failure);
    } else {
      state_.loadingMore = false;
      state_.nextPageError = std::move(failure);
    }
    changed_(state_);
  }

  std::string name_;
  Loader loader_;
  Listener changed_;
  Merge merge_;
  PagedListState<Item> state_;
  // The cursor of the page after the last one; none at the end.
  std::optional<Cursor> next_;
  // The stop rules of the load since the first page landed: every cursor handed out, the caps.
  PageGuard<Cursor> guard_;
  // One round per load started; a stop ends the round too, so that start() sees a listener that started or
  // stopped a load.
  LatestWins loads_;
  // The lifetime of the load in flight; replaced for each load. Last: it goes first.
  std::unique_ptr<AliveToken> load_;
};

}  // namespace velmora::engine
