#pragma once

// PageGuard<Cursor>: the stop rules of a load that follows a service's page cursors, one page after another,
// whether a loop fetches them all at once (a month of the calendar, a refill) or a PagedList takes them as
// the user scrolls. A service that hands out cursors without end, in a cycle or with empty pages would
// otherwise be asked for pages for ever and fill memory with them. One guard per load:
//
//   PageGuard<std::string> guard("calendar month", {.pages = 100, .items = 5000});
//   std::vector<Event> events;
//   std::optional<std::string> cursor;
//   do {
//     Page<Event, std::string> page = co_await api.events(cursor);
//     const std::size_t received = page.items.size();
//     guard.keep(events, std::move(page.items));
//     cursor = guard.next(received, events.size(), std::move(page.next));
//   } while (cursor);
//
// next() is given what a page brought (how many items the service sent, how many the load now holds, the
// page's next cursor) and returns the cursor to ask for next, or none when the load stops there:
//  - at the end: no next cursor (an empty one for a cursor that has empty(), such as a text);
//  - at a cursor seen before in this load (any earlier one, not only the last: cursors may run in a cycle),
//    the first one asked included (restart(first));
//  - at an empty page that still hands out a cursor;
//  - at the page cap, and when the items held reach the item cap (keep() appends no more than the cap).
// Every stop but the plain end is early: the load ends with what it has, and the guard writes one log line
// (naming the load and why), the first time only. Cursor is compared with == and ordered with <.

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace velmora::engine {

struct PageLimits {
  // Pages one load asks for at most.
  std::size_t pages = 500;
  // Items one load holds at most.
  std::size_t items = 20'000;
};

enum class PageStop { none, end, repeatedCursor, emptyPage, pageCap, itemCap };

namespace detail {
// The one log line of a load that a guard stopped early.
void reportPagingStop(const std::string& load, PageStop why, std::size_t pages, std::size_t items);
}  // namespace detail

template <std::totally_ordered Cursor>
class PageGuard {
 public:
  explicit PageGuard(std::string name, PageLimits limits = {}) : name_(std::move(name)), limits_(limits) {}

  // Starts a new load; `first` is the cursor its first page is asked with, if any.
  void restart(std::optional<Cursor> first = std::nullopt) {
    seen_.clear();
    pages_ = 0;
    stop_ = PageStop::none;
    logged_ = false;
    if (first) seen_.insert(std::move(*first));
  }

  // After a page landed: the cursor to ask for next, or none when the load stops here.
  std::optional<Cursor> next(std::size_t received, std::size_t held, std::optional<Cursor> next) {
    ++pages_;
    if (stop_ != PageStop::none) return std::nullopt;
    if (!next || isEmptyCursor(*next)) return stopAt(PageStop::end, held);
    if (received == 0) return stopAt(PageStop::emptyPage, held);
    if (held >= limits_.items) return stopAt(PageStop::itemCap, held);
    if (pages_ >= limits_.pages) return stopAt(PageStop::pageCap, held);
    if (!seen_.insert(*next).second) return stopAt(PageStop::repeatedCursor, held);
    return next;
  }

  // How many more items the load may hold when it holds `held`.
  std::size_t room(std::size_t held) const { return held >= limits_.items ? 0 : limits_.items - held; }

  // Appends as much of `page` to `held` as the item cap leaves room for.
  template <typename Item>
  void keep(std::vector<Item>& held, std::vector<Item> page) const {
    const std::size_t taken = std::min(page.size(), room(held.size()));
    held.insert(held.end(), std::make_move_iterator(page.begin()),
                std::make_move_iterator(page.begin() + static_cast<std::ptrdiff_t>(taken)));
  }

  // Why the load stopped; none while it goes on.
  PageStop stopped() const { return stop_; }
  bool stoppedEarly() const { return stop_ != PageStop::none && stop_ != PageStop::end; }
  std::size_t pages() const { return pages_; }
  const PageLimits& limits() const { return limits_; }

 private:
  static bool isEmptyCursor(const Cursor& cursor) {
    if constexpr (requires { cursor.empty(); }) {
      return cursor.empty();
    } else {
      return false;
    }
  }

  std::nullopt_t stopAt(PageStop why, std::size_t held) {
    stop_ = why;
    if (why != PageStop::end && !logged_) {
      logged_ = true;
      detail::reportPagingStop(name_, why, pages_, held);
    }
    return std::nullopt;
  }

  std::string name_;
  PageLimits limits_;
  std::set<Cursor> seen_;
  std::size_t pages_ = 0;
  PageStop stop_ = PageStop::none;
  bool logged_ = false;
};

}  // namespace velmora::engine
