#pragma once

// PagedListState<Item>: what a list screen shows of a paged list (see paged_list.h), an immutable value that
// a notifier can hold or embed.
//
// A screen shows firstPageError instead of the list when there are no items (the first load failed), and over
// the list when a refresh failed (the previous list stays, as an AsyncValue keeps its data through a failed
// reload); nextPageError at the end of the list with a retry; a spinner in place of the list while
// loadingFirstPage and there are no items, and at its end while loadingMore.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace velmora::engine {

template <typename Item>
struct PagedListState {
  // The items of the pages loaded so far, in page order.
  std::vector<Item> items;
  // How many pages `items` holds.
  std::size_t pages = 0;
  // The first page is on its way (the first load or a refresh); the items of the list it replaces stay
  // meanwhile.
  bool loadingFirstPage = false;
  // The next page is on its way.
  bool loadingMore = false;
  // The last page is in (it had no next cursor, or the service repeated a cursor): there is nothing more.
  bool atEnd = false;
  // Why the last first-page load failed, and why the last next-page load failed; cleared when a load of that
  // kind starts again.
  std::exception_ptr firstPageError;
  std::exception_ptr nextPageError;
  // Counts the first-page loads, so that a view sees when a new first page has landed (the list's own
  // tickets keep a page of an earlier load from landing).
  std::uint64_t generation = 0;

  bool loading() const { return loadingFirstPage || loadingMore; }
  // Whether loadMore() would load a page now.
  bool canLoadMore() const { return pages > 0 && !loading() && !atEnd && !firstPageError && !nextPageError; }

  bool operator==(const PagedListState&) const = default;
};

}  // namespace velmora::engine
