/*
 * Keeps two lists behind the call history: finished calls put on top live, and the pages fetched
 * from the service. Both a page change and a new live call end in publish, which lays the live
 * rows over the pages, drops repeated sessions and sets the result as state. A refreshed first
 * page is first merged with the rows held, so that paging already done need not be repeated. The
 * call session id is what identifies a call throughout; rows without one cannot be matched.
 */
#include "clientcore/features/phone/state/recents_notifier.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/providers/wall_clock_provider.h"
#include "clientcore/features/phone/api/phone_requests.h"

namespace velmora::phone {
namespace {

// The finished calls kept above the pages until a first page lists them: the latest ones. A flood of
// "call_ended" events (or a refresh that never comes) must not grow the list, and its copy per event,
// without end; the service's history still has the older ones.
constexpr std::size_t kMaxLiveRows = 100;

}  // namespace

engine::Page<CallHistoryItem, std::string> mergeRecentsFirstPage(
    const std::vector<CallHistoryItem>& held, const std::optional<std::string>& heldNext,
    engine::Page<CallHistoryItem, std::string> fresh) {
  const bool more = fresh.next && !fresh.next->empty();
  // An empty cursor counts as no further page. The fresh page is then the whole history, so held
  // rows it does not list must not survive it.
  if (!more || fresh.items.empty()) return fresh;
  std::unordered_set<std::string> listed;
  for (const CallHistoryItem& item : fresh.items) {
    if (!item.callSessionId.empty()) listed.insert(item.callSessionId);
  }
  const bool overlaps = std::any_of(held.begin(), held.end(), [&listed](const CallHistoryItem& item) {
    return !item.callSessionId.empty() && listed.contains(item.callSessionId);
  });
  // Without a shared call there may be unseen calls between the fresh page and the held rows.
  // Paging from the fresh cursor loads them, where joining the two would hide the gap.
  if (!overlaps) return fresh;
  const utils::UtcInstant last = fresh.items.back().createdAt;
  std::vector<CallHistoryItem> kept;
  for (const CallHistoryItem& item : held) {
    // Held rows newer than the fresh page's last row fall in the span it covers, so their absence
    // means they are no longer listed. With A 10:00, B 9:00, C 8:00 held and a fresh page D, A, B,
    // only C is kept and the result is D, A, B, C.
    if (item.callSessionId.empty() || listed.contains(item.callSessionId) || item.createdAt > last) continue;
    kept.push_back(item);
  }
  if (kept.empty()) return fresh;
  fresh.items.insert(fresh.items.end(), std::make_move_iterator(kept.begin()),
                     std::make_move_iterator(kept.end()));
  // The joined list now ends where the held one ended, so the next page must continue from the
  // held cursor; the fresh one would fetch the kept rows again.
  fresh.next = heldNext;
  return fresh;
}

// The ref parameter is moved into the base class, so everything after that goes through
// this->ref().
RecentsNotifier::RecentsNotifier(engine::Ref ref)
    : Notifier(std::move(ref), {}),
      api_(this->ref().watch(apiClientProvider)),
      pages_(
          "recents",
          [this, clock = this->ref().read(wallClockProvider)](std::optional<std::string> cursor) {
            return getCallHistory(api_, std::move(cursor), clock);
          },
          [this](const engine::PagedListState<CallHistoryItem>& next) { publish(next); }) {
  pages_.setMerge(
      {.firstPage =
           [](const std::vector<CallHistoryItem>& held, const std::optional<std::string>& heldNext,
              engine::Page<CallHistoryItem, std::string> fresh) {
             return mergeRecentsFirstPage(held, heldNext, std::move(fresh));
           },
       .nextPage =
           [](const std::vector<CallHistoryItem>& held, std::vector<CallHistoryItem> page) {
             // A later page adds no call already listed (calls without a session id are all kept).
             std::unordered_set<std::string> ids;
             for (const CallHistoryItem& item : held) {
               if (!item.callSessionId.empty()) ids.insert(item.callSessionId);
             }
             std::erase_if(page, [&ids](const CallHistoryItem& item) {
               return !item.callSessionId.empty() && ids.contains(item.callSessionId);
             });
             return page;
           }});
  // The pager's callbacks capture this, so it is stopped when the provider is disposed.
  this->ref().onDispose([this] { pages_.stop(); });
  pages_.refresh();
}

void RecentsNotifier::prependItem(CallHistoryItem item) {
  if (!item.callSessionId.empty()) {
    // A repeated event for one session replaces the earlier live row, so the newest data stands at
    // the top.
    std::erase_if(prepended_,
                  [&item](const CallHistoryItem& held) { return held.callSessionId == item.callSessionId; });
  }
  prepended_.insert(prepended_.begin(), std::move(item));
  if (prepended_.size() > kMaxLiveRows)
    prepended_.erase(prepended_.begin() + static_cast<std::ptrdiff_t>(kMaxLiveRows), prepended_.end());
  publish(pages_.state());
}

void RecentsNotifier::publish(const engine::PagedListState<CallHistoryItem>& pages) {
  // The generation tells a new first page from later pages and from a publish by prependItem.
  // While the first page is still loading, the live rows stay untouched and the generation is not
  // yet taken over.
  if (pages.generation != generation_ && !pages.loadingFirstPage) {
    // A new first page is in: what it lists it lists, the older live rows are below it or gone.
    generation_ = pages.generation;
    const std::unordered_set<std::string> listed = [&pages] {
      std::unordered_set<std::string> ids;
      for (const CallHistoryItem& item : pages.items) ids.insert(item.callSessionId);
      return ids;
    }();
    // A failed first page is marked as handled but removes no live rows, since it brought no list
    // that could hold them.
    if (!pages.firstPageError)
      std::erase_if(prepended_,
                    [&listed](const CallHistoryItem& item) { return listed.contains(item.callSessionId); });
  }
  engine::PagedListState<CallHistoryItem> shown = pages;
  shown.items.clear();
  shown.items.reserve(prepended_.size() + pages.items.size());
  std::unordered_set<std::string> seen;
  for (const std::vector<CallHistoryItem>* list :
       {static_cast<const std::vector<CallHistoryItem>*>(&prepended_), &pages.items}) {
    for (const CallHistoryItem& item : *list) {
      // Live rows come first in the loop, so of two rows with one session the live one stays and
      // the paged copy is skipped. That is how a listed call moves to the top.
      if (!item.callSessionId.empty() && !seen.insert(item.callSessionId).second) continue;
      shown.items.push_back(item);
    }
  }
  setState(std::move(shown));
}

}  // namespace velmora::phone
